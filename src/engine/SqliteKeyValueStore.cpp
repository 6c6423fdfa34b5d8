#include "engine/SqliteKeyValueStore.h"

#include "engine/MemoryKeyValueStore.h"

#include "core/Format.h"
#include "core/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <system_error>
#include <vector>

namespace crease {

namespace {

bool IsDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

struct Attempt {
    sqlite3* db = nullptr;
    int code = SQLITE_OK;
    std::string message;
    bool damaged = false;
};

int Exec(sqlite3* db, const char* sql, std::vector<std::string>* firstColumn = nullptr)
{
    auto collect = [](void* out, int columns, char** values, char**) {
        if (out && columns > 0)
            static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
        return 0;
    };
    return sqlite3_exec(db, sql, collect, firstColumn, nullptr);
}

Attempt TryOpen(const std::filesystem::path& file)
{
    Attempt attempt;
    attempt.code = sqlite3_open_v2(file.c_str(), &attempt.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failed = [&](int code) {
        attempt.code = code;
        attempt.message = attempt.db ? sqlite3_errmsg(attempt.db) : sqlite3_errstr(code);
        attempt.damaged = IsDamage(code);
        return attempt;
    };
    if (attempt.code != SQLITE_OK)
        return failed(attempt.code);

    // A second copy of the game (or a tool) may hold the file for a moment.
    if (int code = Exec(attempt.db, "PRAGMA busy_timeout = 5000"); code != SQLITE_OK)
        return failed(code);
    // Checked before anything is written, so a damaged file is moved aside as it was found.
    std::vector<std::string> rows;
    if (int code = Exec(attempt.db, "PRAGMA quick_check", &rows); code != SQLITE_OK)
        return failed(code);
    if (rows.size() != 1 || rows[0] != "ok") {
        attempt.code = SQLITE_CORRUPT;
        attempt.message = rows.empty() ? "integrity check gave no answer" : rows[0];
        attempt.damaged = true;
        return attempt;
    }
    if (int code = Exec(attempt.db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        code != SQLITE_OK)
        return failed(code);
    return attempt;
}

std::string UtcStamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Moves a damaged file (and the WAL beside it, which would otherwise be replayed into the fresh
// database) out of the way. Returns the new name, or empty when it could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file)
{
    namespace fs = std::filesystem;
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    fs::path target = base;
    std::error_code error;
    for (int n = 2; fs::exists(target, error); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file, target, error);
    if (error)
        return {};
    const fs::path wal = file.string() + "-wal";
    if (fs::exists(wal, error))
        fs::rename(wal, target.string() + "-wal", error);
    fs::remove(file.string() + "-shm", error);
    return target;
}

} // namespace

std::filesystem::path SqliteKeyValueStore::DefaultDirectory(const Environment& environment)
{
    auto variable = [&](const char* name) -> std::string {
        const char* value = environment ? environment(name) : nullptr;
        return value ? value : "";
    };
    if (auto dir = variable("CREASE_DATA_DIR"); !dir.empty())
        return dir;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (std::filesystem::path xdg = variable("XDG_DATA_HOME"); xdg.is_absolute())
        return xdg / "crease";
    if (auto home = variable("HOME"); !home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "crease";
    return {};
}

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::Open(const std::filesystem::path& file)
{
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        Log::Error(Format("saved data: cannot create the folder \"{0}\": {1}", file.parent_path().string(), error.message()));
        return nullptr;
    }

    for (int round = 0; round < 2; ++round) {
        Attempt attempt = TryOpen(file);
        if (attempt.code == SQLITE_OK) {
            std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(file, attempt.db));
            if (!store->Prepare()) {
                // Our table is there but not in our shape: someone else's database, or damage.
                attempt.code = SQLITE_CORRUPT;
                attempt.message = sqlite3_errmsg(store->db);
                attempt.damaged = true;
            } else if (const int code = store->MakeDurable(attempt.message); code != SQLITE_OK) {
                attempt.code = code;
                attempt.damaged = IsDamage(code);
            } else {
                return store;
            }
            store.reset();
        } else {
            sqlite3_close(attempt.db);
        }
        if (!attempt.damaged || round > 0) {
            Log::Error(Format("saved data: cannot open \"{0}\": {1}", file.string(), attempt.message));
            return nullptr;
        }
        const auto aside = MoveAside(file);
        if (aside.empty()) {
            Log::Error(Format("saved data: \"{0}\" is damaged ({1}) and cannot be moved aside", file.string(), attempt.message));
            return nullptr;
        }
        Log::Warning(Format("saved data: \"{0}\" is not a healthy database ({1}); moved it to \"{2}\" and started a new one",
                            file.string(), attempt.message, aside.string()));
    }
    return nullptr;
}

std::shared_ptr<KeyValueStore> SqliteKeyValueStore::OpenOrFallBack(const std::filesystem::path& file)
{
    if (auto store = Open(file))
        return store;
    Log::Error("saved data: progress is kept in memory only and will be lost when the game closes");
    return std::make_shared<MemoryKeyValueStore>();
}

std::shared_ptr<KeyValueStore> SqliteKeyValueStore::OpenDefault(const Environment& environment)
{
    const auto folder = DefaultDirectory(environment);
    if (folder.empty()) {
        Log::Error("saved data: no data folder (set CREASE_DATA_DIR or HOME); progress is kept in memory only and will be "
                   "lost when the game closes");
        return std::make_shared<MemoryKeyValueStore>();
    }
    return OpenOrFallBack(folder / FILE_NAME);
}

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path file, sqlite3* db) : file(std::move(file)), db(db) {}

SqliteKeyValueStore::~SqliteKeyValueStore()
{
    sqlite3_finalize(selectStatement);
    sqlite3_finalize(upsertStatement);
    sqlite3_finalize(deleteStatement);
    sqlite3_close(db);
}

bool SqliteKeyValueStore::Prepare()
{
    return sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &selectStatement, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &upsertStatement, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &deleteStatement, nullptr) == SQLITE_OK;
}

int SqliteKeyValueStore::MakeDurable(std::string& message)
{
    std::vector<std::string> rows;
    int code = Exec(db, "PRAGMA journal_mode = WAL", &rows);
    if (code == SQLITE_OK && (rows.empty() || rows[0] != "wal")) {
        message = "cannot switch the journal to WAL mode";
        return SQLITE_CANTOPEN;
    }
    if (code == SQLITE_OK)
        code = Exec(db, "PRAGMA synchronous = FULL");
    if (code != SQLITE_OK)
        message = sqlite3_errmsg(db);
    return code;
}

void SqliteKeyValueStore::Fail(std::string_view action, std::string_view key, int code) const
{
    Log::Error(Format("saved data: cannot {0} key \"{1}\" in \"{2}\": {3} ({4})", action, key, file.string(),
                      sqlite3_errmsg(db), sqlite3_errstr(code)));
}

std::optional<StoredValue> SqliteKeyValueStore::Load(std::string_view key)
{
    sqlite3_stmt* s = selectStatement;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<StoredValue> result;
    const int code = sqlite3_step(s);
    if (code == SQLITE_ROW) {
        switch (sqlite3_column_type(s, 0)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_column_int64(s, 0);
            if (value >= INT_MIN && value <= INT_MAX)
                result = static_cast<int>(value);
            else
                WarnDamaged(key, Format("holds {0}, beyond the range of an int; reading it as missing", value));
            break;
        }
        case SQLITE_FLOAT:
            result = static_cast<float>(sqlite3_column_double(s, 0));
            break;
        case SQLITE_NULL:
            WarnDamaged(key, "holds no value; reading it as missing");
            break;
        default: {
            // Text, or bytes that arrived as a blob: either way the game reads them as text.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 0));
            result = std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            break;
        }
        }
    } else if (code != SQLITE_DONE) {
        Fail("read", key, code);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return result;
}

void SqliteKeyValueStore::Store(std::string_view key, const StoredValue& value)
{
    sqlite3_stmt* s = upsertStatement;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* i = std::get_if<int>(&value))
        sqlite3_bind_int(s, 2, *i);
    else if (const float* f = std::get_if<float>(&value))
        sqlite3_bind_double(s, 2, *f);
    else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (const int code = sqlite3_step(s); code != SQLITE_DONE)
        Fail("write", key, code);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

bool SqliteKeyValueStore::Contains(std::string_view key) { return Load(key).has_value(); }

void SqliteKeyValueStore::Remove(std::string_view key)
{
    sqlite3_stmt* s = deleteStatement;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int code = sqlite3_step(s); code != SQLITE_DONE)
        Fail("delete", key, code);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

} // namespace crease
