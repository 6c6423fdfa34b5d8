#pragma once

#include "engine/KeyValueStore.h"

#include <map>

namespace crease {

// Keeps values in memory only: the store of tests, and the fallback when no file can be used.
class MemoryKeyValueStore : public KeyValueStore {
protected:
    std::optional<StoredValue> Load(std::string_view key) override;
    void Store(std::string_view key, const StoredValue& value) override;
    bool Contains(std::string_view key) override;
    void Remove(std::string_view key) override;

private:
    std::map<std::string, StoredValue, std::less<>> values;
};

} // namespace crease
