#pragma once

#include "engine/KeyValueStore.h"

#include <filesystem>
#include <functional>
#include <memory>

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

    // Opens or creates the store file. A file that is not a healthy database is renamed aside to
    // "prefs.db.corrupt-<UTC time>" with one warning and a new one started. Returns null, after
    // an error line, when no database can be had there (no folder, no permission, locked).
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

private:
    SqliteKeyValueStore(std::filesystem::path file, sqlite3* db);
    bool Prepare();
    int MakeDurable(std::string& message);
    void Fail(std::string_view action, std::string_view key, int code) const;

    std::filesystem::path file;
    sqlite3* db = nullptr;
    sqlite3_stmt* selectStatement = nullptr;
    sqlite3_stmt* upsertStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
};

} // namespace crease
