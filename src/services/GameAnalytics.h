#pragma once

namespace crease {

// Further event operations that this game keeps silent: callers may use them freely.
class GameAnalytics {
public:
    static void LogDirectly(const char* /*name*/) {}
    static void LogRewardAdsStart() {}
    static void LogRewardedAdsFinish() {}
    static void LogStartLevel(int /*level*/) {}
    static void LogPassLevel(int /*level*/) {}
    static void LogSkipLevel(int /*level*/) {}
    static void LogDuration(int /*level*/, float /*duration*/) {}

    // Every level up to 20, then every tenth up to 200.
    static bool shouldLogAtLevel(int level) { return level <= 20 || (level % 10 == 0 && level <= 200); }
};

} // namespace crease
