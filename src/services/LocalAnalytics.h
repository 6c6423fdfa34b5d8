#pragma once

#include "services/AnalyticsSdk.h"
#include "services/LocalService.h"

#include <chrono>
#include <functional>

namespace crease {

struct LocalAnalyticsConfig {
    // What the dependency check reports; anything but Available keeps the service off.
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double dependencyCheckSeconds = 0.1;
};

// Analytics and crash reporting kept on this machine: every event and user property is one JSON
// line of "events.jsonl", crash-reporter messages lines of "crash-log.jsonl" and custom keys lines
// of "crash-keys.jsonl", all through ServiceDataSink (docs/formats.md, "Services").
class LocalAnalytics : public AnalyticsSdk, public LocalService {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr const char* EVENTS_FILE = "events.jsonl";
    static constexpr const char* CRASH_LOG_FILE = "crash-log.jsonl";
    static constexpr const char* CRASH_KEYS_FILE = "crash-keys.jsonl";

    explicit LocalAnalytics(LocalAnalyticsConfig config = {}, Clock utcNow = {});

    void CheckAndFixDependencies(DependencyCallback onMainThread) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;
    void CrashLog(std::string_view message) override;
    void CrashSetCustomKey(std::string_view key, std::string_view value) override;

    // "2026-12-23T03:50:07.250Z": the stamp every line carries.
    static std::string UtcStamp(std::chrono::system_clock::time_point time);

private:
    std::string Stamp() const;

    LocalAnalyticsConfig config;
    Clock utcNow;
};

} // namespace crease
