// The level controller's replays of won levels, for the album.

#include "level/LevelController.h"

#include "core/Log.h"
#include "engine/KeyValueStore.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "level/SharedLevel.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/PopupQuickNotification.h"

namespace crease {

int LevelController::PlayedLevel() const
{
    return IsReplaying() ? replayLevel : PlayerPrefsManager::currentLevel();
}

bool LevelController::ReplayLevel(int levelIndex, std::function<void()> ended)
{
    if (isLevelPlaying || levelIndex < 0)
        return false;
    replayLevel = levelIndex;
    replayEnded = std::move(ended);
    BeginReplay();
    return true;
}

void LevelController::ShowReplayBar(bool shown)
{
    if (replayObject)
        replayObject->SetActive(shown);
    for (const Handle<GameObject>& object : hiddenWhileReplaying)
        if (object)
            object->SetActive(!shown);
}

void LevelController::BeginReplay()
{
    ShowReplayBar(true);
    DropLevel();
    GenerateCurrentLevel();
}

void LevelController::LeaveReplay()
{
    if (!IsReplaying() || isLevelPlaying)
        return;
    DropLevel();
    EndReplay(false);
}

bool LevelController::PlayOfferedLevel(std::string& notice)
{
    if (isLevelPlaying)
        return false;
    nlohmann::json document;
    SharedLevel::Failure failure;
    if (!SharedLevel::BuildOffered(*engine(), document, failure)) {
        Log::Warning("Shared level: " + failure.reason);
        notice = failure.notice;
        return false;
    }
    // A shared level stands in for the player's own level, which comes back after it.
    std::function<void()> ended = IsReplaying() ? std::move(replayEnded) : nullptr;
    replayLevel = PlayerPrefsManager::currentLevel();
    replayEnded = std::move(ended);
    sharedTemplate = std::move(document);
    BeginReplay();
    Log::Info("Shared level: playing");
    return true;
}

void LevelController::Update()
{
    // Once a visit, whether the storage refused writes from the start or began to during play.
    if (KeyValueStore::Current().TakeNotSavingNotice())
        ShowNotice("Your progress can't be saved right now.");
    if (!SharedLevel::Pending() || isLevelPlaying)
        return;
    std::string notice;
    if (!PlayOfferedLevel(notice) && !notice.empty())
        ShowNotice(notice);
}

void LevelController::ShowNotice(const std::string& text)
{
    Transform* canvas = levelText ? levelText->transform()->parent() : nullptr;
    if (canvas != nullptr)
        PopupQuickNotification::Make(*this, canvas, text);
}

void LevelController::EndReplay(bool afterWin)
{
    replayLevel = -1;
    sharedTemplate = nullptr;
    ShowReplayBar(false);
    if (afterWin)
        NextLevel();
    else
        GenerateCurrentLevel();
    // Taken first: the callback may start another replay.
    std::function<void()> ended = std::move(replayEnded);
    replayEnded = nullptr;
    if (ended)
        ended();
}

} // namespace crease
