#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace crease {

// One named value of an analytics event: an integer or a text.
struct AnalyticsParameter {
    AnalyticsParameter(std::string name, int64_t value) : name(std::move(name)), value(value) {}
    AnalyticsParameter(std::string name, int value) : name(std::move(name)), value(int64_t{value}) {}
    AnalyticsParameter(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}
    AnalyticsParameter(std::string name, const char* value) : name(std::move(name)), value(std::string(value)) {}

    std::string name;
    std::variant<int64_t, std::string> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

// The service's own codes; 0 means available.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
std::string DependencyStatusName(DependencyStatus status);

// The analytics and crash-reporting service as the game uses it.
class AnalyticsSdk {
public:
    using DependencyCallback = std::function<void(DependencyStatus)>;

    virtual ~AnalyticsSdk() = default;

    // Checks (and where it can, fixes) what the service needs; `onMainThread` is called later with
    // the result, from the main thread's frame, never from inside this call.
    virtual void CheckAndFixDependencies(DependencyCallback onMainThread) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
    // Crash reporter; both may throw, callers ignore the failure.
    virtual void CrashLog(std::string_view message) = 0;
    virtual void CrashSetCustomKey(std::string_view key, std::string_view value) = 0;

    // The service the game talks to; the platform installs one, tests install their own.
    // Null until installed.
    static AnalyticsSdk* Current();
    static void SetCurrent(std::shared_ptr<AnalyticsSdk> sdk);
};

} // namespace crease
