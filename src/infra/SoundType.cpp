/*
 * Gives each sound key a fixed name; a number outside the enum, which a file could hold, gives
 * "?".
 */
#include "infra/SoundType.h"

namespace crease {

const char* SoundTypeName(SoundType type)
{
    switch (type) {
    case SoundType::Button: return "Button";
    case SoundType::Fold: return "Fold";
    case SoundType::UnFold: return "UnFold";
    case SoundType::Win: return "Win";
    case SoundType::UnlockTheme: return "UnlockTheme";
    case SoundType::Fail: return "Fail";
    }
    return "?";
}

} // namespace crease
