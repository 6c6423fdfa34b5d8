/*
 * Keeps key and value pairs in one SQLite table and recovers when the file turns out to be
 * damaged. Open checks the file, prepares three statements and switches to a write-ahead log; a
 * damaged file is moved aside and replaced, with its readable rows carried over where possible.
 * Reads and writes also go into a session map. When damage shows up later, Recover combines the
 * rows that can still be read with that map and builds a new file; if that fails, db is null and
 * the session map answers alone.
 */
#include "engine/SqliteKeyValueStore.h"

#include "engine/MemoryKeyValueStore.h"

#include "core/Format.h"
#include "core/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <map>
#include <system_error>
#include <vector>

namespace crease {

namespace {

// Extended result codes keep the primary code in their low byte, so 267 (SQLITE_CORRUPT_VTAB)
// masks to 11, SQLITE_CORRUPT. Other errors, such as a locked file, do not count as damage here.
bool IsDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What TryOpen found. The handle may be open even when the code is an error, and whoever receives
// the attempt has to close it.
struct Attempt {
    sqlite3* db = nullptr;
    int code = SQLITE_OK;
    std::string message;
    bool damaged = false;
    // Damage inside a sound file layout: its readable rows are worth keeping.
    bool salvageable = false;
};

// The shape our statements rely on: text keys that are the primary key, so that a write replaces
// the key's row. A table without it would take every write as a new row that is never read.
std::string ShapeProblem(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('prefs')", -1, &s, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    std::string columns;
    bool keyIsPrimary = false, valueIsPlain = false;
    int count = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto text = [&](int c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            return std::string(t ? t : "");
        };
        const std::string name = text(0), type = text(1);
        // pk is 0 outside the primary key and otherwise the column's place in it. A key made of
        // both columns would give value a 2 and is refused, because a write would then no longer
        // replace the row of its key.
        const int pk = sqlite3_column_int(s, 2);
        columns += (count++ ? ", " : "") + name + (type.empty() ? "" : " " + type) + (pk ? " PRIMARY KEY" : "");
        if (sqlite3_stricmp(name.c_str(), "key") == 0)
            keyIsPrimary = pk == 1 && sqlite3_stricmp(type.c_str(), "TEXT") == 0;
        else if (sqlite3_stricmp(name.c_str(), "value") == 0)
            valueIsPlain = pk == 0;
    }
    sqlite3_finalize(s);
    if (count == 2 && keyIsPrimary && valueIsPlain)
        return {};
    return "its prefs table is (" + columns + "), not (key TEXT PRIMARY KEY, value)";
}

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
    // Opening does not read the file yet; a file that is not a database is noticed by the first
    // statement that touches its contents.
    attempt.code = sqlite3_open_v2(file.c_str(), &attempt.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto failed = [&](int code) {
        attempt.code = code;
        attempt.message = attempt.db ? sqlite3_errmsg(attempt.db) : sqlite3_errstr(code);
        attempt.damaged = IsDamage(code);
        return attempt;
    };
    if (attempt.code != SQLITE_OK)
        return failed(attempt.code);
    // Until the file has passed its checks, closing it must not write to it: a damaged file is
    // moved aside as it was found, its WAL beside it.
    sqlite3_db_config(attempt.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // A second copy of the game (or a tool) may hold the file for a moment.
    if (int code = Exec(attempt.db, "PRAGMA busy_timeout = 5000"); code != SQLITE_OK)
        return failed(code);
    // Checked before anything is written, so a damaged file is moved aside as it was found. The
    // full check, not quick_check: keys out of order in the table's tree pass quick_check, and
    // the lookups then miss them. On a file of a few pages it costs well under a millisecond
    // (docs/performance.md).
    std::vector<std::string> rows;
    if (int code = Exec(attempt.db, "PRAGMA integrity_check", &rows); code != SQLITE_OK)
        return failed(code);
    // A sound file answers with the single row "ok"; otherwise the rows describe problems and the
    // first becomes the message. This is the one outcome marked salvageable, so Open reads the old
    // rows before it moves the file.
    if (rows.size() != 1 || rows[0] != "ok") {
        attempt.code = SQLITE_CORRUPT;
        attempt.message = rows.empty() ? "integrity check gave no answer" : rows[0];
        attempt.damaged = true;
        attempt.salvageable = true;
        return attempt;
    }
    if (int code = Exec(attempt.db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
        code != SQLITE_OK)
        return failed(code);
    // CREATE TABLE IF NOT EXISTS accepts an existing table of another shape, hence this check.
    // Such a file is treated as damaged and moved aside, but its rows are not carried over.
    if (std::string problem = ShapeProblem(attempt.db); !problem.empty()) {
        attempt.code = SQLITE_CORRUPT;
        attempt.message = std::move(problem);
        attempt.damaged = true;
    }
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
    // A rename on POSIX replaces an existing target, so names already taken are skipped: a second
    // file in the same second gets the suffix -2, the next -3.
    for (int n = 2; fs::exists(target, error); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file, target, error);
    if (error)
        return {};
    // The log takes the moved file's new name plus -wal, where SQLite looks for it. The -shm file
    // is just an index of the log that SQLite can rebuild, so it is removed.
    const fs::path wal = file.string() + "-wal";
    if (fs::exists(wal, error))
        fs::rename(wal, target.string() + "-wal", error);
    fs::remove(file.string() + "-shm", error);
    return target;
}

// A stored cell as the game reads it; none for NULL and for integers beyond an int.
std::optional<StoredValue> CellValue(sqlite3_stmt* s, int column, sqlite3_int64* outOfRange = nullptr)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(s, column);
        // 3000000000 is above the largest int, 2147483647, so it comes back as none, with the
        // number in outOfRange for the caller's message.
        if (value >= INT_MIN && value <= INT_MAX)
            return static_cast<int>(value);
        if (outOfRange)
            *outOfRange = value;
        return std::nullopt;
    }
    case SQLITE_FLOAT:
        return static_cast<float>(sqlite3_column_double(s, column));
    case SQLITE_NULL:
        return std::nullopt;
    default: {
        // Text, or bytes that arrived as a blob: either way the game reads them as text.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
        return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
    }
    }
}

