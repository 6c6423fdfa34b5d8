#include "progress/HintStock.h"

#include "engine/KeyValueStore.h"
#include "progress/PlayerPrefsManager.h"

#include <algorithm>
#include <chrono>

namespace crease {

namespace {

std::function<int()>& DaySource()
{
    static std::function<int()> source;
    return source;
}

struct Counted {
    int stock = HintStock::MAX_STOCK;
    int day = 0;
};

// The stored stock brought up to today. Saved data is outside input: a stock outside 0..3 is
// clamped and a missing or negative day reads as today, with one warning.
Counted Refreshed()
{
    const int today = HintStock::Today();
    const std::vector<int> stored = PlayerPrefsManager::hintStock();
    if (stored.empty())
        return {HintStock::MAX_STOCK, today};
    Counted counted{std::clamp(stored[0], 0, HintStock::MAX_STOCK), stored.size() > 1 ? stored[1] : -1};
    if (stored.size() != 2 || counted.stock != stored[0] || counted.day < 0) {
        KeyValueStore::Current().WarnDamaged(PlayerPrefsManager::HINT_STOCK,
                                             "not a stock and a day; read as " + std::to_string(counted.stock) + " hints");
        if (counted.day < 0)
            counted.day = today;
    }
    if (today > counted.day) {
        // Range-checked before the addition: a day far in the past must not overflow.
        const long long gained = static_cast<long long>(today) - counted.day;
        counted.stock = static_cast<int>(std::min<long long>(HintStock::MAX_STOCK, counted.stock + gained));
    }
    counted.day = today;
    return counted;
}

} // namespace

int HintStock::Today()
{
    if (const auto& source = DaySource())
        return source();
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count();
    return static_cast<int>(std::max<long long>(0, days));
}

void HintStock::SetDaySource(std::function<int()> source) { DaySource() = std::move(source); }

int HintStock::Available() { return Refreshed().stock; }

bool HintStock::Take()
{
    Counted counted = Refreshed();
    if (counted.stock <= 0)
        return false;
    --counted.stock;
    PlayerPrefsManager::hintStock({counted.stock, counted.day});
    return true;
}

} // namespace crease
