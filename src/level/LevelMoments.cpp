/*
 * Runs the hints, titles and feedback around play from clocks that Update advances each frame.
 * OnLevelMade resets the per-level state, a Lose event starts the shake and may show the fail
 * hint, and OnWinStarted clears the hints for the win title or the end-of-content message.
 * HandPoseAt and ShakeOffset turn a time into a pose or an offset, which the update methods apply
 * to the scene. The end-of-content message is left out of the per-level reset, so it can run on
 * over the next level until its own clock ends.
 */
#include "level/LevelMoments.h"

#include "core/Format.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/KeyValueStore.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "infra/EventDispatcher.h"
#include "level/BaseLevel.h"
#include "infra/PlaySound.h"
#include "level/LevelController.h"
#include "progress/PlayerPrefsManager.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace crease {

namespace {

constexpr float PI = 3.14159265f;
// The hand sprite's fingertip, from the pivot at the middle of its top edge, in its own units.
const glm::vec2 FINGERTIP{-14.0f, -22.0f};
constexpr float SHAKE_AMPLITUDE = 0.12f;
constexpr float SHAKE_SWINGS = 3.0f;
constexpr float FADE_SECONDS = 0.5f;

// Eases with zero slope at both ends: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamp matters
// because the cubic turns back outside 0 to 1.
float Smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The middle of a line's unit stretch: the point the rules measure a tap from.
glm::vec3 LineMiddle(const FoldLines2D& line)
{
    const Pair2D stretch = line.normalize();
    return {static_cast<float>((stretch.A->x + stretch.B->x) * 0.5), static_cast<float>((stretch.A->y + stretch.B->y) * 0.5),
            0.0f};
}

// Alpha is overwritten, not multiplied, so every text and image found ends up with the same value
// whatever it had before.
void SetAlpha(GameObject& object, float alpha)
{
    for (Text* text : object.GetComponentsInChildren<Text>(true))
        text->color.a = alpha;
    for (Image* image : object.GetComponentsInChildren<Image>(true))
        image->color.a = alpha;
}

} // namespace

void LevelMoments::DescribeFields(FieldList& f)
{
    f.Add("controller", &LevelMoments::controller);
    f.Add("hand", &LevelMoments::hand).Optional();
    f.Add("unfoldHint", &LevelMoments::unfoldHint).Optional();
    f.Add("unfoldHand", &LevelMoments::unfoldHand).Optional();
    f.Add("failHint", &LevelMoments::failHint).Optional();
    f.Add("winTitle", &LevelMoments::winTitle).Optional();
    f.Add("endOfContent", &LevelMoments::endOfContent).Optional();
    f.Add("endOfContentLine", &LevelMoments::endOfContentLine).Optional();
    f.Add("table", &LevelMoments::table).Optional();
    f.Add("failSource", &LevelMoments::failSource).Optional();
}

bool LevelMoments::IsLastOfRotation(int won, int publicLevel)
{
    // `won` is zero-based: with 10 levels, 9 and 19 end a rotation and 8 does not. The first test
    // also keeps the remainder from dividing by zero.
    return publicLevel > 0 && won >= 0 && (won + 1) % publicLevel == 0;
}

LevelMoments::HandPose LevelMoments::HandPoseAt(float seconds)
{
    // Rest, go to the line, press, hold, come back.
    const float t = std::fmod(std::max(seconds, 0.0f), HAND_LOOP_SECONDS);
    // Travel runs from 0 at rest to 1 on the line; at 0.85 s it is Smooth(0.5), or 0.5. From 2.6 s
    // on Smooth is held at 1, so the hand stays at rest for whatever remains of the loop.
    HandPose pose;
    if (t < 0.5f)
        pose.travel = 0.0f;
    else if (t < 1.2f)
        pose.travel = Smooth((t - 0.5f) / 0.7f);
    else if (t < 2.0f)
        pose.travel = 1.0f;
    else
        pose.travel = 1.0f - Smooth((t - 2.0f) / 0.6f);
    // The press dips along half a sine wave: scale 1 at 1.25 s, 0.82 at 1.45 s and 1 again at 1.65
    // s, all while travel is 1.
    if (t >= 1.25f && t < 1.65f)
        pose.scale = 1.0f - 0.18f * std::sin(PI * (t - 1.25f) / 0.4f);
    return pose;
}

