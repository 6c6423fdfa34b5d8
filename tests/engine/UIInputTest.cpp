/*
 * Drives pointers and named presses through a small screen and checks which object receives them
 * and which callbacks run. The fixture's listeners record what they hear in counters and lists,
 * and the tests read those after each tap. Taps go straight into the engine's input and are
 * handled without an engine update; only the fade tests advance frames. Sibling order decides what
 * lies on top, so the panel, created last in the setup, covers the other controls once it is
 * active.
 */
#include "UITestKit.h"

#include "core/Log.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/PlayArea.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/UIHitTest.h"
#include "engine/UIPress.h"
#include "engine/UITweens.h"

#include <gtest/gtest.h>

namespace crease {
namespace {

using namespace crease::test;

// A gameplay screen in small: a play area under everything, a label over it, a restart button,
// a music switch, and a panel (a fading group over a full-screen backdrop) holding a close
// button. On the reference screen the canvas is the screen, so points are canvas units.
class UIInputTest : public ::testing::Test {
protected:
    // Builds the screen from bottom to top: the play area comes first and the panel last, so the
    // panel covers the rest when it is shown. Reordering these calls changes what the hit tests
    // find.
    void SetUp() override
    {
        GameObject* canvas = MakeCanvas(engine);
        engine.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
        play = MakeElement(engine, canvas, "PlayArea", Stretch())->AddComponent<PlayArea>();
        play->AddListener([this](const PointerEventData& d) { taps.push_back(d.position); });
        MakeElement(engine, canvas, "Level", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {400, 80}})
            ->AddComponent<Text>()
            ->text = "LEVEL 1";
        restartObject = MakeElement(engine, canvas, "Restart", {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {120, 120}});
        restartObject->AddComponent<Image>();
        restart = restartObject->AddComponent<Button>();
        restart->AddListener([this] { ++restarts; });
        GameObject* music = MakeElement(engine, canvas, "Music", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {200, 60}});
        music->AddComponent<Image>();
        musicSwitch = music->AddComponent<Slider>();
        // Whole numbers on the default range from 0 to 1 leave two values, which is what makes
        // this slider a switch.
        musicSwitch->wholeNumbers = true;
        musicSwitch->AddListener([this](float v) { musicValues.push_back(v); });

        panelObject = MakeElement(engine, canvas, "Panel", Stretch());
        panel = panelObject->AddComponent<CanvasGroup>();
        panelObject->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
        GameObject* close = MakeElement(engine, panelObject, "Close", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
        close->AddComponent<Image>();
        closeButton = close->AddComponent<Button>();
        closeButton->AddListener([this] { ++closes; });
        GameObject* label = MakeElement(engine, close, "CloseLabel", Stretch());
        label->AddComponent<Text>()->text = "CLOSE";
        // The panel starts closed, so a test that doesn't open it reaches the controls beneath.
        panelObject->SetActive(false);
    }

    // Sends a full press and release of pointer 0, released where it was pressed unless a second
    // point is given. The listeners have run by the time it returns, so callers can check their
    // counters at once.
    void Tap(glm::vec2 down, std::optional<glm::vec2> up = std::nullopt)
    {
        Input& input = FrameSystems::Of(engine).input;
        input.PointerDown({0, down});
        input.PointerUp({0, up.value_or(down)});
        input.EndFrame();
    }

    // Puts a hit into one string, so a table row can state both the object struck and the one that
    // handles it. "(swallowed)" means that something was hit but nothing handles the press, as on
    // the panel's backdrop.
    std::string HitName(glm::vec2 p)
    {
        const UIHit hit = HitTest(engine, p);
        if (!hit) return "nothing";
        return hit.object->name + (hit.handlerObject ? " -> " + hit.handlerObject->name : " (swallowed)");
    }

