#pragma once

#include "engine/Component.h"

namespace crease {

// The vibration front: a short or a long pulse, each only while the player's vibration switch
// is on. The switch is read at every pulse.
class VibrationManager : public Component {
public:
    static constexpr int SOFT_PULSE_MS = 50;
    static constexpr int HARD_PULSE_MS = 100;

    static void SoftVibration();
    static void HardVibration();

    // Makes the type known to scene files as "VibrationManager".
    static void Register();

protected:
    void Start() override;
};

} // namespace crease
