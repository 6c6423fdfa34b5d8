#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "engine/TimedSequence.h"

#include <array>
#include <functional>
#include <string>

namespace crease {

class Engine;
class Slider;

// The launch scene: applies the first-launch switches, fills the loading bar in eight steps over
// 2.4 s of game time, then loads the gameplay scene. It waits for none of the services: they
// start themselves in this scene and stay alive across the load.
class SplashSceneController : public Component {
public:
    static constexpr const char* NEXT_SCENE = "GameplayScene";
    static constexpr int FRAME_RATE = 60;
    static constexpr float STEP_SECONDS = 0.3f;
    // The bar's values, each held for STEP_SECONDS.
    static constexpr std::array<float, 8> STEPS{0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.75f, 0.8f, 1.0f};

    // The loading bar, range 0 to 1.
    Handle<Slider> slider;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "SplashSceneController".
    static void Register();

    // Work of the next scene's first frame begun while the bar fills (assets read ahead with
    // Resources::Prepare), so that the frame which loads it is light. Layers above this one
    // name theirs when their types are registered; a name set again replaces its work.
    using Preparation = std::function<void(Engine&)>;
    static void SetPreparation(const std::string& name, Preparation prepare);

protected:
    void Awake() override;
    void Start() override;

private:
    TimedSequence Load();
};

} // namespace crease