// Every row that can still be read, walking the table from both ends: damage in the middle
// stops a walk, and the other one reaches the rows beyond it.
std::map<std::string, StoredValue, std::less<>> ReadableRows(sqlite3* db)
{
    std::map<std::string, StoredValue, std::less<>> rows;
    // With keys a to z and damage at m, the ascending walk gives the keys up to l and the
    // descending one those from z down to n. emplace keeps the first value found for a key, so the
    // second walk only adds.
    for (const char* sql : {"SELECT key, value FROM prefs ORDER BY key", "SELECT key, value FROM prefs ORDER BY key DESC"}) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto* key = static_cast<const char*>(sqlite3_column_blob(s, 0));
                if (auto value = CellValue(s, 1))
                    rows.emplace(std::string(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0))), std::move(*value));
            }
        sqlite3_finalize(s);
    }
    return rows;
}

} // namespace

// The first usable variable wins. CREASE_DATA_DIR is taken as it is, while the other two get a
// folder appended: a HOME of /home/player gives /home/player/.local/share/crease. Unset and empty
// variables are treated alike, and the result is empty when none helps.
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

    std::map<std::string, StoredValue, std::less<>> salvaged;
    std::string damage;
    std::filesystem::path aside;
    // The first round tries the file as found; if that is damaged, it is moved away and the second
    // round creates a new one in its place. Damage in the second round is final, which keeps this
    // from looping.
    for (int round = 0; round < 2; ++round) {
        Attempt attempt = TryOpen(file);
        if (attempt.code == SQLITE_OK) {
            std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(file, attempt.db));
            if (!store->Prepare()) {
                attempt.code = SQLITE_CORRUPT;
                attempt.message = sqlite3_errmsg(store->db);
                attempt.damaged = true;
            } else if (const int code = store->MakeDurable(attempt.message); code != SQLITE_OK) {
                attempt.code = code;
                attempt.damaged = IsDamage(code);
            } else {
                if (round > 0) {
                    std::vector<Write> writes;
                    for (auto& [key, value] : salvaged)
                        writes.emplace_back(key, std::move(value));
                    // StoreAll reads the first entry, so it must not be given an empty list.
                    if (!writes.empty())
                        store->StoreAll(writes);
                    Log::Warning(Format("saved data: \"{0}\" is not a healthy database ({1}); moved it to \"{2}\" and started a new one{3}",
                                        file.string(), damage, aside.string(),
                                        writes.empty() ? std::string() : Format(" with the {0} values that could still be read", writes.size())));
                }
                return store;
            }
            // Takes the handle back before the store goes, so that its destructor finalizes the
            // statements without closing the database; the close below then covers both ways to
            // fail.
            attempt.db = store->db;
            store->db = nullptr;
            store.reset();
        }
        if (attempt.salvageable && attempt.db)
            salvaged = ReadableRows(attempt.db);
        sqlite3_close(attempt.db);
        if (!attempt.damaged || round > 0) {
            Log::Error(Format("saved data: cannot open \"{0}\": {1}", file.string(), attempt.message));
            return nullptr;
        }
        aside = MoveAside(file);
        if (aside.empty()) {
            Log::Error(Format("saved data: \"{0}\" is damaged ({1}) and cannot be moved aside", file.string(), attempt.message));
            return nullptr;
        }
        damage = attempt.message;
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
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones. Null pointers are accepted by both calls.
    sqlite3_finalize(selectStatement);
    sqlite3_finalize(upsertStatement);
    sqlite3_finalize(deleteStatement);
    sqlite3_close(db);
}