float LevelMoments::ShakeOffset(float seconds)
{
    if (seconds <= 0.0f || seconds >= SHAKE_SECONDS)
        return 0.0f;
    // Three full swings fade linearly to nothing. At k = 1/12 the sine is at its peak and the
    // offset is 0.12 * 11/12 = 0.11. It is zero at both ends, so the view neither jumps at the
    // start nor at the stop.
    const float k = seconds / SHAKE_SECONDS;
    return SHAKE_AMPLITUDE * std::sin(2.0f * PI * SHAKE_SWINGS * k) * (1.0f - k);
}

void LevelMoments::Start()
{
    EventDispatcher::Instance().RegisterListener(EventID::Lose, {this, &LevelMoments::OnLose});
    registered = true;
    for (const Handle<GameObject>& shown : {unfoldHint, failHint, winTitle, endOfContent})
        if (shown)
            shown->SetActive(false);
}

void LevelMoments::OnDestroy()
{
    // Puts the camera and the table back first, as they may outlive this component and would
    // otherwise keep the last offset.
    StopShake();
    if (registered)
        EventDispatcher::Instance().RemoveListener(EventID::Lose, {this, &LevelMoments::OnLose});
}

void LevelMoments::OnLevelMade(int counter)
{
    levelCounter = counter;
    handClock = 0.0f;
    unfoldHintShown = false;
    unfoldHintClock = 0.0f;
    foldsSeen = 0;
    failHintClock = 0.0f;
    StopShake();
    for (const Handle<GameObject>& shown : {unfoldHint, failHint, winTitle})
        if (shown)
            shown->SetActive(false);
    // UpdateHand returns early on other levels, so without this the hand would stay wherever its
    // last frame left it.
    if (hand) {
        hand->transform()->SetLocalPosition(glm::vec3(0.0f));
        hand->transform()->SetLocalScale(glm::vec3(1.0f));
    }
}

void LevelMoments::OnWinStarted(bool lastOfRotation)
{
    for (const Handle<GameObject>& shown : {unfoldHint, failHint})
        if (shown)
            shown->SetActive(false);
    StopShake();
    // The message replaces the win title. Alpha goes back to 1 because an earlier showing ended
    // faded out, and a clock of 0 or more is what makes UpdateEndOfContent run.
    if (lastOfRotation && endOfContent) {
        if (endOfContentLine) {
            const DataManager* data = DataManager::Instance();
            endOfContentLine->text = Format("All {0} pictures are done.\nThey come round again from the first.",
                                            data ? data->publicLevel : 0);
        }
        endOfContent->SetActive(true);
        SetAlpha(*endOfContent, 1.0f);
        endOfContentClock = 0.0f;
        return;
    }
    if (winTitle) {
        winTitle->SetActive(true);
        // Starts at 0.6 of full size; the OutBack ease swells a little past 1 before settling
        // there.
        Transform* t = winTitle->transform();
        t->SetLocalScale(glm::vec3(0.6f, 0.6f, 1.0f));
        FrameSystems::Of(*engine()).tweens.Scale(t, glm::vec3(1.0f), 0.35f).SetEase(Ease::OutBack);
    }
}

void LevelMoments::OnNextLevel()
{
    if (winTitle)
        winTitle->SetActive(false);
}

