#pragma once

#include <cstdint>

namespace crease {

// What the event bus carries. The values are fixed: they are how an event is named in saved
// scenes and logs, so never renumber them.
enum class EventID : std::int32_t {
    None = 0,
    Win = 1,
    Lose = 2,
    OnMusicVolumnChange = 3,
    OnSoundVolumnChange = 4,
    ChangeTheme = 5,
    BannerLoaded = 6,
    OnThemeValueChange = 7,
};

} // namespace crease