// Stops at the first failure; statements prepared by then are released by the destructor or
// CloseDatabase. INSERT OR REPLACE overwrites a key's row because key is the primary key, as
// ShapeProblem has checked.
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
    else
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return code;
}

void SqliteKeyValueStore::Fail(std::string_view action, std::string_view key, int code) const
{
    Log::Error(Format("saved data: cannot {0} key \"{1}\" in \"{2}\": {3} ({4})", action, key, file.string(),
                      db ? sqlite3_errmsg(db) : "no database", sqlite3_errstr(code)));
}

// An empty value is stored too: it records that the key is known to be absent. Forgetting the
// failed read lets a later failure be logged again.
void SqliteKeyValueStore::Remember(std::string_view key, std::optional<StoredValue> value)
{
    session.insert_or_assign(std::string(key), std::move(value));
    if (auto it = failedReads.find(key); it != failedReads.end())
        failedReads.erase(it);
}

std::optional<StoredValue> SqliteKeyValueStore::Recalled(std::string_view key, int code)
{
    // Once per key until it is written again: a value read every frame must not flood the log.
    if (failedReads.emplace(key).second)
        Fail("read", key, code);
    const auto it = session.find(key);
    return it == session.end() ? std::nullopt : it->second;
}

// Tries twice at most: a damaged read starts Recover, and the second try uses the rebuilt file
// with its newly prepared statement. If no file could be made, db is null, the loop ends and the
// session map answers.
std::optional<StoredValue> SqliteKeyValueStore::Load(std::string_view key)
{
    for (int attempt = 0; db && attempt < 2; ++attempt) {
        sqlite3_stmt* s = selectStatement;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::optional<StoredValue> result;
        const int code = sqlite3_step(s);
        if (code == SQLITE_ROW) {
            const int type = sqlite3_column_type(s, 0);
            sqlite3_int64 outOfRange = 0;
            result = CellValue(s, 0, &outOfRange);
            if (!result && type == SQLITE_INTEGER)
                WarnDamaged(key, Format("holds {0}, beyond the range of an int; reading it as missing", outOfRange));
            else if (!result)
                WarnDamaged(key, "holds no value; reading it as missing");
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (code == SQLITE_ROW || code == SQLITE_DONE) {
            Remember(key, result);
            return result;
        }
        if (attempt > 0 || !IsDamage(code) || !Recover(Format("reading key \"{0}\": {1}", key, sqlite3_errstr(code))))
            return Recalled(key, code);
    }
    return Recalled(key, SQLITE_CANTOPEN);
}

// An empty value picks the delete statement, which takes the key alone. Success is turned from
// SQLITE_DONE into SQLITE_OK, so StoreAll can compare it with the results of Exec. A float widens
// to a double without loss.
int SqliteKeyValueStore::WriteOne(std::string_view key, const std::optional<StoredValue>& value)
{
    sqlite3_stmt* s = value ? upsertStatement : deleteStatement;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (!value) {
    } else if (const int* i = std::get_if<int>(&*value)) {
        sqlite3_bind_int(s, 2, *i);
    } else if (const float* f = std::get_if<float>(&*value)) {
        sqlite3_bind_double(s, 2, *f);
    } else {
        const auto& text = std::get<std::string>(*value);
        sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    const int code = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

void SqliteKeyValueStore::StoreAll(const std::vector<Write>& writes)
{
    // The session keeps what the game meant to store, so that a damaged file can be rebuilt
    // with it (and the game read it back) whatever became of the write.
    for (const auto& [key, value] : writes)
        Remember(key, value);
    if (!db)
        return;
    // Several writes share one transaction and so reach the file together or not at all; a single
    // one needs none. IMMEDIATE takes the write lock up front, so a busy file is met here and not
    // halfway through.
    int code = writes.size() > 1 ? Exec(db, "BEGIN IMMEDIATE") : SQLITE_OK;
    std::string_view failedKey = writes.front().first;
    for (std::size_t i = 0; code == SQLITE_OK && i < writes.size(); ++i) {
        failedKey = writes[i].first;
        code = WriteOne(writes[i].first, writes[i].second);
    }
    if (code == SQLITE_OK && writes.size() > 1)
        code = Exec(db, "COMMIT");
    if (code == SQLITE_OK)
        return;
    const std::string key(failedKey);
    const bool damaged = IsDamage(code);
    // Logged before the rollback, since sqlite3_errmsg describes the latest call on the
    // connection.
    if (!damaged)
        Fail(writes.size() > 1 ? "write, with the values stored with it," : writes.front().second ? "write" : "delete", key, code);
    if (writes.size() > 1)
        Exec(db, "ROLLBACK");
    // The rebuilt file holds the session, these writes included.
    if (damaged && !Recover(Format("writing key \"{0}\": {1}", key, sqlite3_errstr(code))))
        Fail("write", key, code);
}

void SqliteKeyValueStore::Store(std::string_view key, const StoredValue& value) { StoreAll({Write(std::string(key), value)}); }

bool SqliteKeyValueStore::Contains(std::string_view key) { return Load(key).has_value(); }

void SqliteKeyValueStore::Remove(std::string_view key) { StoreAll({Write(std::string(key), std::nullopt)}); }

// Sets the pointers to null so that the destructor can run over them again; a null db also tells
// the other methods that there is no file.
void SqliteKeyValueStore::CloseDatabase()
{
    for (sqlite3_stmt** s : {&selectStatement, &upsertStatement, &deleteStatement}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
}

bool SqliteKeyValueStore::Recover(const std::string& reason)
{
    // The StoreAll below may meet damage in the new file and call back here. Refusing then stops a
    // rebuild from starting another one inside itself.
    if (recovering)
        return false;
    recovering = true;
    // What the file still gives, under what this session has read and written since it opened.
    auto rows = ReadableRows(db);
    // The session wins over the file: rows a=1 and b=2 with a session of a=5 and b removed leave
    // a=5.
    for (const auto& [key, value] : session) {
        if (value)
            rows.insert_or_assign(key, *value);
        else
            rows.erase(key);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    CloseDatabase();
    const auto aside = MoveAside(file);
    // Without a successful move, TryOpen would get the damaged file again. The empty Attempt has
    // the code SQLITE_OK, which is why the next test looks at aside as well.
    Attempt fresh = aside.empty() ? Attempt{} : TryOpen(file);
    std::string message = fresh.message;
    if (!aside.empty() && fresh.code == SQLITE_OK) {
        db = fresh.db;
        if (!Prepare() || MakeDurable(message) != SQLITE_OK) {
            message = sqlite3_errmsg(db);
            CloseDatabase();
        }
    } else {
        sqlite3_close(fresh.db);
    }
    if (!db) {
        Log::Error(Format("saved data: \"{0}\" was damaged while in use ({1}) and {2}; progress is kept in memory only and "
                          "will be lost when the game closes",
                          file.string(), reason, aside.empty() ? std::string("cannot be moved aside") : "no new file can be made: " + message));
        recovering = false;
        // True although there is no file: the caller carries on with db null and answers from the
        // session.
        return true;
    }
    std::vector<Write> writes;
    for (auto& [key, value] : rows)
        writes.emplace_back(key, std::move(value));
    // Goes through StoreAll, so the rescued rows land in the session map as well as in the new
    // file.
    if (!writes.empty())
        StoreAll(writes);
    Log::Warning(Format("saved data: \"{0}\" was damaged while in use ({1}); moved it to \"{2}\" and rebuilt it with the {3} "
                        "values that could still be read or were known to this session",
                        file.string(), reason, aside.string(), writes.size()));
    recovering = false;
    return true;
}

} // namespace crease
