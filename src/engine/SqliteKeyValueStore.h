#pragma once

#include "engine/KeyValueStore.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

struct sqlite3;
struct sqlite3_stmt;

namespace crease {

// The desktop store: one SQLite file, "prefs.db" in the data folder. The file runs in WAL mode
// with synchronous=FULL and every write is its own transaction, so a write that has returned
// survives the process being killed at any moment and a power cut too (docs/durability.md).
class SqliteKeyValueStore : public KeyValueStore {
public:
    static constexpr const char* FILE_NAME = "prefs.db";

    using Environment = std::function<const char*(const char*)>;

    // CREASE_DATA_DIR when set, else $XDG_DATA_HOME/crease, else ~/.local/share/crease; empty
    // when none of these can be known.
    static std::filesystem::path DefaultDirectory(const Environment& environment);

    // Opens or creates the store file. A file that is not a healthy database (SQLite's full
    // integrity check, and a prefs table of our shape) is renamed aside to
    // "prefs.db.corrupt-<UTC time>" with one warning and a new one started, holding the rows of a
    // damaged table that could still be read. Returns null, after an error line, when no
    // database can be had there (no folder, no permission, locked).
    //
    // A file found damaged while in use is moved aside the same way and rebuilt from its
    // readable rows and what the session has read and written; the game plays on. When no new
    // file can be made the store keeps the session in memory, after an error line.
    static std::unique_ptr<SqliteKeyValueStore> Open(const std::filesystem::path& file);

    // What the platform installs: the store in the data folder, or a memory store (after an
    // error line saying that progress will not be kept) when that cannot be opened.
    static std::shared_ptr<KeyValueStore> OpenOrFallBack(const std::filesystem::path& file);
    // The same for "prefs.db" in DefaultDirectory(environment). The desktop entry point installs
    // it: KeyValueStore::SetCurrent(SqliteKeyValueStore::OpenDefault(std::getenv)).
    static std::shared_ptr<KeyValueStore> OpenDefault(const Environment& environment);

    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    const std::filesystem::path& File() const { return file; }

protected:
    std::optional<StoredValue> Load(std::string_view key) override;
    void Store(std::string_view key, const StoredValue& value) override;
    bool Contains(std::string_view key) override;
    void Remove(std::string_view key) override;
    // One SQLite transaction.
    void StoreAll(const std::vector<Write>& writes) override;

private:
    SqliteKeyValueStore(std::filesystem::path file, sqlite3* db);
    bool Prepare();
    int MakeDurable(std::string& message);
    void Fail(std::string_view action, std::string_view key, int code) const;
    int WriteOne(std::string_view key, const std::optional<StoredValue>& value);
    void Remember(std::string_view key, std::optional<StoredValue> value);
    std::optional<StoredValue> Recalled(std::string_view key, int code);
    bool Recover(const std::string& reason);
    void CloseDatabase();

    std::filesystem::path file;
    sqlite3* db = nullptr;
    sqlite3_stmt* selectStatement = nullptr;
    sqlite3_stmt* upsertStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    // Every key read or written since the store opened, with its last value (none: missing).
    std::map<std::string, std::optional<StoredValue>, std::less<>> session;
    std::set<std::string, std::less<>> failedReads;
    bool recovering = false;
};

} // namespace crease
