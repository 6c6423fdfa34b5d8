#pragma once

#include "engine/Component.h"

namespace crease {

class Engine;

// Delivers the local services' queued callbacks from the engine's frame, so they reach the game
// on the main thread between updates. One lives on a "Services" object that survives scene loads.
class ServicePump : public Component {
public:
    // Makes sure `engine` has a pump; the managers that use a service call this when they start.
    static void EnsureIn(Engine& engine);

protected:
    void Update() override;
};

} // namespace crease
