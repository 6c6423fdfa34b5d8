// The store's check at open: SQLite's full integrity check against its quick check (the peer: what
// the store ran before), on a file holding the game's keys and on one a hundred times as large,
// and the whole open of the store (check, table, WAL switch) beside them. Every open reads the
// file from the page cache, as a start of the game does.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/Log.h"
#include "engine/SqliteKeyValueStore.h"

namespace crease {
namespace {

namespace fs = std::filesystem;

// Made once per run, removed when the run ends.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("crease-bench-store-" + std::to_string(getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

// A store file with `keys` values, the first ones the game's own.
fs::path StoreFile(int keys)
{
    static const Folder folder;
    const fs::path file = folder.path / ("prefs-" + std::to_string(keys) + ".db");
    if (fs::exists(file))
        return file;
    auto store = SqliteKeyValueStore::Open(file);
    KeyValueStore::Transaction together(*store);
    store->SetInt("current_level", 127);
    store->SetInt("win_count", 127);
    store->SetText("theme_status", "2|2|1|0|0|0|0|0|");
    store->SetText("hint_stock", "2|20447|");
    for (int i = 4; i < keys; ++i)
        store->SetText("key" + std::to_string(i), std::string(32, 'x'));
    return file;
}

void Check(benchmark::State& state, const char* pragma)
{
    const fs::path file = StoreFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        int ok = 0;
        sqlite3_exec(db, pragma, [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = values[0] && std::string(values[0]) == "ok";
            return 0;
        }, &ok, nullptr);
        sqlite3_close(db);
        if (!ok)
            state.SkipWithError("the file does not check ok");
    }
}

void BM_QuickCheck(benchmark::State& state) { Check(state, "PRAGMA quick_check"); }
void BM_IntegrityCheck(benchmark::State& state) { Check(state, "PRAGMA integrity_check"); }

void BM_OpenStore(benchmark::State& state)
{
    const fs::path file = StoreFile(static_cast<int>(state.range(0)));
    LogCapture quiet;
    for (auto _ : state) {
        auto store = SqliteKeyValueStore::Open(file);
        benchmark::DoNotOptimize(store.get());
    }
}

BENCHMARK(BM_QuickCheck)->Arg(12)->Arg(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntegrityCheck)->Arg(12)->Arg(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenStore)->Arg(12)->Arg(1200)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace crease

BENCHMARK_MAIN();
