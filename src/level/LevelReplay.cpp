// The level controller's replays of won levels, for the album.

#include "level/LevelController.h"

#include "core/Log.h"
#include "engine/KeyValueStore.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "level/SharedLevel.h"
#include "progress/MadeHereLevels.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/PopupQuickNotification.h"

namespace crease {

// While a shared level is on, this gives the player's own current level, because PlayOffered
// stores that number in replayLevel.
int LevelController::PlayedLevel() const
{
    return IsReplaying() ? replayLevel : PlayerPrefsManager::currentLevel();
}

// Refused while isLevelPlaying is set, which OnWin does for the length of the win sequence: the
// finished picture and the won level still belong to that sequence. A negative index is refused
// because -1 in replayLevel marks that no replay is on. When it returns false, `ended` is dropped
// without being called.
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
    // The shared state has to be filled in before the bar is shown, since a null sharedTemplate
    // makes this an ordinary replay titled REPLAY.
    const bool shared = shown && !sharedTemplate.is_null();
    if (replayTitle)
        replayTitle->text = !shared ? "REPLAY" : sharedFromAlbum ? "MADE HERE" : "SHARED";
    // Only a level from a link can be kept; one from the album is kept already.
    if (saveSharedObject)
        saveSharedObject->SetActive(shared && !sharedFromAlbum && !MadeHereLevels::Contains(sharedCode));
    for (const Handle<GameObject>& object : hiddenWhileReplaying)
        if (object)
            object->SetActive(!shown);
}

// The old level is dropped before the new one is generated, and replayLevel and the shared fields
// must already be set, because the bar and PlayedLevel read them.
void LevelController::BeginReplay()
{
    ShowReplayBar(true);
    DropLevel();
    GenerateCurrentLevel();
}

// The way out without a win. During the celebration it does nothing, as OnWinShown then ends the
// replay itself through EndReplay(true).
void LevelController::LeaveReplay()
{
    if (!IsReplaying() || isLevelPlaying)
        return;
    DropLevel();
    EndReplay(false);
}

bool LevelController::PlayOfferedLevel(std::string& notice) { return PlayOffered(notice, nullptr); }

// A null albumTitle means the code came from a link, any other value that it came from the album.
// Nothing of the running level or replay changes until the build has succeeded, so a bad code
// leaves the player where they were with a notice to show.
bool LevelController::PlayOffered(std::string& notice, const std::string* albumTitle)
{
    if (isLevelPlaying)
        return false;
    nlohmann::json document;
    SharedLevel::Failure failure;
    // Copied first, because BuildOffered forgets the offer whether or not it succeeds, and
    // SaveSharedLevel needs the code later.
    const std::string code = SharedLevel::OfferedCode();
    if (!SharedLevel::BuildOffered(*engine(), document, failure)) {
        Log::Warning("Shared level: " + failure.reason);
        notice = failure.notice;
        return false;
    }
    // A shared level stands in for the player's own level, which comes back after it.
    std::function<void()> ended = IsReplaying() ? std::move(replayEnded) : nullptr;
    // Setting replayLevel makes this count as a replay, so OnWin records no progress for it. The
    // callback of a replay that was already on is carried over and still runs when the shared
    // level ends.
    replayLevel = PlayerPrefsManager::currentLevel();
    replayEnded = std::move(ended);
    sharedTemplate = std::move(document);
    sharedCode = code;
    sharedFromAlbum = albumTitle != nullptr;
    sharedTitle = albumTitle ? *albumTitle : std::string("SHARED LEVEL");
    BeginReplay();
    Log::Info("Shared level: playing");
    return true;
}

bool LevelController::PlayLevelCode(const std::string& code, const std::string& title, std::function<void()> ended,
                                    std::string& notice)
{
    if (isLevelPlaying)
        return false;
    // The same way in as a link, under the album's own title.
    SharedLevel::Offer(code);
    if (!PlayOffered(notice, &title))
        return false;
    // Set after PlayOffered, which writes replayEnded itself and would overwrite a callback stored
    // earlier.
    replayEnded = std::move(ended);
    return true;
}

void LevelController::SaveSharedLevel()
{
    if (!IsPlayingSharedLevel() || sharedCode.empty())
        return;
    std::string error;
    const bool saved = MadeHereLevels::Add(sharedCode, error);
    if (saved)
        Log::Info("Shared level: saved to the album");
    ShowNotice(saved ? "Saved in the album, under MADE HERE." : error);
    if (saveSharedObject)
        saveSharedObject->SetActive(false);
}

// An offer made during a win sequence stays pending and is taken up on a later frame. A failed
// build has used up the offer, so its notice appears once and not on each frame.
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

// The popup goes under the parent of the level text; without that text or a parent the notice is
// not shown.
void LevelController::ShowNotice(const std::string& text)
{
    Transform* canvas = levelText ? levelText->transform()->parent() : nullptr;
    if (canvas != nullptr)
        PopupQuickNotification::Make(*this, canvas, text);
}

// The replay fields are cleared before a level is made, so PlayedLevel is back to the player's own
// level by then. After a win, NextLevel also removes the won level and its picture copy and
// unlocks play; LeaveReplay has already dropped its level, so generating is enough there. The
// callback comes last, when isLevelPlaying is clear and ReplayLevel can accept a new replay.
void LevelController::EndReplay(bool afterWin)
{
    replayLevel = -1;
    sharedTemplate = nullptr;
    sharedCode.clear();
    sharedTitle.clear();
    sharedFromAlbum = false;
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