void LevelMoments::OnLose(const EventParam&)
{
    // A second loss during a shake restarts the clock but keeps the stored base positions. Reading
    // them again here would take in the current offset, and the view would drift with each loss.
    const bool restart = shaking;
    shaking = true;
    shakeClock = 0.0f;
    if (!restart) {
        Camera* view = Camera::main();
        shakenView = view ? view->transform() : nullptr;
        if (shakenView)
            viewBase = shakenView->position();
        if (table)
            tableBase = table->position();
    }
    PlayFailSound();
    KeyValueStore& store = KeyValueStore::Current();
    // The count is kept in the key-value store and not in a member, so a new level does not reset
    // the limit on how often the hint is shown.
    const int shown = store.GetInt(FAIL_HINT_COUNT, 0);
    if (failHint && shown < FAIL_HINT_TIMES) {
        store.SetInt(FAIL_HINT_COUNT, shown + 1);
        failHint->SetActive(true);
        failHintClock = FAIL_HINT_SECONDS;
        // The unfold hint gives way. Once it has been shown and then hidden, UpdateUnfoldHint
        // finds it inactive and leaves it so for the rest of the level.
        if (unfoldHint)
            unfoldHint->SetActive(false);
    }
}

void LevelMoments::PlayFailSound()
{
    AudioSource* source = failSource.Get();
    if (source == nullptr || PlayerPrefsManager::sound() != 1)
        return;
    if (auto clip = ConfiguredClip(*engine(), SoundType::Fail, "LevelMoments")) {
        source->clip = std::move(clip);
        source->Play();
    }
}

void LevelMoments::Update()
{
    const float dt = FrameSystems::Of(*engine()).time.deltaTime();
    UpdateHand(dt);
    UpdateUnfoldHint(dt);
    UpdateShake(dt);
    UpdateEndOfContent(dt);
    if (failHintClock > 0.0f) {
        failHintClock -= dt;
        if (failHintClock <= 0.0f && failHint)
            failHint->SetActive(false);
    }
}

void LevelMoments::PlaceHand(RectTransform& target, glm::vec3 world, float travel, float scale)
{
    Camera* camera = Camera::main();
    if (camera == nullptr)
        return;
    const glm::vec2 screenSize = FrameSystems::Of(*engine()).screenSize;
    Transform* t = target.transform();
    // The scale has to be set before Resolve, since the frame is expected to include it:
    // parentScale below is got by dividing it out again. It must not be zero.
    t->SetLocalScale({scale, scale, 1.0f});
    UIFrame frame;
    UIRect local;
    if (!target.Resolve(screenSize, frame, local))
        return;
    const glm::vec2 now(t->localPosition().x, t->localPosition().y);
    // Works back from the resolved frame to the screen point of local position zero, then to the
    // local position that puts the fingertip on the target. With parentScale 2, origin x 120 and
    // local x 10, rest is at 100; a wanted x of 300 gives full.x = 100, and travel 0.5 places the
    // hand at 50.
    const glm::vec2 parentScale = frame.scale / scale;
    const glm::vec2 restOrigin = frame.origin - parentScale * now;
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    const glm::vec2 wanted = glm::vec2(screen.x, screen.y) - frame.scale * FINGERTIP;
    const glm::vec2 full = (wanted - restOrigin) / parentScale;
    t->SetLocalPosition({full.x * travel, full.y * travel, 0.0f});
}

void LevelMoments::UpdateHand(float dt)
{
    // The loop runs on the first level only, while the hint is up: the first tap hides it.
    const LevelController* c = controller.Get();
    if (levelCounter != 0 || hand == nullptr || c == nullptr || !c->tapToFoldObject ||
        !c->tapToFoldObject->activeInHierarchy() || c->level == nullptr)
        return;
    const BaseLevel& level = *c->level;
    const std::vector<int> drawn = level.GetFoldableLineList(level.foldedlines, true);
    if (drawn.empty())
        return;
    // Advances only once all the tests above have passed, so the loop stands still while the
    // prompt is hidden or no line can be folded.
    handClock += dt;
    const HandPose pose = HandPoseAt(handClock);
    PlaceHand(*hand, LineMiddle(level.FoldLines()[static_cast<std::size_t>(drawn.front())]), pose.travel, pose.scale);
}

