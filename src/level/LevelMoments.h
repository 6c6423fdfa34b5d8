#pragma once

#include "level/LevelEngine.h"

#include <string>

namespace crease {

class AudioSource;
class EventParam;
class LevelController;
class RectTransform;
class Text;

// The moments around play that tell a player what has just happened or what to try: on the first
// level the hint's hand goes to the line and taps it until the player does; on the second, after
// its first fold, a hint that a folded line unfolds when tapped; an order that fails shakes the
// sheet, sounds its own sound and, the first few times, says to try another order; a win shows
// its title; the last level of the rotation says that every picture has been folded.
//
// None of it changes play: the level controller tells it when a level is made, won and handed
// over, it learns of a failed order from the event bus, and it only moves and shows its own
// objects (and the view, for the shake).
class LevelMoments : public Component, public StateReporter {
public:
    Handle<LevelController> controller;
    // The first level's hint hand (a child of the controller's tap-to-fold hint).
    Handle<RectTransform> hand;
    // The second level's lesson, and the hand in it that points at the folded line.
    Handle<GameObject> unfoldHint;
    Handle<RectTransform> unfoldHand;
    Handle<GameObject> failHint;
    Handle<GameObject> winTitle;
    // The end of the rotation: a title and a line saying how many pictures there were.
    Handle<GameObject> endOfContent;
    Handle<Text> endOfContentLine;
    // The table under the sheet: it moves with the view during a shake, so only the sheet shakes.
    Handle<Transform> table;
    // Its own source, so the unfolds of the reset that follow do not cut the sound off.
    Handle<AudioSource> failSource;

    // How many times the fail hint has been shown, saved across launches.
    static constexpr const char* FAIL_HINT_COUNT = "fail_hint_count";
    static constexpr int FAIL_HINT_TIMES = 3;
    static constexpr float FAIL_HINT_SECONDS = 2.5f;
    static constexpr float SHAKE_SECONDS = 0.4f;
    static constexpr float UNFOLD_HINT_SECONDS = 6.0f;
    // The end-of-rotation moment outlasts the 2 s celebration and fades over the next level.
    static constexpr float END_OF_CONTENT_SECONDS = 4.5f;
    static constexpr float HAND_LOOP_SECONDS = 2.6f;

    static void DescribeFields(FieldList& f);

    // The level that the controller has just made, by its level counter.
    void OnLevelMade(int levelCounter);
    // A win has started; lastOfRotation when it completes the last template of the rotation.
    void OnWinStarted(bool lastOfRotation);
    // The won level is about to be replaced.
    void OnNextLevel();
    void OnLose(const EventParam& param);

    // Whether the win of the level counter `won` (before it advances) is the last template of a
    // rotation of `publicLevel` templates.
    static bool IsLastOfRotation(int won, int publicLevel);
    // The hand on its loop `seconds` in: how far it has gone from its rest to the line (0 to 1)
    // and its scale (below 1 while it presses).
    struct HandPose {
        float travel = 0.0f;
        float scale = 1.0f;
    };
    static HandPose HandPoseAt(float seconds);
    // The sideways offset of the view during a shake, in world units; 0 outside it.
    static float ShakeOffset(float seconds);

    bool IsShaking() const { return shaking; }
    void ReportState(nlohmann::json& out) const override;

protected:
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void UpdateHand(float dt);
    void UpdateUnfoldHint(float dt);
    void UpdateShake(float dt);
    void UpdateEndOfContent(float dt);
    void StopShake();
    void PlayFailSound();
    // Puts a hand's fingertip on a point of the paper, `travel` of the way from its rest.
    void PlaceHand(RectTransform& target, glm::vec3 world, float travel, float scale);

    bool registered = false;
    int levelCounter = -1;
    float handClock = 0.0f;
    bool unfoldHintShown = false;
    float unfoldHintClock = 0.0f;
    std::size_t foldsSeen = 0;
    float failHintClock = 0.0f;
    bool shaking = false;
    float shakeClock = 0.0f;
    glm::vec3 viewBase{0.0f};
    glm::vec3 tableBase{0.0f};
    Handle<Transform> shakenView;
    float endOfContentClock = -1.0f;
};

} // namespace crease
