#include "services/LocalService.h"

#include <algorithm>
#include <vector>

namespace crease {

namespace {
std::vector<std::weak_ptr<LocalService>>& Registered()
{
    static std::vector<std::weak_ptr<LocalService>> services;
    return services;
}
} // namespace

void LocalService::Pump(double realNow)
{
    if (!pumped) {
        // Work asked for before the first pump counts its delay from the first pump, whatever
        // the clock read when the service was installed.
        pumped = true;
        queue.Delay(std::max(0.0, realNow - now));
        now = std::max(now, realNow);
    }
    const double elapsed = std::max(0.0, realNow - now);
    now += elapsed;
    queue.Pump(now);
    Advance(elapsed);
}

void LocalService::After(double delaySeconds, MainThreadQueue::Action action)
{
    queue.Post(now + std::max(0.0, delaySeconds), std::move(action));
}

void LocalService::Register(const std::shared_ptr<LocalService>& service)
{
    auto& services = Registered();
    std::erase_if(services, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : services)
        if (weak.lock() == service)
            return;
    services.push_back(service);
}

void LocalService::PumpAll(double realNow)
{
    // Copy: a callback may install another service.
    auto services = Registered();
    for (const auto& weak : services)
        if (auto service = weak.lock())
            service->Pump(realNow);
}

} // namespace crease