void LevelMoments::UpdateUnfoldHint(float dt)
{
    const LevelController* c = controller.Get();
    // Counter 1 is the second level. The hint also holds off while a win sequence runs.
    if (levelCounter != 1 || unfoldHint == nullptr || c == nullptr || c->level == nullptr || c->isLevelPlaying)
        return;
    const BaseLevel& level = *c->level;
    const std::size_t folds = level.foldedlines.size();
    if (!unfoldHintShown) {
        // After the level's first fold, once it has landed, while a line is left to fold.
        if (folds > 0 && !level.isPlaying && folds < level.FoldLines().size()) {
            unfoldHintShown = true;
            unfoldHintClock = 0.0f;
            unfoldHint->SetActive(true);
        }
        // Kept current while waiting, so that the first comparison after the hint appears starts
        // from the real number of folds.
        foldsSeen = folds;
        return;
    }
    if (!unfoldHint->activeSelf())
        return;
    unfoldHintClock += dt;
    // A falling count means the player has unfolded something, which is what the hint teaches.
    // Going from 1 fold to 2 keeps it up and raises foldsSeen, so a later drop to 1 still ends it.
    if (folds < foldsSeen || folds == 0 || unfoldHintClock >= UNFOLD_HINT_SECONDS) {
        unfoldHint->SetActive(false);
        return;
    }
    foldsSeen = folds;
    // The times passed to HandPoseAt cover only its press, 1.25 to 1.65 s, stretched over one
    // second: a clock of 0.5 gives 1.45 and scale 0.82.
    if (unfoldHand && !level.foldedlines.empty()) {
        // It presses where the latest fold's line lies, without travelling there.
        const HandPose pose = HandPoseAt(1.25f + std::fmod(unfoldHintClock, 1.0f) * 0.4f);
        PlaceHand(*unfoldHand, LineMiddle(level.FoldLines()[static_cast<std::size_t>(level.foldedlines.back())]), 1.0f,
                  pose.scale);
    }
}

void LevelMoments::UpdateShake(float dt)
{
    if (!shaking)
        return;
    shakeClock += dt;
    if (shakeClock >= SHAKE_SECONDS) {
        StopShake();
        return;
    }
    // The offset is added to the stored base and not to the current position, so frames do not
    // pile up on each other.
    const glm::vec3 offset(ShakeOffset(shakeClock), 0.0f, 0.0f);
    if (shakenView)
        shakenView->SetPosition(viewBase + offset);
    if (table)
        table->SetPosition(tableBase + offset);
}

// Does nothing when no shake runs, so callers need not check; without that test, stale base
// positions would be written to the camera and the table. Any other move made to them during a
// shake is lost here.
void LevelMoments::StopShake()
{
    if (!shaking)
        return;
    shaking = false;
    if (shakenView)
        shakenView->SetPosition(viewBase);
    if (table)
        table->SetPosition(tableBase);
    shakenView = nullptr;
}

void LevelMoments::UpdateEndOfContent(float dt)
{
    // A negative clock means no message is running; it is set to -1 below when the time is up.
    if (endOfContentClock < 0.0f || endOfContent == nullptr)
        return;
    endOfContentClock += dt;
    const float left = END_OF_CONTENT_SECONDS - endOfContentClock;
    if (left <= 0.0f) {
        endOfContent->SetActive(false);
        endOfContentClock = -1.0f;
        return;
    }
    // Full alpha until the last half second, then a linear fade: with 0.25 s left the alpha is
    // 0.5.
    SetAlpha(*endOfContent, std::min(1.0f, left / FADE_SECONDS));
}

void LevelMoments::ReportState(nlohmann::json& out) const
{
    out["shaking"] = shaking;
    out["failHintsShown"] = KeyValueStore::Current().GetInt(FAIL_HINT_COUNT, 0);
}

} // namespace crease
