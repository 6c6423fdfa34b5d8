/*
 * Backs the key-value interface with an in-process map, so values last only as long as the store
 * object. The map's transparent comparator lets lookups compare the string_view directly, and only
 * storing builds a std::string.
 */
#include "engine/MemoryKeyValueStore.h"

namespace crease {

std::optional<StoredValue> MemoryKeyValueStore::Load(std::string_view key)
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

void MemoryKeyValueStore::Store(std::string_view key, const StoredValue& value)
{
    values.insert_or_assign(std::string(key), value);
}

bool MemoryKeyValueStore::Contains(std::string_view key) { return values.contains(key); }

void MemoryKeyValueStore::Remove(std::string_view key)
{
    // Finding first makes removal of an absent key a no-op.
    if (const auto it = values.find(key); it != values.end())
        values.erase(it);
}

} // namespace crease
