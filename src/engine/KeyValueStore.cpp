/*
 * Builds typed reads, transactions and damage warnings on top of a backend's raw operations. A
 * read asks the held writes first and the backend second, so code inside a transaction sees its
 * own changes. Set and Delete hold the write while transactionDepth is above zero and otherwise
 * pass it straight on; the end of the outermost Transaction hands the held writes over in one
 * StoreAll call. Current and SetCurrent share one process-wide pointer.
 */
#include "engine/KeyValueStore.h"

#include "engine/MemoryKeyValueStore.h"

#include "core/Format.h"
#include "core/Log.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace crease {

namespace {

std::shared_ptr<KeyValueStore>& CurrentStore()
{
    // Made at the first call, so there is a store before the platform installs one. Callers get a
    // reference to the pointer itself, which is what lets SetCurrent swap it.
    static std::shared_ptr<KeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    return store;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    // from_chars accepts a number followed by other text, so the end is checked too: "12" gives
    // 12, while "12px" and a number out of range give none.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

std::string Describe(const StoredValue& value)
{
    if (const int* i = std::get_if<int>(&value))
        return "the int " + ToText(*i);
    if (const float* f = std::get_if<float>(&value))
        return "the float " + ToText(*f);
    return "the text " + KeyValueStore::Quoted(std::get<std::string>(value));
}

// Enough to recognise a value by; the rest is only counted.
constexpr std::size_t QUOTED_BYTES = 60;

} // namespace

// `pinned` is declared before `store` and so is set first; `store` refers to the object it holds.
KeyValueStore::Transaction::Transaction() : pinned(CurrentStore()), store(*pinned) { ++store.transactionDepth; }

// Nothing is pinned here: the caller must keep the store alive until the transaction ends.
KeyValueStore::Transaction::Transaction(KeyValueStore& s) : store(s) { ++store.transactionDepth; }

KeyValueStore::Transaction::~Transaction()
{
    // The count drops even when nothing is held. An inner transaction leaves its writes for the
    // outermost one.
    if (--store.transactionDepth > 0 || store.pending.empty())
        return;
    std::vector<Write> writes;
    // Emptied before storing, so a read made during StoreAll reaches the backend and not the held
    // list.
    writes.swap(store.pending);
    store.StoreAll(writes);
}

void KeyValueStore::StoreAll(const std::vector<Write>& writes)
{
    for (const auto& [key, value] : writes) {
        if (value)
            Store(key, *value);
        else
            Remove(key);
    }
}

const KeyValueStore::Write* KeyValueStore::Pending(std::string_view key) const
{
    for (const Write& write : pending)
        if (write.first == key)
            return &write;
    return nullptr;
}

void KeyValueStore::Hold(std::string_view key, std::optional<StoredValue> value)
{
    // One entry per key, which Pending relies on. The latest value wins but keeps the first
    // write's place: a=1, b=2, a=3 is stored as a=3, b=2.
    for (Write& write : pending)
        if (write.first == key) {
            write.second = std::move(value);
            return;
        }
    pending.emplace_back(std::string(key), std::move(value));
}

std::optional<StoredValue> KeyValueStore::Read(std::string_view key)
{
    // A held delete is found here with no value and reads as missing; the backend, which may still
    // have the old value, is not asked.
    if (const Write* write = Pending(key))
        return write->second;
    return Load(key);
}

bool KeyValueStore::Has(std::string_view key)
{
    if (const Write* write = Pending(key))
        return write->second.has_value();
    return Contains(key);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue)
{
    const auto value = Read(key);
    if (!value)
        return defaultValue;
    if (const int* i = std::get_if<int>(&*value))
        return *i;
    std::optional<int> converted;
    if (const float* f = std::get_if<float>(&*value)) {
        // Only a whole number within int's range converts: 3.0 reads 3, while 2.5 gives the
        // default. The bound is 2 to the power 31, from which on the cast would be undefined.
        if (std::isfinite(*f) && std::trunc(*f) == *f && std::fabs(*f) < 2147483648.0f)
            converted = static_cast<int>(*f);
    } else {
        converted = ParseWhole<int>(std::get<std::string>(*value));
    }
    if (!WarnedAbout(key))
        WarnDamaged(key, Format("holds {0} where an int belongs; reading {1}", Describe(*value),
                                converted.value_or(defaultValue)));
    return converted.value_or(defaultValue);
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue)
{
    const auto value = Read(key);
    if (!value)
        return defaultValue;
    if (const float* f = std::get_if<float>(&*value))
        return *f;
    // An int is a number too; a float key written as an int is not damage.
    if (const int* i = std::get_if<int>(&*value))
        return static_cast<float>(*i);
    const auto converted = ParseWhole<float>(std::get<std::string>(*value));
    if (!WarnedAbout(key))
        WarnDamaged(key, Format("holds {0} where a float belongs; reading {1}", Describe(*value),
                                converted.value_or(defaultValue)));
    return converted.value_or(defaultValue);
}

std::string KeyValueStore::GetText(std::string_view key, std::string_view defaultValue)
{
    const auto value = Read(key);
    if (!value)
        return std::string(defaultValue);
    if (const std::string* s = std::get_if<std::string>(&*value))
        return *s;
    const std::string converted = std::holds_alternative<int>(*value) ? ToText(std::get<int>(*value))
                                                                      : ToText(std::get<float>(*value));
    if (!WarnedAbout(key))
        WarnDamaged(key, Format("holds {0} where a text belongs; reading \"{1}\"", Describe(*value), converted));
    return converted;
}

void KeyValueStore::Set(std::string_view key, const StoredValue& value)
{
    // A new write ends the silence for this key, so damage found later is reported again.
    if (auto it = warnedKeys.find(key); it != warnedKeys.end())
        warnedKeys.erase(it);
    if (transactionDepth > 0)
        Hold(key, value);
    else
        Store(key, value);
}

void KeyValueStore::Delete(std::string_view key)
{
    if (auto it = warnedKeys.find(key); it != warnedKeys.end())
        warnedKeys.erase(it);
    if (transactionDepth > 0)
        Hold(key, std::nullopt);
    else
        Remove(key);
}

void KeyValueStore::WarnDamaged(std::string_view key, std::string_view what)
{
    if (!warnedKeys.emplace(key).second)
        return;
    Log::Warning(Format("saved data: key \"{0}\" {1}", key, what));
}

std::string KeyValueStore::Quoted(std::string_view text)
{
    std::string out = "\"";
    std::size_t i = 0;
    for (; i < text.size() && i < QUOTED_BYTES; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\')
            out += '\\', out += static_cast<char>(c);
        else if (c < 0x20 || c == 0x7f)
            out += {'\\', 'x', "0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
        else
            out += static_cast<char>(c);
    }
    // Not cut inside a UTF-8 sequence.
    while (i < text.size() && i > 0 && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) {
        // One byte of a character is undone per step. If a two-byte character lies at bytes 59 and
        // 60, the loop above stops at its second byte; the first is popped, and since byte 59
        // starts a character the stepping back ends.
        out.pop_back();
        --i;
    }
    out += '"';
    if (i < text.size())
        out += Format(" (cut: {0} bytes in all)", text.size());
    return out;
}

bool KeyValueStore::TakeNotSavingNotice()
{
    // Asking while the store saves does not use up the notice. Once given, it is not given again
    // by this store, even if saving resumes and fails later.
    if (saving || toldNotSaving)
        return false;
    toldNotSaving = true;
    return true;
}

KeyValueStore& KeyValueStore::Current() { return *CurrentStore(); }

std::shared_ptr<KeyValueStore> KeyValueStore::SetCurrent(std::shared_ptr<KeyValueStore> store)
{
    if (!store)
        store = std::make_shared<MemoryKeyValueStore>();
    // After the swap `store` holds the previous store, which lives on while the caller or a
    // transaction that pinned it does.
    std::swap(store, CurrentStore());
    return store;
}

} // namespace crease
