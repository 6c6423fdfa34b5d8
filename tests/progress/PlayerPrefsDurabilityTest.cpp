#include "progress/PlayerPrefsManager.h"

#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/SqliteKeyValueStore.h"

#include "core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace crease {
namespace {

namespace fs = std::filesystem;
using PPM = PlayerPrefsManager;

std::string IntegrityCheck(const fs::path& file)
{
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        result.clear();
        auto collect = [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        };
        if (sqlite3_exec(db, "PRAGMA integrity_check", collect, &result, nullptr) != SQLITE_OK)
            result = sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return result;
}

// Writes progress in a loop as the game does, telling the parent through the pipe after each
// round of writes has returned. Never returns: the parent kills it.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int report)
{
    std::shared_ptr<KeyValueStore> store = SqliteKeyValueStore::Open(file);
    if (!store)
        _exit(3);
    KeyValueStore::SetCurrent(store);
    Engine engine; // the theme cache is the engine's
    PPM::SetThemeCountSource([] { return 3; });
    for (int next = PPM::currentLevel() + 1;; ++next) {
        {
            // As a win stores them: together.
            KeyValueStore::Transaction together;
            PPM::currentLevel(next);
            PPM::winCount(next);
        }
        PPM::themeStatusArr({next, next % 3, 2});
        if (write(report, &next, sizeof next) != sizeof next)
            _exit(4);
    }
}

// A write that has returned must be on disk whatever moment the process dies at, and the file
// must stay a sound database. The child is killed at a random moment, many times over, on the
// same file: during its start-up, between writes, inside a transaction or a checkpoint.
TEST(PlayerPrefsDurability, EveryReturnedWriteSurvivesSigkill)
{
    std::string pattern = (fs::temp_directory_path() / "crease-kill-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const fs::path file = folder / "prefs.db";

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    constexpr int KILLS = 200;
    struct Round { int level = 0, wins = 0, themes = 0; };
    Round last; // what the file held after the previous kill
    int killsDuringWrites = 0;

    for (int kill = 0; kill < KILLS; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(file, fds[1]);
        }
        close(fds[1]);
        // One kill in four counts from the fork, so some land while the store is being opened;
        // the others from the first returned write, so that a slow start on a busy machine
        // cannot make them all miss the writes.
        int reported = 0;
        bool any = false;
        const bool fromStart = kill % 4 == 0;
        if (!fromStart) {
            any = read(fds[0], &reported, sizeof reported) == sizeof reported;
            ASSERT_TRUE(any) << "the writer ended before its first write";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself, status " << status;

        for (int value = 0; read(fds[0], &value, sizeof value) == sizeof value;) {
            reported = value;
            any = true;
        }
        close(fds[0]);
        killsDuringWrites += any;

        if (!fs::exists(file))
            continue; // killed before the file was made
        ASSERT_EQ(IntegrityCheck(file), "ok");

        LogCapture log;
        std::shared_ptr<KeyValueStore> store = SqliteKeyValueStore::Open(file);
        ASSERT_TRUE(store);
        const std::string themes = store->GetText(PPM::THEME_STATUS);
        const int themeRound = themes.empty() ? 0 : std::stoi(themes);
        const Round now{store->GetInt(PPM::PLAYER_CURRENT_LEVEL), store->GetInt(PPM::WIN_COUNT), themeRound};
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
        ASSERT_EQ(now.level, now.wins) << "the level and the win count of one win parted";
        if (themeRound > 0) {
            ASSERT_EQ(themes, std::to_string(themeRound) + "|" + std::to_string(themeRound % 3) + "|2|");
        }

        // Each key holds at least what was reported (or what it held before this writer), and at
        // most the round after: the one that may have been cut short.
        const int highest = (any ? reported : last.level) + 1;
        const int values[] = {now.level, now.wins, now.themes};
        const int lowest[] = {any ? reported : last.level, any ? reported : last.wins, any ? reported : last.themes};
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(values[k], lowest[k]) << "key " << k << " lost a returned write";
            ASSERT_LE(values[k], highest) << "key " << k;
        }
        last = now;
    }
    fs::remove_all(folder);
    std::cout << "survived " << KILLS << " kills, " << killsDuringWrites << " of them after at least one write, last level "
              << last.level << "\n";
}

} // namespace
} // namespace crease
