// The level controller's win sequence: the win recorded at once, the celebration, and the
// hand-over to the next level once the finished picture has swelled.

#include "level/LevelController.h"

#include "core/Log.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "infra/EventDispatcher.h"
#include "level/BaseLevel.h"
#include "level/LevelSound.h"
#include "level/LineRenderComponent.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/RateUs.h"
#include "progress/ThemeProgressManager.h"
#include "progress/WinPrompt.h"
#include "services/AdsManager.h"
#include "services/TelemetryManager.h"

namespace crease {

namespace {

constexpr float PICTURE_LIFT = 0.1f;
constexpr float SHADOW_LIFT = 0.06f;
constexpr float CENTRE_SECONDS = 0.5f;
constexpr float ENLARGE_SECONDS = 2.0f;
constexpr float ENLARGE_FACTOR = 1.5f;
constexpr float FALL_SECONDS = 1.5f;
constexpr float FALL_Y = -8.0f;
constexpr float FALL_TURN_DEGREES = 170.0f;

// A copy of a configured material of its own, or a plain one when none is configured.
std::shared_ptr<Material> MaterialCopy(Engine& engine, const std::string& path)
{
    std::shared_ptr<Material> original = path.empty() ? nullptr : engine.resources().Load<Material>(path);
    return original ? original->Copy() : std::make_shared<Material>();
}

} // namespace

void LevelController::OnWin(const EventParam&)
{
    isLevelPlaying = true;
    PlayerPrefsManager::currentLevel(PlayerPrefsManager::currentLevel() + 1);
    PlayerPrefsManager::winCount(PlayerPrefsManager::winCount() + 1);
    PlayConfiguredSound(SoundType::Win);
    for (const Handle<ParticleSystem>& p : particles) {
        ParticleSystem* system = p.Get();
        if (system == nullptr)
            continue;
        if (!system->gameObject()->activeInHierarchy())
            system->gameObject()->SetActive(true);
        system->Play();
    }

    BaseLevel* won = level.Get();
    DataManager* data = DataManager::Instance();
    TweenManager& tweens = FrameSystems::Of(*engine()).tweens;
    MeshFolder2D* folder = won ? won->_meshFolder.Get() : nullptr;
    MeshFilter* picture = folder ? folder->mainImageMesh.Get() : nullptr;
    bool enlarging = false;
    if (picture != nullptr) {
        std::shared_ptr<Material> shadow = MaterialCopy(*engine(), data ? data->textureBlack : std::string());
        shadow->SetTexture("_MainTex", folder->mainImageTexture);

        Transform* source = picture->transform();
        GameObject* copy = Instantiate(picture->gameObject(), source->position(), source->rotation());
        copy->transform()->SetLocalScale(source->localScale());
        pictureCopy = copy;
        if (MeshRenderer* renderer = copy->GetComponent<MeshRenderer>()) {
            renderer->material = MaterialCopy(*engine(), data ? data->textureWithOutline : std::string());
            renderer->material->SetTexture("_MainTex", folder->mainImageTexture);
            renderer->castShadows = false;
        }
        Transform* lifted = copy->transform();
        glm::vec3 p = lifted->position();
        p.z -= PICTURE_LIFT;
        lifted->SetPosition(p);
        tweens.Move(lifted, {0.0f, 0.0f, p.z}, CENTRE_SECONDS);
        const Handle<LevelController> self(this);
        tweens.Scale(lifted, lifted->localScale() * ENLARGE_FACTOR, ENLARGE_SECONDS)
            .SetEase(Ease::OutElastic)
            .OnComplete([self] {
                if (LevelController* controller = self.Get())
                    controller->OnWinShown();
            });
        enlarging = true;

        if (MeshRenderer* flat = picture->gameObject()->GetComponent<MeshRenderer>())
            flat->material = shadow;
        glm::vec3 q = source->position();
        q.z -= SHADOW_LIFT;
        source->SetPosition(q);
    }
    if (won != nullptr) {
        Transform* sheet = won->transform();
        tweens.MoveY(sheet, FALL_Y, FALL_SECONDS).SetEase(Ease::InCubic);
        tweens.RotateQuaternion(sheet, QuaternionFromEuler({0.0f, 0.0f, FALL_TURN_DEGREES}), FALL_SECONDS)
            .SetEase(Ease::InCubic);
    }
    isUnlockNewTheme = themeProgressManager ? themeProgressManager->OnWinChange() : false;
    if (won != nullptr && won->lineRenderComponent)
        won->lineRenderComponent->ReturnLineToPool();
    if (AdsManager* ads = AdsManager::I())
        ads->ShowInterstitial();
    const int levelNumber = PlayerPrefsManager::currentLevel();
    TelemetryManager::LogEvent("win", {{"level", levelNumber}});
    TelemetryManager::LogEvent("ads_interstitial", {{"level", levelNumber}, {"why", "Next Level"}});
    Log::Info("end win");

    if (!enlarging) {
        // A level without a flat picture has nothing to enlarge; the sequence still has to end
        // after the same 2 s, or the game would stay locked on the won level.
        const Handle<LevelController> self(this);
        tweens.Float(this, 0.0f, 1.0f, ENLARGE_SECONDS, [](float) {}).OnComplete([self] {
            if (LevelController* controller = self.Get())
                controller->OnWinShown();
        });
    }
}

void LevelController::OnWinShown()
{
    const int rateUsShowValue = DataManager::Instance() ? DataManager::Instance()->rateUsShowValue : 9;
    const Handle<LevelController> self(this);
    auto next = [self] {
        if (LevelController* controller = self.Get())
            controller->NextLevel();
    };
    switch (ChooseWinPrompt(PlayerPrefsManager::winCount(), rateUsShowValue, isUnlockNewTheme)) {
    case WinPrompt::RateUs:
        if (ratePanel) {
            ratePanel->Show(next);
            return;
        }
        break;
    case WinPrompt::UnlockTheme:
        if (themeProgressManager) {
            themeProgressManager->ShowUnlockNewTheme(next);
            return;
        }
        break;
    case WinPrompt::NextLevel:
        break;
    }
    next();
}

void LevelController::NextLevel()
{
    if (level)
        Destroy(level->gameObject());
    level = nullptr;
    if (pictureCopy)
        Destroy(pictureCopy.Get());
    pictureCopy = nullptr;
    GenerateCurrentLevel();
    isLevelPlaying = false;
}

} // namespace crease
