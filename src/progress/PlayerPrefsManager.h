#pragma once

#include "infra/PlayerSwitches.h"

#include <functional>
#include <vector>

namespace crease {

// Everything the game remembers between runs, one property per key of the key-value store.
// Each read and write goes to the store (through PrefsAdapter, which fixes the stored forms);
// only the theme status array is also kept in memory. Main thread only.
//
// A property is a pair of overloads: `currentLevel()` reads, `currentLevel(value)` writes. The
// switches (music, sound, vibration, the first-launch flag) and their keys are PlayerSwitches',
// the layer below, which the launch scene and the sound player read without this layer.
class PlayerPrefsManager : public PlayerSwitches {
public:
    static constexpr const char* PLAYER_CURRENT_LEVEL = "current_level";
    static constexpr const char* WIN_COUNT = "win_count";
    static constexpr const char* THEME_STATUS = "theme_status";
    static constexpr const char* SELECTED_THEME = "selected_theme";
    static constexpr const char* REMOVE_ADS = "remove_ads";
    static constexpr const char* REWARDED_COUNT = "rewarded_count";
    // The hints in stock and the day they were last counted (HintStock).
    static constexpr const char* HINT_STOCK = "hint_stock";
    // The theme whose unlock panel a win has reached and that has not opened yet; 0 for none (the
    // first theme is never reached by a win). Stored with the win, so a kill cannot lose it.
    static constexpr const char* THEME_UNLOCK_OWED = "theme_unlock_owed";

    // The counters (`current_level`, `win_count`) hold 0 to MAX_COUNT: far above what a player
    // reaches (a level a second for three years), and far enough below the int's end that the
    // game's + 1 never overflows. A stored value outside is damage: it reads as the nearer end,
    // with one warning; a write is held to the range.
    static constexpr int MAX_COUNT = 99'999'999;

    // Theme status values.
    static constexpr int THEME_LOCKED = 0;
    static constexpr int THEME_REACHED = 1;
    static constexpr int THEME_OWNED = 2;

    static int currentLevel();
    static void currentLevel(int value);
    static int winCount();
    static void winCount(int value);
    static int selectedTheme();
    static void selectedTheme(int value);
    static int rewardedVideoCount();
    static void rewardedVideoCount(int value);
    static bool removeAds();
    static void removeAds(bool value);
    // An int array: the stock, then the day number it was counted on; empty until first written.
    static std::vector<int> hintStock();
    static void hintStock(const std::vector<int>& value);
    static int themeUnlockOwed();
    static void themeUnlockOwed(int value);

    // The cached array itself, loaded on first use and grown with 0 (and stored) when there are
    // more themes than entries. Change an entry in place, then assign the array back: that
    // stores it and posts EventID::OnThemeValueChange, on every assignment.
    static std::vector<int>& themeStatusArr();
    static void themeStatusArr(std::vector<int> value);

    // The number of themes is the length of the configuration asset's theme list (none while
    // there is no configuration). A source set here replaces it, for tests; null puts it back.
    static void SetThemeCountSource(std::function<int()> source);
    // Forgets the cached theme status array, as a restart of the process does; the next read
    // loads it from the store again.
    static void ResetThemeCache();

private:
    PlayerPrefsManager() = delete;
};

} // namespace crease
