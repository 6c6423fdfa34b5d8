/*
 * Holds the process's haptics device in a function-local static, created on first use with the
 * logging version and swapped through SetCurrent.
 */
#include "engine/Haptics.h"

#include "core/Log.h"

#include <string>

namespace crease {

namespace {
std::shared_ptr<Haptics>& Installed()
{
    static std::shared_ptr<Haptics> haptics = std::make_shared<LogHaptics>();
    return haptics;
}
} // namespace

Haptics& Haptics::Current() { return *Installed(); }

std::shared_ptr<Haptics> Haptics::SetCurrent(std::shared_ptr<Haptics> haptics)
{
    // Moving out leaves the slot null, and Current() dereferences it unchecked, so the next line
    // must fill it again.
    std::shared_ptr<Haptics> previous = std::move(Installed());
    Installed() = haptics ? std::move(haptics) : std::make_shared<LogHaptics>();
    return previous;
}

void LogHaptics::Init() { ready = true; }

void LogHaptics::Vibrate(int milliseconds) { Log::Info("Haptics: " + std::to_string(milliseconds) + " ms pulse"); }

} // namespace crease
