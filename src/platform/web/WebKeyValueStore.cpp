/*
 * Puts a map in memory in front of a text storage. Load answers from values and goes to the
 * storage, through Decode, only for a key not seen yet. Store and StoreAll change values first,
 * mark the keys in unsaved and leave the writing to WriteUnsaved. That method sends everything
 * pending as one group, then either clears unsaved or sets the old texts back and keeps the keys
 * for the next write.
 */
#include "platform/web/WebKeyValueStore.h"

#include "core/Format.h"
#include "core/Log.h"

#include <charconv>
#include <utility>
#include <vector>

namespace crease {

namespace {

// from_chars stops at the first character it cannot use, so the end pointer is checked as well:
// "12" gives 12, "12px" gives nothing. A number out of range for T fails through ec.
template <typename T>
std::optional<T> ReadWhole(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

WebKeyValueStore::WebKeyValueStore(std::shared_ptr<TextStorage> s, bool writable) : storage(std::move(s))
{
    // When this starts as false, the first refused write logs no error, and the first one that
    // goes through logs that saving is back.
    SetSaving(writable);
}

std::string WebKeyValueStore::StorageKey(std::string_view key) { return KEY_PREFIX + std::string(key); }

std::string WebKeyValueStore::Encode(const StoredValue& value)
{
    if (const int* i = std::get_if<int>(&value))
        return "i:" + std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        // The shortest digits that read back as the same float.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, *f).ptr;
        return "f:" + std::string(text, end);
    }
    return "t:" + std::get<std::string>(value);
}

std::optional<StoredValue> WebKeyValueStore::Decode(std::string_view key, const std::string& raw)
{
    const std::string_view text(raw);
    if (text.size() > MAX_VALUE_BYTES) {
        WarnDamaged(key, Format("holds {0}, longer than any value the game writes; reading it as missing", Quoted(text)));
        return std::nullopt;
    }
    // substr(2) throws on a text shorter than two characters, so a one-character value gets an
    // empty body and falls through to the case without a kind.
    const std::string_view body = text.size() >= 2 ? text.substr(2) : std::string_view();
    if (text.starts_with("t:"))
        return std::string(body);
    if (text.starts_with("i:")) {
        if (const auto value = ReadWhole<int>(body))
            return *value;
        WarnDamaged(key, Format("holds {0}, which is not a whole number an int can hold; reading it as missing", Quoted(text)));
        return std::nullopt;
    }
    if (text.starts_with("f:")) {
        if (const auto value = ReadWhole<float>(body))
            return *value;
        WarnDamaged(key, Format("holds {0}, which is not a float; reading it as missing", Quoted(text)));
        return std::nullopt;
    }
    WarnDamaged(key, Format("holds {0} without its kind; reading it as text", Quoted(text)));
    return std::string(text);
}

std::optional<StoredValue> WebKeyValueStore::Load(std::string_view key)
{
    // A key held with no value counts as known too: it was missing, damaged or removed, and the
    // storage is not asked again.
    if (const auto known = values.find(key); known != values.end())
        return known->second;
    const std::optional<std::string> raw = storage->GetItem(StorageKey(key));
    std::optional<StoredValue> value = raw ? Decode(key, *raw) : std::nullopt;
    values.emplace(std::string(key), value);
    return value;
}

void WebKeyValueStore::Store(std::string_view key, const StoredValue& value)
{
    values.insert_or_assign(std::string(key), value);
    unsaved.emplace(key);
    WriteUnsaved();
}

void WebKeyValueStore::WriteUnsaved()
{
    // All or none: the values the game keeps together (a win's counters) never land apart, not
    // even when the storage has room for only some of them.
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    std::string refusedKey;
    std::string error;
    for (const std::string& key : unsaved) {
        const std::optional<StoredValue>& value = values.at(key);
        if (!value)
            continue;
        const std::string item = StorageKey(key);
        // The old text is taken before the write, so a refused key is in the list as well. A
        // single pending key needs no copy: if it is refused, nothing has landed before it.
        if (unsaved.size() > 1)
            before.emplace_back(item, storage->GetItem(item));
        if (!storage->SetItem(item, Encode(*value), error)) {
            refusedKey = key;
            break;
        }
    }
    if (refusedKey.empty()) {
        unsaved.clear();
        if (!Saving())
            Log::Info("saved data: the browser's local storage takes writes again; progress is saved");
        SetSaving(true);
        return;
    }
    // With "a" written and "b" refused, b and then a are set back to their old texts, or removed
    // if they had none. unsaved is left as it is, so the next write tries both again.
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        std::string ignored;
        if (it->second)
            storage->SetItem(it->first, *it->second, ignored);
        else
            storage->RemoveItem(it->first);
    }
    if (Saving())
        Log::Error(Format("saved data: cannot write key \"{0}\" in the browser's local storage: {1}; progress is kept for "
                          "this visit and written when the storage takes it",
                          refusedKey, error));
    SetSaving(false);
}

bool WebKeyValueStore::Contains(std::string_view key) { return Load(key).has_value(); }

void WebKeyValueStore::Remove(std::string_view key)
{
    values.insert_or_assign(std::string(key), std::nullopt);
    // Drops a write still waiting for this key, while the empty entry in values makes later loads
    // find nothing without asking the storage.
    unsaved.erase(std::string(key));
    storage->RemoveItem(StorageKey(key));
}

void WebKeyValueStore::StoreAll(const std::vector<Write>& writes)
{
    for (const auto& [key, value] : writes) {
        if (!value) {
            Remove(key);
            continue;
        }
        values.insert_or_assign(key, *value);
        unsaved.emplace(key);
    }
    // One write of everything unsaved: all of it lands, or (refused) none of it.
    WriteUnsaved();
}

} // namespace crease
