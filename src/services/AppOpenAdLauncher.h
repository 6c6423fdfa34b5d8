#pragma once

#include "engine/Component.h"
#include "services/ApplicationPause.h"

namespace crease {

// Started at launch: starts the app-open ad service, asks for the first ad, and shows the loaded
// ad when the game comes back from the background.
class AppOpenAdLauncher : public Component, public PauseListener {
public:
    void OnApplicationPause(bool paused) override;

protected:
    void Awake() override;
};

} // namespace crease
