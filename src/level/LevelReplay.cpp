// The level controller's replays of won levels, for the album.

#include "level/LevelController.h"

#include "progress/PlayerPrefsManager.h"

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
    if (replayObject)
        replayObject->SetActive(true);
    for (const Handle<GameObject>& object : hiddenWhileReplaying)
        if (object)
            object->SetActive(false);
    DropLevel();
    GenerateCurrentLevel();
    return true;
}

void LevelController::LeaveReplay()
{
    if (!IsReplaying() || isLevelPlaying)
        return;
    DropLevel();
    EndReplay(false);
}

void LevelController::EndReplay(bool afterWin)
{
    replayLevel = -1;
    if (replayObject)
        replayObject->SetActive(false);
    for (const Handle<GameObject>& object : hiddenWhileReplaying)
        if (object)
            object->SetActive(true);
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
