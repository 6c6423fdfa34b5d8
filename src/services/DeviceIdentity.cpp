/*
 * Supplies the device identifier from the installed source, or else from the store, creating and
 * saving one if needed.
 */
#include "services/DeviceIdentity.h"

#include "engine/KeyValueStore.h"

#include <cstdio>
#include <random>

namespace crease {

namespace {
std::function<std::string()>& Source()
{
    static std::function<std::string()> source;
    return source;
}
} // namespace

std::string DeviceIdentity::DeviceUniqueIdentifier()
{
    if (Source())
        return Source()();
    KeyValueStore& store = KeyValueStore::Current();
    std::string id = store.GetText(STORE_KEY);
    // A stored text of another length is replaced by a new identifier.
    if (id.size() == 32)
        return id;
    std::random_device device;
    id.clear();
    for (int i = 0; i < 4; ++i) {
        char part[9];
        // Zero padding makes each part eight digits, so four parts give 32.
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        id += part;
    }
    store.SetText(STORE_KEY, id);
    return id;
}

void DeviceIdentity::SetSource(std::function<std::string()> source) { Source() = std::move(source); }

} // namespace crease
