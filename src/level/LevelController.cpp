/*
 * Puts one level at a time on the sheet and passes taps, skips and restarts to it.
 * GenerateCurrentLevel takes a template from the shared level or the data manager, instantiates it
 * and lets its BaseLevel build itself; OnPointerDown then hands screen points to that level.
 * ResetLevel and SkipLevel call DropLevel first, because GenerateCurrentLevel overwrites the
 * `level` handle without destroying what it held. While isLevelPlaying is set, taps do not reach
 * the paper and the player's own level cannot be skipped.
 */
#include "level/LevelController.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "engine/ParticleSystem.h"
#include "engine/Text.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "engine/UIEvents.h"
#include "infra/EventDispatcher.h"
#include "level/BaseLevel.h"
#include "level/LevelMoments.h"
#include "level/LineRenderComponent.h"
#include "level/SharedLevel.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/ProgressTypes.h"
#include "progress/RateUs.h"
#include "progress/ThemeProgressManager.h"
#include "progress/ThemeUnlockManager.h"
#include "services/PlayerLevel.h"

#include <nlohmann/json.hpp>

namespace crease {

namespace {
// The hint is offered on the first three levels only.
constexpr int HINT_LEVELS = 3;
} // namespace

void LevelController::DescribeFields(FieldList& f)
{
    f.Add("themeProgressManager", &LevelController::themeProgressManager).Optional();
    f.Add("ratePanel", &LevelController::ratePanel).Optional();
    f.Add("levelText", &LevelController::levelText).Optional();
    f.Add("particles", &LevelController::particles).Optional();
    f.Add("tapToFoldObject", &LevelController::tapToFoldObject).Optional();
    f.Add("level", &LevelController::level).Optional();
    f.Add("transLevel", &LevelController::transLevel).Optional();
    f.Add("themePanel", &LevelController::themePanel).Optional();
    f.Add("settingPanel", &LevelController::settingPanel).Optional();
    f.Add("moments", &LevelController::moments).Optional();
    f.Add("replayObject", &LevelController::replayObject).Optional();
    f.Add("hiddenWhileReplaying", &LevelController::hiddenWhileReplaying).Optional();
    f.Add("replayTitle", &LevelController::replayTitle).Optional();
    f.Add("saveSharedObject", &LevelController::saveSharedObject).Optional();
}

void LevelController::Register()
{
    // The initialiser of a function-local static runs once, so repeated calls to Register do not
    // add the type or its operations again.
    static const bool registered = [] {
        RegisterProgressTypes();
        TypeRegistry::RegisterComponent<LevelController>("LevelController");
        UIOperations::Register<LevelController>("OnPointerDown", &LevelController::OnPointerDown);
        UIOperations::Register<LevelController>("ResetLevel", &LevelController::ResetLevel);
        UIOperations::Register<LevelController>("SkipLevel", &LevelController::SkipLevel);
        UIOperations::Register<LevelController>("LeaveReplay", &LevelController::LeaveReplay);
        UIOperations::Register<LevelController>("SaveSharedLevel", &LevelController::SaveSharedLevel);
        // The services sit below the progress store; they read the player's level through this.
        PlayerLevel::SetSource([] { return PlayerPrefsManager::currentLevel(); });
        return true;
    }();
    (void)registered;
}

int LevelController::TemplateIndex(int currentLevel, int publicLevel)
{
    // A negative count in a damaged configuration wraps at nothing, as 0 does.
    if (publicLevel <= 0)
        return currentLevel < 0 ? 0 : currentLevel;
    // With 10 templates, counter 12 gives 2 and counter 10 gives 0. The remainder keeps the sign
    // of the counter, so -3 gives -3 here and is then raised to 0.
    const int index = currentLevel % publicLevel;
    return index < 0 ? 0 : index;
}

void LevelController::Start()
{
    EventDispatcher::Instance().RegisterListener(EventID::Win, {this, &LevelController::OnWin});
    // Tells OnDestroy that there is a listener to remove; an object destroyed before its Start has
    // none.
    registered = true;
    if (themeProgressManager)
        themeProgressManager->Init();
    GenerateCurrentLevel();
    if (themeProgressManager)
        themeProgressManager->ShowOwedUnlock();
}

void LevelController::OnDestroy()
{
    if (registered)
        EventDispatcher::Instance().RemoveListener(EventID::Win, {this, &LevelController::OnWin});
}

void LevelController::GenerateCurrentLevel()
{
    // Zero-based, and the replayed level's number during a replay, so the title and the tap prompt
    // follow the level on the sheet and not the saved counter. Level 0 is titled "LEVEL 1".
    const int c = PlayedLevel();
    if (tapToFoldObject)
        tapToFoldObject->SetActive(c < HINT_LEVELS);
    const bool shared = IsPlayingSharedLevel();
    if (levelText)
        levelText->text = shared ? sharedTitle : Format("LEVEL {0}", c + 1);
    DataManager* data = DataManager::Instance();
    // Without a data manager the count is 0 and the counter passes through unwrapped; the index is
    // then unused, as the object stays null below.
    const int index = TemplateIndex(c, data ? data->publicLevel : 0);
    GameObject* object = nullptr;
    if (shared) {
        std::string error;
        GameObject* original = SharedLevel::MakeTemplate(*engine(), sharedTemplate, error);
        object = original ? Instantiate(original) : nullptr;
        if (object == nullptr)
            Log::Error("Shared level: " + error);
    } else {
        object = data ? data->GetLevelAt(index) : nullptr;
    }
    if (object == nullptr) {
        // The loader has said which template is missing; there is nothing to play.
        level = nullptr;
        return;
    }
    // The parent is set before GenerateLevelInPlaying, so the level builds itself already in its
    // place in the hierarchy.
    if (transLevel)
        object->transform()->SetParent(transLevel.Get(), true);
    level = object->GetComponent<BaseLevel>();
    if (level)
        level->GenerateLevelInPlaying();
    // Comes last, once the level has been generated, and runs for restarts too, so the hints and
    // their clocks begin afresh with each level made.
    if (moments)
        moments->OnLevelMade(c);
}

void LevelController::OnPointerDown(const PointerEventData& data)
{
    Log::Info(LogId::PointerDown, gameObject()->name + " (GameObject)");
    Log::Info(LogId::PointerDown, data.ToString());
    // This precedes the isLevelPlaying test, so even a tap that goes no further puts the prompt
    // away. LevelMoments also reads this object's active state to decide whether the tutorial hand
    // moves.
    if (tapToFoldObject && tapToFoldObject->activeInHierarchy())
        tapToFoldObject->SetActive(false);
    if (isLevelPlaying)
        return;
    BaseLevel* target = level.Get();
    Camera* camera = Camera::main();
    if (target == nullptr || camera == nullptr)
        return;
    // The pointer that raised the event: with a finger resting, the first touch is the wrong one.
    target->TapAtScreenPoint(*camera, data.position);
}

void LevelController::DropLevel()
{
    // The lines are returned while the component that holds them is still there, before its object
    // is destroyed. An empty handle is fine: after a failed generation there is nothing to drop.
    if (BaseLevel* old = level.Get()) {
        if (old->lineRenderComponent)
            old->lineRenderComponent->ReturnLineToPool();
        Destroy(old->gameObject());
    }
    level = nullptr;
}

void LevelController::SkipLevel()
{
    // A skip during a replay must not reach the counter below, which belongs to the player's own
    // progress.
    if (IsReplaying()) {
        LeaveReplay();
        return;
    }
    // A reward that arrives during a celebration would skip the level after the one won.
    if (isLevelPlaying)
        return;
    DropLevel();
    // The counter moves before the next level is made, because GenerateCurrentLevel works out
    // which level to build from it.
    PlayerPrefsManager::currentLevel(PlayerPrefsManager::currentLevel() + 1);
    GenerateCurrentLevel();
}

// The counter and the replay state stay as they are, so the same level is made again, whether it
// is the player's own, a replayed one or a shared one.
void LevelController::ResetLevel()
{
    DropLevel();
    GenerateCurrentLevel();
}

// The tests run in order of precedence and the first active panel wins: with both the rating panel
// and the settings open, the result is "rateUs".
std::string LevelController::OpenPanel() const
{
    if (ratePanel && ratePanel->gameObject()->activeSelf())
        return "rateUs";
    if (themeProgressManager && themeProgressManager->themeUnlockManager &&
        themeProgressManager->themeUnlockManager->gameObject()->activeSelf())
        return "themeUnlock";
    if (themePanel && themePanel->activeSelf())
        return "themes";
    if (settingPanel && settingPanel->activeSelf())
        return "settings";
    return "";
}

void LevelController::ReportState(nlohmann::json& out) const
{
    out["isLevelPlaying"] = isLevelPlaying;
    // This is the saved counter even during a replay, while levelText below shows the title of the
    // level on the sheet, so the two can differ.
    out["currentLevel"] = PlayerPrefsManager::currentLevel();
    out["winCount"] = PlayerPrefsManager::winCount();
    out["levelText"] = levelText ? levelText->text : std::string();
    out["level"] = level ? level->gameObject()->name : std::string();
    out["openPanel"] = OpenPanel();
}

} // namespace crease
