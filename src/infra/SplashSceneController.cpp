/*
 * Runs the launch scene as one timed sequence that Start sets going: first-launch switches, the
 * bar's steps, the registered preparations, then the next scene. The preparations sit in one map
 * shared by the whole process, so SetPreparation has to be called before the first step ends.
 */
#include "infra/SplashSceneController.h"

#include "engine/FrameSystems.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/TypeRegistry.h"
#include "infra/PlayerSwitches.h"

#include <map>

namespace crease {

namespace {
std::map<std::string, SplashSceneController::Preparation>& Preparations()
{
    // Built at first use, so it exists however early a preparation is registered.
    static std::map<std::string, SplashSceneController::Preparation> preparations;
    return preparations;
}
} // namespace

void SplashSceneController::SetPreparation(const std::string& name, Preparation prepare)
{
    Preparations().insert_or_assign(name, std::move(prepare));
}

void SplashSceneController::DescribeFields(FieldList& f) { f.Add("slider", &SplashSceneController::slider).Optional(); }

void SplashSceneController::Register()
{
    TypeRegistry::RegisterComponent<SplashSceneController>("SplashSceneController");
}

// The engine's log is always on, so only the frame rate needs setting.
void SplashSceneController::Awake() { FrameSystems::Of(*engine()).time.SetTargetFrameRate(FRAME_RATE); }

void SplashSceneController::Start() { StartSequence(this, Load()); }

TimedSequence SplashSceneController::Load()
{
    // The flag reads false until the defaults are written, so later launches keep the player's own
    // choices.
    if (!PlayerSwitches::isFirstSetting()) {
        PlayerSwitches::isFirstSetting(true);
        PlayerSwitches::sound(1);
        PlayerSwitches::music(1);
        PlayerSwitches::vibration(1);
    }
    bool prepared = false;
    for (float value : STEPS) {
        if (slider)
            slider->SetValue(value);
        co_await WaitForSeconds(STEP_SECONDS);
        // After the first step, away from the first frame's own work.
        if (!prepared) {
            prepared = true;
            // They run in order of name, as std::map sorts them, not in order of registration.
            for (const auto& [name, prepare] : Preparations())
                if (prepare)
                    prepare(*engine());
        }
    }
    SceneManager::LoadScene(NEXT_SCENE);
}

} // namespace crease