    Engine engine;
    PlayArea* play = nullptr;
    GameObject* restartObject = nullptr;
    Button* restart = nullptr;
    Slider* musicSwitch = nullptr;
    GameObject* panelObject = nullptr;
    CanvasGroup* panel = nullptr;
    Button* closeButton = nullptr;
    std::vector<glm::vec2> taps;
    std::vector<float> musicValues;
    int restarts = 0;
    int closes = 0;
};

// These points follow from the layouts in SetUp and move with them. The close button is 200 x 100
// about (540, 960), so it spans x 440 to 640 and y 910 to 1010. ON_CLOSE_EDGE is half a unit
// inside its upper-right corner, while x = 640 lies on the right edge and already counts as
// outside.
const glm::vec2 EMPTY{540, 600};
const glm::vec2 ON_LABEL{540, 1780};
const glm::vec2 ON_RESTART{80, 1840};
const glm::vec2 ON_CLOSE{540, 960};
const glm::vec2 ON_CLOSE_EDGE{639.5f, 1009.5f};
const glm::vec2 JUST_OUTSIDE_CLOSE{640, 960};

TEST_F(UIInputTest, TheTopmostTargetTakesThePointerAndAVisiblePanelBlocksWhatIsUnderIt)
{
    enum class PanelState { Closed, Open, FadedOut, PassThrough, NotInteractable };
    struct Case {
        PanelState panel;
        glm::vec2 point;
        const char* hit;
    } cases[] = {
        {PanelState::Closed, EMPTY, "PlayArea -> PlayArea"},
        {PanelState::Closed, ON_LABEL, "PlayArea -> PlayArea"}, // texts catch no pointers
        {PanelState::Closed, ON_RESTART, "Restart -> Restart"},
        {PanelState::Closed, ON_CLOSE, "PlayArea -> PlayArea"},
        {PanelState::Open, EMPTY, "Panel (swallowed)"},
        {PanelState::Open, ON_RESTART, "Panel (swallowed)"},
        {PanelState::Open, ON_CLOSE, "Close -> Close"},
        {PanelState::Open, ON_CLOSE_EDGE, "Close -> Close"},
        {PanelState::Open, JUST_OUTSIDE_CLOSE, "Panel (swallowed)"},
        {PanelState::FadedOut, EMPTY, "PlayArea -> PlayArea"},
        {PanelState::FadedOut, ON_CLOSE, "PlayArea -> PlayArea"},
        {PanelState::PassThrough, ON_RESTART, "Restart -> Restart"},
        {PanelState::NotInteractable, ON_CLOSE, "Close -> Close"},
    };
    for (const Case& c : cases) {
        // Each row sets every panel property afresh, so no state leaks in from the row before.
        panelObject->SetActive(c.panel != PanelState::Closed);
        panel->SetAlpha(c.panel == PanelState::FadedOut ? 0.0f : 1.0f);
        panel->blocksRaycasts = c.panel != PanelState::PassThrough;
        // Letting pointers through takes both switches here: the group stops blocking and the
        // backdrop stops being a target itself.
        panelObject->GetComponent<Image>()->raycastTarget = c.panel != PanelState::PassThrough;
        panel->interactable = c.panel != PanelState::NotInteractable;
        EXPECT_EQ(HitName(c.point), c.hit) << "panel state " << static_cast<int>(c.panel) << " at " << c.point.x << ", "
                                           << c.point.y;
    }
    // Not interactable: the close button is hit and swallows the press, which does nothing.
    Tap(ON_CLOSE);
    // The loop leaves the panel as its last row set it, open and not interactable, and this check
    // rests on that. A row added after it would change what the tap meets.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(taps.empty());
}

TEST_F(UIInputTest, APlayAreaForwardsThePointerThatRaisedTheEvent)
{
    Tap(EMPTY);
    Input& input = FrameSystems::Of(engine).input;
    input.PointerDown({0, {100, 100}}); // a finger held down elsewhere
    input.PointerDown({3, ON_LABEL});
    // The play area hears a press without waiting for the release: one full tap and two fingers
    // still down make three entries. Pointer 0 is held at (100, 100), yet the last entry must be
    // the position of pointer 3.
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps[0], EMPTY);
    EXPECT_EQ(taps[2], ON_LABEL);
    Tap(ON_RESTART);
    EXPECT_EQ(taps.size(), 3u);
}

