/*
 * Makes the texts and picture paths of the game's own ads from the stored wins and level counter.
 * Install hands For to HouseAdCreatives; For chooses by kind, taking finished levels from
 * WonPicture and the theme to come from NextTheme. ThemeCreative steps in for an interstitial
 * before the first finished level and for an unknown kind.
 */
#include "progress/HouseAdContent.h"

#include "core/Format.h"
#include "infra/DataManager.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/ThemeAssets.h"

#include <algorithm>

namespace crease {

namespace HouseAdContent {

namespace {

// How many won pictures a rewarded "video" turns through.
constexpr int VIDEO_PAGES = 5;

// The first theme that the wins have not reached yet, or null.
const ThemeStruct* NextTheme()
{
    // Takes the first match in list order, so it is the nearest theme only while the themes are
    // listed by rising win count.
    const int wins = PlayerPrefsManager::winCount();
    for (int i = 0; i < ThemeAssets::Count(); ++i)
        if (const ThemeStruct* theme = ThemeAssets::Theme(i); theme && theme->unlockCondtion > wins)
            return theme;
    return nullptr;
}

// The picture of the level that the player finished `back` levels ago (0: the last one).
std::string WonPicture(int back)
{
    const DataManager* data = DataManager::Instance();
    // Falls back to 1 because the count is a divisor below.
    const int levels = data && data->publicLevel > 0 ? data->publicLevel : 1;
    const int finished = PlayerPrefsManager::currentLevel() - back;
    if (finished < 1)
        return {};
    // Levels repeat after the last one: with 30 levels and the counter at 32, (32 - 1) % 30 + 1
    // gives picture 2.
    return Format("Pictures/Level{0}", (finished - 1) % levels + 1);
}

HouseAdCreative ThemeCreative()
{
    const int wins = PlayerPrefsManager::winCount();
    if (const ThemeStruct* theme = NextTheme()) {
        // At least 1, since NextTheme returns only themes above the win count.
        const int more = theme->unlockCondtion - wins;
        return {"A NEW THEME AWAITS",
                Format(more == 1 ? "Win {0} more level to unlock {1}" : "Win {0} more levels to unlock {1}", more, theme->themeName),
                {theme->iconLarge}};
    }
    const ThemeStruct* chosen = ThemeAssets::Theme(PlayerPrefsManager::selectedTheme());
    return {"EVERY THEME IS YOURS", "Pick one in the theme menu", {chosen ? chosen->iconLarge : std::string()}};
}

} // namespace

HouseAdCreative For(HouseAdKind kind)
{
    switch (kind) {
    case HouseAdKind::Interstitial: {
        const std::string picture = WonPicture(0);
        if (picture.empty())
            return ThemeCreative();
        return {"YOU FOLDED THIS", "The next picture is waiting", {picture}};
    }
    case HouseAdKind::Rewarded: {
        HouseAdCreative creative{"A SHORT BREAK", "Your reward comes when the countdown ends", {}};
        // After two finished levels only two pages are added, the latest first; the other steps
        // give an empty path.
        for (int back = 0; back < VIDEO_PAGES; ++back)
            if (std::string picture = WonPicture(back); !picture.empty())
                creative.pictures.push_back(std::move(picture));
        if (const ThemeStruct* theme = NextTheme())
            creative.pictures.push_back(theme->iconLarge);
        return creative;
    }
    case HouseAdKind::Banner: {
        if (const ThemeStruct* theme = NextTheme())
            return {{}, Format("Next theme: {0} at {1} wins", theme->themeName, theme->unlockCondtion), {}};
        return {{}, "Crease: every picture is a fold away", {}};
    }
    default: return ThemeCreative();
    }
}

void Install() { HouseAdCreatives::SetSource(&For); }

} // namespace HouseAdContent

} // namespace crease
