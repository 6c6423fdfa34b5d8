#pragma once

#include "services/MainThreadQueue.h"

#include <memory>

namespace crease {

// Base of the services that stand where the phone SDKs would. Their work "takes time" on the real-time clock
// they are pumped with, and every callback they make is delivered from that pump, i.e. from the
// engine's frame on the main thread.
class LocalService {
public:
    virtual ~LocalService() = default;

    // Called once per frame with the real time since start-up, in seconds.
    void Pump(double realNow);
    double Now() const { return now; }

    // Runs `action` from the pump once `delaySeconds` have passed: how a callback that comes from
    // outside the frame (a browser's) reaches the game.
    void Deliver(MainThreadQueue::Action action, double delaySeconds = 0.0) { After(delaySeconds, std::move(action)); }

    // Every installed stand-in is pumped by PumpAll, which the engine's frame calls.
    static void Register(const std::shared_ptr<LocalService>& service);
    static void PumpAll(double realNow);

protected:
    // Called from Pump after the due callbacks, with the real time that has passed since the last.
    virtual void Advance(double /*elapsedSeconds*/) {}
    // Runs `action` from the pump once `delaySeconds` of real time have passed; never inside the
    // calling operation, even with no delay.
    void After(double delaySeconds, MainThreadQueue::Action action);

private:
    MainThreadQueue queue;
    double now = 0.0;
    bool pumped = false;
};

} // namespace crease