TEST_F(UIInputTest, AButtonIsPressedByAReleaseInsideItAfterAPressOnIt)
{
    struct Case {
        const char* what;
        glm::vec2 down, up;
        bool interactable;
        int presses;
    } cases[] = {
        {"press and release inside", ON_RESTART, ON_RESTART + glm::vec2(30, -30), true, 1},
        {"released outside", ON_RESTART, EMPTY, true, 0},
        {"pressed outside, released inside", EMPTY, ON_RESTART, true, 0},
        {"not interactable", ON_RESTART, ON_RESTART, false, 0},
    };
    for (const Case& c : cases) {
        restarts = 0;
        restart->interactable = c.interactable;
        Tap(c.down, c.up);
        EXPECT_EQ(restarts, c.presses) << c.what;
    }
}

TEST_F(UIInputTest, ACallbackWhoseOwnerIsDestroyedIsDropped)
{
    GameObject* receiver = engine.CreateGameObject("Receiver");
    int calls = 0;
    // The second argument ties the callback to the receiver's lifetime. The fixture's own listener
    // has no such owner, so it still counts the second tap: restarts reaches 2 while calls stays
    // at 1.
    restart->AddListener([&calls] { ++calls; }, receiver->transform());
    Tap(ON_RESTART);
    DestroyImmediate(receiver);
    Tap(ON_RESTART);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(restarts, 2);
}

TEST_F(UIInputTest, ASliderUsedAsASwitchSetsFromThePointerAndTellsOnlyOfChanges)
{
    EXPECT_TRUE(musicSwitch->IsSwitch());
    // The switch spans x 440 to 640, so x = 600 is 0.8 of the way across and sets 1, 620 is 0.9
    // and changes nothing, and 460 is 0.1 and sets 0.
    Tap({600, 130}); // right half: on
    Tap({620, 120}); // still on: no news
    Tap({460, 130}); // left half: off
    EXPECT_EQ(musicValues, (std::vector<float>{1, 0}));

    musicSwitch->SetValueWithoutNotify(1);
    musicSwitch->SetValue(7); // clamped to the top, which it already holds
    EXPECT_EQ(musicSwitch->value(), 1.0f);
    EXPECT_EQ(musicValues.size(), 2u);

    // A range authored upside down clamps without undefined behaviour; the value stays in it.
    musicSwitch->SetMinValue(5);
    EXPECT_EQ(musicSwitch->value(), 5.0f);
    EXPECT_EQ(musicValues.back(), 5.0f);
}

