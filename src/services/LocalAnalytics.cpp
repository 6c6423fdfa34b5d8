/*
 * Turns analytics calls into stamped JSON records and hands them to ServiceDataSink, and holds the
 * one analytics SDK that the program has installed. The logging methods stamp their record at the
 * moment of the call and pass it through Append, which fixes how a line is written. The dependency
 * check alone answers later, through the After timer of LocalService.
 */
#include "services/LocalAnalytics.h"

#include "services/ServiceDataSink.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

namespace crease {

namespace {
std::shared_ptr<AnalyticsSdk>& Installed()
{
    static std::shared_ptr<AnalyticsSdk> sdk;
    return sdk;
}

// The ordered JSON type keeps keys as inserted, so "time" leads each line. Without an indent, dump
// writes no line breaks and escapes those inside strings, which keeps one record to one line.
void Append(const char* file, const nlohmann::ordered_json& line)
{
    // Replacement keeps a line whole when a message carries bytes that are not UTF-8.
    ServiceDataSink::Current().AppendLine(file, line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
} // namespace

AnalyticsSdk* AnalyticsSdk::Current() { return Installed().get(); }

void AnalyticsSdk::SetCurrent(std::shared_ptr<AnalyticsSdk> sdk)
{
    // An SDK that is also a LocalService gets registered as one. This must happen before the move
    // below empties sdk. A null sdk registers nothing and leaves no SDK installed.
    if (auto local = std::dynamic_pointer_cast<LocalService>(sdk))
        LocalService::Register(local);
    Installed() = std::move(sdk);
}

std::string DependencyStatusName(DependencyStatus status)
{
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the named ones, which is given as its number.
    return std::to_string(static_cast<int>(status));
}

// An empty clock falls back to the system clock; passing one makes the stamps predictable.
LocalAnalytics::LocalAnalytics(LocalAnalyticsConfig config, Clock utcNow)
    : config(config), utcNow(utcNow ? std::move(utcNow) : Clock([] { return std::chrono::system_clock::now(); }))
{
}

std::string LocalAnalytics::UtcStamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count();
    // Division truncates towards zero, so times before 1970 need one second less. For -250 ms,
    // -250 / 1000 is 0 and becomes -1, and the milliseconds come out as (-250 + 1000) % 1000 =
    // 750, giving 23:59:59.750.
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000 - (millis % 1000 < 0 ? 1 : 0));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(((millis % 1000) + 1000) % 1000));
    return text;
}

std::string LocalAnalytics::Stamp() const { return UtcStamp(utcNow()); }

void LocalAnalytics::CheckAndFixDependencies(DependencyCallback onMainThread)
{
    // Copied so that the delayed callback needs nothing from this object.
    const DependencyStatus status = config.dependencyStatus;
    After(config.dependencyCheckSeconds, [status, onMainThread = std::move(onMainThread)] {
        if (onMainThread)
            onMainThread(status);
    });
}

void LocalAnalytics::SetUserProperty(std::string_view name, std::string_view value)
{
    Append(EVENTS_FILE, {{"time", Stamp()}, {"userProperty", name}, {"value", value}});
}

void LocalAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters)
{
    // Made an object explicitly, so an event without parameters logs {} and not null. If a name
    // occurs twice, the later value wins.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& p : parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    Append(EVENTS_FILE, {{"time", Stamp()}, {"event", name}, {"parameters", params}});
}

void LocalAnalytics::CrashLog(std::string_view message)
{
    Append(CRASH_LOG_FILE, {{"time", Stamp()}, {"message", message}});
}

void LocalAnalytics::CrashSetCustomKey(std::string_view key, std::string_view value)
{
    Append(CRASH_KEYS_FILE, {{"time", Stamp()}, {"key", key}, {"value", value}});
}

} // namespace crease
