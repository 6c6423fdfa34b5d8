#pragma once

#include "engine/KeyValueStore.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace crease {

// Text under text keys, as the browser's localStorage keeps it.
class TextStorage {
public:
    virtual ~TextStorage() = default;
    virtual std::optional<std::string> GetItem(const std::string& key) = 0;
    // False with `error` when the browser refuses the write (storage full, or switched off).
    virtual bool SetItem(const std::string& key, const std::string& value, std::string& error) = 0;
    virtual void RemoveItem(const std::string& key) = 0;
};

// The browser's store: every key under "crease:" in local storage, so the game's keys cannot
// meet another page's on the same address. Local storage holds text only, so each value carries
// its kind in front: "i:12", "f:0.5", "t:any text". A write is in local storage when the call
// returns; the browser keeps it across reloads and restarts.
//
// Damaged values are read as far as they can be, with one warning per key (the shared rule of
// KeyValueStore): a number that does not read as its kind reads as missing; a value without a
// kind (written by hand or by something else) reads as text; a value longer than any the game
// writes reads as missing.
//
// Each key is read from local storage once a run and then kept, with what the game writes: a
// damaged value is not decoded again every frame, and a write the browser refuses (storage
// full) still holds for the rest of the visit. Refused writes are tried again at each later
// write; the first refusal is one error line, the return to saving one info line.
class WebKeyValueStore : public KeyValueStore {
public:
    static constexpr const char* KEY_PREFIX = "crease:";
    // The game's longest value is a few hundred bytes (the theme list).
    static constexpr std::size_t MAX_VALUE_BYTES = 64 * 1024;

    // `writable` is false when the browser has just refused a trial write: what is stored is
    // read as usual, and nothing is saved until a write goes through.
    explicit WebKeyValueStore(std::shared_ptr<TextStorage> storage, bool writable = true);

    // The stored text of a value.
    static std::string Encode(const StoredValue& value);

protected:
    std::optional<StoredValue> Load(std::string_view key) override;
    void Store(std::string_view key, const StoredValue& value) override;
    bool Contains(std::string_view key) override;
    void Remove(std::string_view key) override;
    // All in one call, so no reload falls between them; refused, they are kept for the visit
    // and written together later, as a single write is.
    void StoreAll(const std::vector<Write>& writes) override;

private:
    static std::string StorageKey(std::string_view key);
    std::optional<StoredValue> Decode(std::string_view key, const std::string& text);
    void WriteUnsaved();

    std::shared_ptr<TextStorage> storage;
    std::map<std::string, std::optional<StoredValue>, std::less<>> values;
    // Keys whose value here is newer than the browser's.
    std::set<std::string, std::less<>> unsaved;
};

} // namespace crease