TEST_F(UIInputTest, PressByNameActsAsAPlayerWouldOrSaysWhyNot)
{
    // Placed at y 300 to 360, clear of the music switch at 100 to 160. Without whole numbers it is
    // a plain slider, so a press by name needs a value after the name.
    GameObject* volume = MakeElement(engine, engine.Find("Canvas"), "Volume", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 300}, {400, 60}});
    volume->AddComponent<Image>();
    Slider* volumeSlider = volume->AddComponent<Slider>();
    struct Case {
        bool panelOpen;
        const char* name;
        UIPressResult result;
        const char* why;
    } cases[] = {
        {false, "Nothing", UIPressResult::NoSuchObject, ""},
        {false, "Level", UIPressResult::Refused, "\"Level\" has no button or slider to press"},
        {false, "Close", UIPressResult::Refused, "\"Close\" is not active"},
        {false, "Restart", UIPressResult::Pressed, ""},
        {false, "Music", UIPressResult::Pressed, ""},
        {false, "Volume", UIPressResult::Refused,
         "\"Volume\" is a slider from 0.000000 to 1.000000, not a switch: give the value to set (press NAME VALUE)"},
        {false, "Volume 0.25", UIPressResult::Pressed, ""},
        {false, "Restart 0.25", UIPressResult::Refused, "\"Restart\" has no slider to set"},
        {true, "Restart", UIPressResult::Refused, "\"Restart\" is covered by \"Panel\""},
        {true, "Close", UIPressResult::Pressed, ""},
    };
    for (const Case& c : cases) {
        panelObject->SetActive(c.panelOpen);
        // A new string for each row, so that an empty reason is really checked and not left over
        // from an earlier refusal.
        std::string why;
        EXPECT_EQ(PressByName(engine, c.name, why), c.result) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    // The rows share one screen, so these are totals: of the three rows that name the restart
    // button one goes through, and the single press on the music switch turns it from 0 to 1.
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(musicValues, (std::vector<float>{1}));
    EXPECT_EQ(volumeSlider->value(), 0.25f);

    restart->interactable = false;
    // With the panel closed nothing covers the button, so the refusal can only come from the
    // button itself.
    panelObject->SetActive(false);
    std::string why;
    EXPECT_EQ(PressByName(engine, "Restart", why), UIPressResult::Refused);
    EXPECT_EQ(why, "\"Restart\" is not interactable");
}

// The panel closes with a fade: it keeps blocking until its alpha reaches 0, then the play
// area hears taps again.
TEST_F(UIInputTest, APanelFadingOutBlocksUntilItsAlphaReachesZero)
{
    panelObject->SetActive(true);
    bool faded = false;
    Fade(panel, 0.0f, 0.3f).OnComplete([&faded] { faded = true; });
    // At 60 frames a second 0.3 s is 18 frames. Frame 17 is the last one before the end, when the
    // panel is almost gone but must still swallow the tap.
    for (int frame = 1; frame <= 18; ++frame) {
        engine.Update(1.0f / 60.0f);
        if (frame == 17) {
            EXPECT_GT(panel->alpha(), 0.0f);
            Tap(EMPTY);
            EXPECT_TRUE(taps.empty());
        }
    }
    EXPECT_TRUE(faded);
    EXPECT_EQ(panel->alpha(), 0.0f);
    Tap(EMPTY);
    EXPECT_EQ(taps.size(), 1u);
}

// An image's colour fades like a group; destroyed mid-fade, the fade dies without its completion.
TEST_F(UIInputTest, AnImageFadeStopsSilentlyWhenTheImageIsDestroyed)
{
    Image* icon = restartObject->GetComponent<Image>();
    bool done = false;
    Fade(icon, 0.0f, 0.3f).OnComplete([&done] { done = true; });
    for (int frame = 0; frame < 9; ++frame) engine.Update(1.0f / 60.0f);
    EXPECT_GT(icon->color.a, 0.0f);
    EXPECT_LT(icon->color.a, 1.0f);
    DestroyImmediate(restartObject);
    // 9 + 12 = 21 frames exceed the fade's 18, so a completion that survived the image would have
    // shown by now.
    for (int frame = 0; frame < 12; ++frame) engine.Update(1.0f / 60.0f);
    EXPECT_FALSE(done);
    EXPECT_EQ(FrameSystems::Of(engine).tweens.ActiveCount(), 0u);
}

TEST_F(UIInputTest, ASecondEventSystemStaysIdle)
{
    // The capture must exist before the second event system is added, since the warning is logged
    // while that happens. The fixture's setup already made the first one.
    LogCapture log;
    EventSystem* second = engine.CreateGameObject("Other")->AddComponent<EventSystem>();
    EXPECT_FALSE(second->inCharge());
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{"EventSystem: \"Other\" stays idle, \"EventSystem\" already routes the pointers"}));
    Tap(ON_RESTART);
    // One tap counts once, so the idle system doesn't route the same press a second time.
    EXPECT_EQ(restarts, 1);
}

} // namespace
} // namespace crease
