// Opens the input bytes as the store's file, as a damaged prefs.db would be found, and reads every
// saved value through the game's typed properties; then stores a win as the game does and reads it
// back, from the open store and after reopening the file. Aborts when a value read after a write
// is not the one written, or when a store that opened on a file without an error line lost it.
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/SqliteKeyValueStore.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/PrefsAdapter.h"

#include "core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using crease::PlayerPrefsManager;

// On a memory file system when there is one: every write of the store is synced.
const fs::path& Folder()
{
    static const fs::path folder = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path made = base / ("crease-fuzz-store-" + std::to_string(getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

[[noreturn]] void Fault(const char* what, long long expected, long long found)
{
    std::fprintf(stderr, "store: %s: wrote %lld, read %lld\n", what, expected, found);
    std::abort();
}

// The next count as a win makes it; the counters stop at their top.
int Next(int value) { return value < PlayerPrefsManager::MAX_COUNT ? value + 1 : value; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace crease;
    // The event bus a theme status change is posted on belongs to an engine.
    static Engine engine;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Folder(), ignored))
        fs::remove(entry.path(), ignored);
    const fs::path file = Folder() / SqliteKeyValueStore::FILE_NAME;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    LogCapture log;
    PlayerPrefsManager::SetThemeCountSource([] { return 8; });
    PlayerPrefsManager::ResetThemeCache();
    auto store = SqliteKeyValueStore::OpenOrFallBack(file);
    const bool onFile = dynamic_cast<SqliteKeyValueStore*>(store.get()) != nullptr;
    auto previous = KeyValueStore::SetCurrent(store);

    const int level = PlayerPrefsManager::currentLevel();
    const int wins = PlayerPrefsManager::winCount();
    (void)PlayerPrefsManager::music();
    (void)PlayerPrefsManager::sound();
    (void)PlayerPrefsManager::vibration();
    (void)PlayerPrefsManager::selectedTheme();
    (void)PlayerPrefsManager::rewardedVideoCount();
    (void)PlayerPrefsManager::removeAds();
    (void)PlayerPrefsManager::isFirstSetting();
    (void)PlayerPrefsManager::hintStock();
    (void)PlayerPrefsManager::themeUnlockOwed();
    std::vector<int> statuses = PlayerPrefsManager::themeStatusArr();
    if (statuses.size() < 8)
        Fault("theme statuses not grown to the theme count", 8, static_cast<long long>(statuses.size()));

    {
        KeyValueStore::Transaction together;
        PlayerPrefsManager::currentLevel(Next(level));
        PlayerPrefsManager::winCount(Next(wins));
        PlayerPrefsManager::themeUnlockOwed(3);
    }
    statuses[1] = PlayerPrefsManager::THEME_OWNED;
    PlayerPrefsManager::themeStatusArr(statuses);
    if (PlayerPrefsManager::currentLevel() != Next(level))
        Fault("current_level", Next(level), PlayerPrefsManager::currentLevel());
    if (PlayerPrefsManager::winCount() != Next(wins))
        Fault("win_count", Next(wins), PlayerPrefsManager::winCount());
    if (PlayerPrefsManager::themeUnlockOwed() != 3)
        Fault("theme_unlock_owed", 3, PlayerPrefsManager::themeUnlockOwed());
    const bool clean = log.Texts(LogLevel::Error).empty();
    KeyValueStore::SetCurrent(previous);
    store.reset();

    if (onFile && clean) {
        auto again = SqliteKeyValueStore::Open(file);
        if (!again)
            Fault("the written file does not open again", 1, 0);
        if (again->GetInt(PlayerPrefsManager::PLAYER_CURRENT_LEVEL) != Next(level))
            Fault("current_level after reopening", Next(level), again->GetInt(PlayerPrefsManager::PLAYER_CURRENT_LEVEL));
        if (again->GetInt(PlayerPrefsManager::WIN_COUNT) != Next(wins))
            Fault("win_count after reopening", Next(wins), again->GetInt(PlayerPrefsManager::WIN_COUNT));
        if (again->GetText(PlayerPrefsManager::THEME_STATUS) != PrefsAdapter::ArrayToText(statuses))
            Fault("theme_status after reopening", 0, 1);
    }
    PlayerPrefsManager::ResetThemeCache();
    return 0;
}
