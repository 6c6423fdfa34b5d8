#pragma once

#include "infra/Singleton.h"
#include "services/AnalyticsSdk.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace crease {

// Starts the analytics service at launch, then takes events from anywhere in the game and hands
// them to the service one per frame, in order. Events logged before the service is available are
// dropped, not kept.
class TelemetryManager : public Singleton<TelemetryManager> {
public:
    static constexpr const char* PROPERTY_MAX_LEVEL = "ml";

    using Event = std::pair<std::string, std::vector<AnalyticsParameter>>;

    bool TelemetryInitialized() const { return telemetryInitialized; }
    // The service's status code; 7 (unavailable, other reason) until it answers.
    int dependencyStatus = static_cast<int>(DependencyStatus::UnavailableOther);

    // Each engine has its own (WorldSlots.h).
    static inline WorldStatic<bool> started = false;
    static std::deque<Event>& logQueue();

    static void LogEvent(std::string name, std::vector<AnalyticsParameter> parameters);
    static void Log(std::string_view message);
    static void SetCrashReportKey(std::string_view key, std::string_view value);
    static AnalyticsParameter BoolParameter(std::string name, bool value) { return {std::move(name), value ? 1 : 0}; }

    void InitializeTelemetry();

protected:
    void Start() override;
    void Update() override;

private:
    bool telemetryInitialized = false;
};

} // namespace crease
