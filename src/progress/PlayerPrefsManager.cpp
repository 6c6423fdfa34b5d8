/*
 * Gives typed access to the saved progress, passing each property to PrefsAdapter under its key.
 * The two counters go through ReadCount and WriteCount, which hold them to their range. Theme
 * statuses take a longer path: loaded once into a per-engine cache, grown to the theme count, then
 * served from memory until ResetThemeCache. Assigning them updates cache and store, then tells
 * listeners.
 */
#include "progress/PlayerPrefsManager.h"

#include "progress/PrefsAdapter.h"

#include "core/Format.h"
#include "engine/KeyValueStore.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"
#include "engine/WorldSlots.h"

#include <algorithm>

namespace crease {

namespace {

// Each engine has its own; empty until the first read.
std::vector<int>& ThemeCache()
{
    // Only the address of this static matters: it names the slot in the current world. The static
    // of the same name in ThemeCountSource is another object, so the two slots cannot collide.
    static const char slotKey = 0;
    return CurrentWorld().Get<std::vector<int>>(&slotKey);
}

std::function<int()>& ThemeCountSource()
{
    static const char slotKey = 0;
    return CurrentWorld().Get<std::function<int()>>(&slotKey);
}

// A source, when set, wins over the configuration, and a negative count from it is taken as 0.
std::size_t ThemeCount()
{
    if (const auto& source = ThemeCountSource()) {
        const int count = source();
        return count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    const DataManager* data = DataManager::Instance();
    return data ? data->themes.size() : 0;
}

// The damaged value itself stays in the store until the next write: -5 reads as 0 and 100,000,000
// as 99,999,999. WarnedAbout is asked first because counters are read often and one line per key
// is enough.
int ReadCount(const char* key)
{
    const int value = PrefsAdapter::GetInt(key);
    const int read = std::clamp(value, 0, PlayerPrefsManager::MAX_COUNT);
    if (KeyValueStore& store = KeyValueStore::Current(); read != value && !store.WarnedAbout(key))
        store.WarnDamaged(key, Format("holds {0}, outside 0 to {1}; reading {2}", value, PlayerPrefsManager::MAX_COUNT, read));
    return read;
}

void WriteCount(const char* key, int value) { PrefsAdapter::SetInt(key, std::clamp(value, 0, PlayerPrefsManager::MAX_COUNT)); }

} // namespace

int PlayerPrefsManager::currentLevel() { return ReadCount(PLAYER_CURRENT_LEVEL); }
void PlayerPrefsManager::currentLevel(int value) { WriteCount(PLAYER_CURRENT_LEVEL, value); }
int PlayerPrefsManager::winCount() { return ReadCount(WIN_COUNT); }
void PlayerPrefsManager::winCount(int value) { WriteCount(WIN_COUNT, value); }
int PlayerPrefsManager::selectedTheme() { return PrefsAdapter::GetInt(SELECTED_THEME); }
void PlayerPrefsManager::selectedTheme(int value) { PrefsAdapter::SetInt(SELECTED_THEME, value); }
int PlayerPrefsManager::rewardedVideoCount() { return PrefsAdapter::GetInt(REWARDED_COUNT); }
void PlayerPrefsManager::rewardedVideoCount(int value) { PrefsAdapter::SetInt(REWARDED_COUNT, value); }
bool PlayerPrefsManager::removeAds() { return PrefsAdapter::GetBool(REMOVE_ADS); }
void PlayerPrefsManager::removeAds(bool value) { PrefsAdapter::SetBool(REMOVE_ADS, value); }
std::vector<int> PlayerPrefsManager::hintStock() { return PrefsAdapter::GetIntArray(HINT_STOCK); }
void PlayerPrefsManager::hintStock(const std::vector<int>& value) { PrefsAdapter::SetIntArray(HINT_STOCK, value); }
int PlayerPrefsManager::themeUnlockOwed() { return PrefsAdapter::GetInt(THEME_UNLOCK_OWED); }
void PlayerPrefsManager::themeUnlockOwed(int value) { PrefsAdapter::SetInt(THEME_UNLOCK_OWED, value); }

// An empty cache means "not loaded", so with no themes and nothing stored each call reads the
// store again. Edits made through the returned reference are seen by later readers at once but are
// not saved until the array is assigned.
std::vector<int>& PlayerPrefsManager::themeStatusArr()
{
    std::vector<int>& cache = ThemeCache();
    // Once loaded, the cache is never refreshed from the store.
    if (!cache.empty())
        return cache;
    cache = PrefsAdapter::GetIntArray(THEME_STATUS);
    // A longer array than the theme list is kept as it is.
    if (const std::size_t themes = ThemeCount(); cache.size() < themes) {
        // New themes are added at the end, so existing entries keep their index: a stored "2|1|"
        // with four themes becomes {2, 1, 0, 0} and is saved as "2|1|0|0|". No event is posted for
        // this.
        cache.resize(themes, THEME_LOCKED);
        PrefsAdapter::SetIntArray(THEME_STATUS, cache);
    }
    return cache;
}

// Taken by value so that a caller may pass the cache itself: the copy is made before the cache is
// overwritten. The event comes last because listeners such as MenuManager read the array back
// while handling it.
void PlayerPrefsManager::themeStatusArr(std::vector<int> value)
{
    ThemeCache() = std::move(value);
    PrefsAdapter::SetIntArray(THEME_STATUS, ThemeCache());
    EventDispatcher::Instance().PostEvent(EventID::OnThemeValueChange);
}

// Does not touch the cache: an array already loaded keeps its length until ResetThemeCache.
void PlayerPrefsManager::SetThemeCountSource(std::function<int()> source) { ThemeCountSource() = std::move(source); }

void PlayerPrefsManager::ResetThemeCache() { ThemeCache().clear(); }

} // namespace crease
