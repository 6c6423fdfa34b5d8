#pragma once

#include "level/LevelEngine.h"
#include "progress/LevelControl.h"
#include "progress/LevelReplay.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace crease {

class BaseLevel;
class EventParam;
class LevelMoments;
class ParticleSystem;
class RateUs;
class Text;
class ThemeProgressManager;
struct PointerEventData;

// The gameplay scene's driver: makes the level the saved counter designates, turns taps on the
// play area into taps on the paper, restarts and skips levels for the menu, and celebrates a
// win before handing over to the next level (WinSequence.cpp); replays won levels for the album
// (LevelReplay.cpp).
class LevelController : public Component, public LevelControl, public LevelReplay, public StateReporter {
public:
    Handle<ThemeProgressManager> themeProgressManager;
    Handle<RateUs> ratePanel;
    Handle<Text> levelText;
    std::vector<Handle<ParticleSystem>> particles;
    Handle<GameObject> tapToFoldObject;
    Handle<BaseLevel> level;
    Handle<Transform> transLevel;
    // The panels whose opening the state line reports, by the name it gives them.
    Handle<GameObject> themePanel;
    Handle<GameObject> settingPanel;
    // The hints, titles and feedback around play, told when a level is made, won and replaced.
    Handle<LevelMoments> moments;
    // Shown only while a replay runs (the replay bar), and hidden only then (the skip button).
    Handle<GameObject> replayObject;
    std::vector<Handle<GameObject>> hiddenWhileReplaying;
    // The replay bar's title, and its control that keeps a level played from a link in the album.
    Handle<Text> replayTitle;
    Handle<GameObject> saveSharedObject;

    // True from the start of a win sequence until the next level has been made.
    bool isLevelPlaying = false;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "LevelController", with its operations
    // "OnPointerDown", "ResetLevel", "SkipLevel", "LeaveReplay" and "SaveSharedLevel".
    static void Register();

    void GenerateCurrentLevel();
    void OnPointerDown(const PointerEventData& data);
    void SkipLevel() override;
    void ResetLevel() override;
    void OnWin(const EventParam& param);

    bool IsLevelPlaying() const override { return isLevelPlaying; }

    // A replay plays a won level again and changes nothing the player keeps: not the level
    // counter, the win count, the theme progress, the rate-us prompt nor the ad clocks. Its win
    // is celebrated and then the player's own level comes back. A skip during a replay leaves it.
    bool ReplayLevel(int levelIndex, std::function<void()> ended) override;
    bool IsReplaying() const override { return replayLevel >= 0; }
    // Back to the player's own level; refused during the replay's win.
    void LeaveReplay();
    // Plays the level a shared code was built into (SharedLevel) as a replay is played: its win is
    // celebrated and nothing the player keeps moves. False, with `notice` the line to show the
    // player, when the offered code cannot be played (the reason is logged), or while a win
    // sequence runs (the offer then waits).
    bool PlayOfferedLevel(std::string& notice);
    bool IsPlayingSharedLevel() const { return IsReplaying() && !sharedTemplate.is_null(); }
    bool PlayLevelCode(const std::string& code, const std::string& title, std::function<void()> ended,
                       std::string& notice) override;
    // Keeps the level played from a link in the album's "made here" page; says so, or why not.
    void SaveSharedLevel();
    // The zero-based number of the level on the sheet: the replayed one, else the counter's.
    int PlayedLevel() const;

    // The level template index for a level counter: the counter wrapped at `publicLevel` (none
    // when it is 0 or less), never below 0.
    static int TemplateIndex(int currentLevel, int publicLevel);

    // The open panel, for the state line: "rateUs", "themeUnlock", "themes", "settings" or "".
    std::string OpenPanel() const;
    void ReportState(nlohmann::json& out) const override;

protected:
    void Start() override;
    // A code offered while the game runs (a new link in the page's address) is opened here.
    void Update() override;
    void OnDestroy() override;

private:
    // The win completion and the hand-over to the next level, once the enlargement is over.
    void OnWinShown();
    void NextLevel();
    void PrepareNextLevel(bool pictureOnly);
    void DropLevel();
    // The replay is over: the player's level is made again (by NextLevel after a win) and the
    // album is told.
    void EndReplay(bool afterWin);
    // The replay bar shown and what it replaces hidden, or the other way round.
    void ShowReplayBar(bool shown);
    // The replayed (or shared) level made in place of the one on the sheet, under the replay bar.
    void BeginReplay();
    // The offered code played as a shared level: from a link, or from the album under its title.
    bool PlayOffered(std::string& notice, const std::string* albumTitle);
    // A short line for the player over the play area (a shared level that cannot be opened,
    // progress that cannot be saved).
    void ShowNotice(const std::string& text);

    // State of the win sequence under way.
    Handle<GameObject> pictureCopy;
    bool isUnlockNewTheme = false;
    bool registered = false;
    int replayLevel = -1;
    std::function<void()> replayEnded;
    // The template of the shared level being played, kept to make it again on a restart.
    nlohmann::json sharedTemplate;
    // Its code and the title it is played under.
    std::string sharedCode;
    std::string sharedTitle;
    bool sharedFromAlbum = false;
};

} // namespace crease
