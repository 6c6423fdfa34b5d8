#pragma once

#include <string>
#include <utility>
#include <vector>

namespace crease {

// Names of the remote configuration keys for the ad policy, with their defaults. Nothing fetches
// or applies them: the ad policy keeps its own constants.
class RemoteConfigManager {
public:
    static constexpr const char* RMCF_INTERSTITIAL_INTERVAL_SECONDS = "time_interval";
    static constexpr const char* RMCF_AD_START_LEVEL = "ad_start_level";
    static constexpr const char* RMCF_AD_LEVEL_COUNT = "ad_level_count";

    // The defaults in key order; kept as a list so the order is part of the result.
    static std::vector<std::pair<std::string, int>> InitializeRemoteConfig()
    {
        return {{RMCF_INTERSTITIAL_INTERVAL_SECONDS, 15}, {RMCF_AD_START_LEVEL, 3}, {RMCF_AD_LEVEL_COUNT, 1}};
    }
};

} // namespace crease
