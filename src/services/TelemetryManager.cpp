/*
 * Start makes sure an analytics service and a pump exist, then asks the service for its status.
 * The answer comes through a callback, and only Available opens the static entry points. From then
 * on events wait in a per-engine queue that Update drains, while crash messages and keys go
 * straight to the service.
 */
#include "services/TelemetryManager.h"

#include "core/Log.h"
#include "services/LocalAnalytics.h"
#include "services/PlayerLevel.h"
#include "services/ServicePump.h"

#include <exception>

namespace crease {

std::deque<TelemetryManager::Event>& TelemetryManager::logQueue()
{
    // Only the address is used: it is a unique key for this queue's slot in the current world.
    static const char slotKey = 0;
    return CurrentWorld().Get<std::deque<Event>>(&slotKey);
}

void TelemetryManager::Start()
{
    DontDestroyOnLoad(gameObject());
    if (started) {
        // An exception here would unwind through the engine's frame; one error line says the same.
        crease::Log::Error("TelemetryManager has already been started in this process");
        return;
    }
    started = true;
    // A service installed earlier is kept; the local one is just the fallback.
    if (!AnalyticsSdk::Current())
        AnalyticsSdk::SetCurrent(std::make_shared<LocalAnalytics>());
    ServicePump::EnsureIn(*engine());

    // The callback may run after this component is gone, so it holds a handle and looks the
    // manager up again instead of capturing this.
    Handle<TelemetryManager> self(this);
    AnalyticsSdk::Current()->CheckAndFixDependencies([self](DependencyStatus status) {
        TelemetryManager* manager = self.Get();
        if (!manager)
            return;
        manager->dependencyStatus = static_cast<int>(status);
        if (status == DependencyStatus::Available)
            manager->InitializeTelemetry();
        else
            crease::Log::Error(LogId::AnalyticsUnavailable, DependencyStatusName(status));
    });
}

void TelemetryManager::InitializeTelemetry()
{
    if (AnalyticsSdk* sdk = AnalyticsSdk::Current())
        sdk->SetUserProperty(PROPERTY_MAX_LEVEL, std::to_string(PlayerLevel::Current()));
    // Set after the user property, so no event can be queued before the property has been sent.
    telemetryInitialized = true;
}

void TelemetryManager::Update()
{
    auto& queue = logQueue();
    AnalyticsSdk* sdk = AnalyticsSdk::Current();
    if (queue.empty() || !sdk)
        return;
    // The event leaves the queue before it is sent, so one whose sending throws is not tried again
    // next frame. Three events logged together take three updates.
    Event event = std::move(queue.front());
    queue.pop_front();
    sdk->LogEvent(event.first, event.second);
}

void TelemetryManager::LogEvent(std::string name, std::vector<AnalyticsParameter> parameters)
{
    TelemetryManager* manager = I();
    if (!manager) {
        crease::Log::Warning("TelemetryManager: no telemetry manager, event dropped: " + name);
        return;
    }
    // Dropped without a warning, unlike the case of no manager above.
    if (!manager->TelemetryInitialized())
        return;
    logQueue().emplace_back(std::move(name), std::move(parameters));
}

void TelemetryManager::Log(std::string_view message)
{
    TelemetryManager* manager = I();
    if (!manager || !manager->TelemetryInitialized())
        return;
    crease::Log::Info(LogId::TelemetryMessage, message);
    try {
        if (AnalyticsSdk* sdk = AnalyticsSdk::Current())
            sdk->CrashLog(message);
    } catch (...) {
        // The crash reporter is best effort.
    }
}

void TelemetryManager::SetCrashReportKey(std::string_view key, std::string_view value)
{
    TelemetryManager* manager = I();
    if (!manager || !manager->TelemetryInitialized())
        return;
    try {
        if (AnalyticsSdk* sdk = AnalyticsSdk::Current())
            sdk->CrashSetCustomKey(key, value);
    } catch (...) {
        // The crash reporter is best effort.
    }
}

} // namespace crease
