#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace crease {

// A stored value keeps the kind it was written with: int, float or text.
using StoredValue = std::variant<int, float, std::string>;

// The game's persistent key-value store. Every Set or Delete is durable when it returns (unless
// Saving() says the medium refuses writes); there is no flush. Backends implement four raw
// operations; the typed reads are shared so that every backend treats damaged values alike: a
// value of another kind is converted when it converts exactly (text "12" under an int key reads
// 12, an int reads as its text), otherwise the default is returned, and either way one warning
// naming the key is logged, once until the key is written again.
//
// Backends: SqliteKeyValueStore (desktop), MemoryKeyValueStore (tests and fallback). The web build
// adds one over the browser's local storage, which holds text only: it keeps the kind as a prefix
// of the text and implements the same four raw operations.
//
// Values the game changes together are written inside a Transaction: they land together when it
// ends, or (the process dying first) none of them does.
class KeyValueStore {
public:
    // One write of a transaction: a value, or none for a delete.
    using Write = std::pair<std::string, std::optional<StoredValue>>;

    // While one is alive, writes to its store are held back (reads see them) and stored in one go
    // when the outermost one ends. Main thread only, like the store.
    class Transaction {
    public:
        // On the process-wide store; it stays alive until the end even if another is installed.
        Transaction();
        explicit Transaction(KeyValueStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        std::shared_ptr<KeyValueStore> pinned;
        KeyValueStore& store;
    };

    virtual ~KeyValueStore() = default;

    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetText(std::string_view key, std::string_view defaultValue = {});
    void SetInt(std::string_view key, int value) { Set(key, value); }
    void SetFloat(std::string_view key, float value) { Set(key, value); }
    void SetText(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
    bool Has(std::string_view key);
    void Delete(std::string_view key);

    // The value as stored, of whatever kind, or none.
    std::optional<StoredValue> Get(std::string_view key) { return Read(key); }
    void Set(std::string_view key, const StoredValue& value);

    // Reports damaged saved data: one warning per key until the key is written again, so a
    // value read every frame does not flood the log.
    void WarnDamaged(std::string_view key, std::string_view what);
    // Whether the key's damage has been told: callers skip building a warning nobody will see.
    bool WarnedAbout(std::string_view key) const { return warnedKeys.contains(key); }
    // Stored text for a warning line, in quotes and cut: a damaged value can be megabytes long,
    // or hold line breaks that would forge log lines.
    static std::string Quoted(std::string_view text);

    // False while the medium refuses writes (a full browser storage): the store then keeps what
    // it is given for this run only, and tries the medium again at later writes.
    bool Saving() const { return saving; }
    // True once a run, the first time it is asked while writes are refused, so that the player
    // is told once.
    bool TakeNotSavingNotice();

    // The process-wide store the game reads and writes. The platform installs the real one at
    // start-up; until then (and in tests) it is an empty memory store.
    static KeyValueStore& Current();
    // Installs a store and returns the one it replaces; null puts back a fresh memory store.
    static std::shared_ptr<KeyValueStore> SetCurrent(std::shared_ptr<KeyValueStore> store);

protected:
    virtual std::optional<StoredValue> Load(std::string_view key) = 0;
    virtual void Store(std::string_view key, const StoredValue& value) = 0;
    virtual bool Contains(std::string_view key) = 0;
    virtual void Remove(std::string_view key) = 0;
    void SetSaving(bool value) { saving = value; }
    // Stores the writes of a transaction, in order, all or none. By default one by one, which is
    // all or none for a backend that no process death can interrupt between two of its calls.
    virtual void StoreAll(const std::vector<Write>& writes);

private:
    std::optional<StoredValue> Read(std::string_view key);
    const Write* Pending(std::string_view key) const;
    void Hold(std::string_view key, std::optional<StoredValue> value);

    std::set<std::string, std::less<>> warnedKeys;
    bool saving = true;
    bool toldNotSaving = false;
    int transactionDepth = 0;
    std::vector<Write> pending;
};

} // namespace crease
