#pragma once

#include <functional>
#include <string>

namespace crease {

// The device's unique identifier, which the ad service is given as the user's. The platform may
// install its own source; by default it is a random identifier made on first use and kept in
// the key-value store, so it stays the same across launches.
class DeviceIdentity {
public:
    static std::string DeviceUniqueIdentifier();
    static void SetSource(std::function<std::string()> source);

    static constexpr const char* STORE_KEY = "device_unique_identifier";
};

} // namespace crease
