#pragma once

#include <cstdint>

namespace crease {

// Keys of the configuration's sound table; files store the number.
enum class SoundType : int32_t {
    Button = 0,
    Fold = 1,
    UnFold = 2,
    Win = 3,
    UnlockTheme = 4,
    // An order that fails and resets the sheet.
    Fail = 5,
};

const char* SoundTypeName(SoundType type);

} // namespace crease
