/*
 * Passes short and long pulses to the device's haptics, which Start initialises. Both pulses are
 * static, so callers need no instance.
 */
#include "infra/VibrationManager.h"

#include "engine/Haptics.h"
#include "engine/TypeRegistry.h"
#include "infra/PlayerSwitches.h"

namespace crease {

void VibrationManager::Register() { TypeRegistry::RegisterComponent<VibrationManager>("VibrationManager"); }

void VibrationManager::Start() { Haptics::Current().Init(); }

void VibrationManager::SoftVibration()
{
    // Any value but 0 counts as on.
    if (PlayerSwitches::vibration() != 0)
        Haptics::Current().Vibrate(SOFT_PULSE_MS);
}

void VibrationManager::HardVibration()
{
    if (PlayerSwitches::vibration() != 0)
        Haptics::Current().Vibrate(HARD_PULSE_MS);
}

} // namespace crease
