#pragma once

#include <functional>

namespace crease {

// The free hints a player holds: three to start with, one more each new day up to three, kept
// under PlayerPrefsManager::HINT_STOCK as the stock and the day it was counted on. Days are whole
// days of the system clock since 1970 (UTC); a clock set back counts no new day.
class HintStock {
public:
    static constexpr int MAX_STOCK = 3;

    // The stock as of today, with the days passed since it was last counted added in.
    static int Available();
    // Takes one hint from the stock and stores what is left; false, storing nothing, when the
    // stock is empty.
    static bool Take();

    static int Today();
    // A day source set here replaces the clock, for tests; null puts the clock back.
    static void SetDaySource(std::function<int()> source);

private:
    HintStock() = delete;
};

} // namespace crease
