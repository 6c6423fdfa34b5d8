#include "platform/web/WebKeyValueStore.h"

#include "core/Format.h"
#include "core/Log.h"

#include <charconv>

namespace crease {

namespace {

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

WebKeyValueStore::WebKeyValueStore(std::shared_ptr<TextStorage> s) : storage(std::move(s)) {}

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

std::optional<StoredValue> WebKeyValueStore::Load(std::string_view key)
{
    const std::optional<std::string> raw = storage->GetItem(StorageKey(key));
    if (!raw)
        return std::nullopt;
    const std::string_view text(*raw);
    const std::string_view body = text.size() >= 2 ? text.substr(2) : std::string_view();
    if (text.starts_with("t:"))
        return std::string(body);
    if (text.starts_with("i:")) {
        if (const auto value = ReadWhole<int>(body))
            return *value;
        WarnDamaged(key, Format("holds \"{0}\", which is not a whole number an int can hold; reading it as missing", text));
        return std::nullopt;
    }
    if (text.starts_with("f:")) {
        if (const auto value = ReadWhole<float>(body))
            return *value;
        WarnDamaged(key, Format("holds \"{0}\", which is not a float; reading it as missing", text));
        return std::nullopt;
    }
    WarnDamaged(key, Format("holds \"{0}\" without its kind; reading it as text", text));
    return std::string(text);
}

void WebKeyValueStore::Store(std::string_view key, const StoredValue& value)
{
    std::string error;
    if (!storage->SetItem(StorageKey(key), Encode(value), error))
        Log::Error(Format("saved data: cannot write key \"{0}\" in the browser's local storage: {1}", key, error));
}

bool WebKeyValueStore::Contains(std::string_view key) { return Load(key).has_value(); }

void WebKeyValueStore::Remove(std::string_view key) { storage->RemoveItem(StorageKey(key)); }

} // namespace crease
