// The moments around play, in the controller's miniature gameplay scene: the feedback of a failed
// order, the first level's hand, the second level's unfold lesson, the win's title and confetti,
// and the end of the rotation; and that none of it moves the win sequence's counters, logs,
// events or timing.
#include "LevelControllerWorld.h"

#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/RectTransform.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/UIAction.h"
#include "level/LevelMoments.h"
#include "progress/AlbumPanel.h"

#include <algorithm>

namespace crease::test {
namespace {

// What a win leaves behind, to hold two wins against each other.
struct WinRun {
    std::vector<std::string> log;
    std::vector<TelemetryManager::Event> events;
    int framesToNextLevel = 0;
    int currentLevel = 0, winCount = 0;
    std::string level;
};

class LevelMomentsTest : public LevelControllerWorld {
protected:
    LevelMoments* moments = nullptr;
    GameObject* failHint = nullptr;
    GameObject* unfoldHint = nullptr;
    GameObject* winTitle = nullptr;
    GameObject* endOfContent = nullptr;
    Text* endLine = nullptr;
    RectTransform* hand = nullptr;
    Transform* table = nullptr;
    AudioSource* failSource = nullptr;
    std::shared_ptr<AudioBackend> previousBackend;

    void SetUp() override
    {
        LevelControllerWorld::SetUp();
        previousBackend = AudioBackend::SetCurrent(std::make_shared<SilentAudioBackend>());
        RegisterAudioTypes();
        std::filesystem::create_directories(root / "Sounds");
        std::filesystem::copy_file(CREASE_SOURCE_DIR "/assets/Sounds/Fail.ogg", root / "Sounds/Fail.ogg");
        DataManager::cachedInstance->soundDict[SoundType::Fail] = "Sounds/Fail";
        PlayerPrefsManager::sound(1);
    }
    void TearDown() override
    {
        LevelControllerWorld::TearDown();
        AudioBackend::SetCurrent(previousBackend);
    }

    // The controller with the moments' objects: a canvas holding the hint with its hand and the
    // moments' texts, the table, and the moments' own sound source.
    void StartWithMoments()
    {
        GameObject* canvas = engine.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        auto ui = [&](const char* name, Transform* parent) {
            GameObject* object = engine.CreateGameObject(name, parent);
            object->AddComponent<RectTransform>();
            return object;
        };
        failHint = ui("Try Another Order", canvas->transform());
        failHint->AddComponent<Text>()->text = "Try another order";
        unfoldHint = ui("Unfold Hint", canvas->transform());
        winTitle = ui("Level Complete", canvas->transform());
        endOfContent = ui("Every Picture Folded", canvas->transform());
        endLine = ui("Line", endOfContent->transform())->AddComponent<Text>();
        table = engine.CreateGameObject("Background")->transform();
        table->SetPosition({0.0f, 0.0f, 2.0f});
        GameObject* object = engine.CreateGameObject("Moments");
        failSource = object->AddComponent<AudioSource>();
        moments = object->AddComponent<LevelMoments>();
        moments->failHint = failHint;
        moments->unfoldHint = unfoldHint;
        moments->winTitle = winTitle;
        moments->endOfContent = endOfContent;
        moments->endOfContentLine = endLine;
        moments->table = table;
        moments->failSource = failSource;
        StartController();
        // The hint's hand, laid out as in the game: at the top middle of the hint.
        hint->AddComponent<RectTransform>();
        hint->transform()->SetParent(canvas->transform(), false);
        hand = ui("Hand", hint->transform())->GetComponent<RectTransform>();
        hand->anchorMin = hand->anchorMax = hand->pivot = {0.5f, 1.0f};
        hand->sizeDelta = {180.0f, 180.0f};
        moments->hand = hand;
        moments->controller = controller;
        controller->moments = moments;
        // Made again now that the moments are wired, as the scene has them from the start.
        controller->ResetLevel();
        Frame();
    }

    // The fixture's second line needs the first folded before it: folding it first and then
    // the first is a failed order.
    void NeedFirstLineFirst() { Level()->_meshFolder->foldLines[1].conditionWinLineList = {0}; }
    void FoldInTheWrongOrder()
    {
        NeedFirstLineFirst();
        TapAt(3.0f, 1.0f);
        Wait(0.4);
        TapAt(1.0f, 1.0f);
        for (int i = 0; i < 40 && !moments->IsShaking(); ++i)
            Frame();
    }
    void WinLevel()
    {
        TapAt(1.0f, 1.0f);
        Wait(0.4);
        TapAt(3.0f, 1.0f);
        for (int i = 0; i < 60 && !controller->isLevelPlaying; ++i)
            Frame();
        ASSERT_TRUE(controller->isLevelPlaying);
    }
    Transform* View() const { return Camera::main()->transform(); }
    // Two frames into the next level, what the win has left.
    void Record(WinRun& run, const LogCapture& log)
    {
        Frames(2);
        run.log = log.Texts();
        run.events = analytics->events;
        run.currentLevel = PlayerPrefsManager::currentLevel();
        run.winCount = PlayerPrefsManager::winCount();
        run.level = LevelName();
    }
};

TEST_F(LevelMomentsTest, AFailedOrderShakesTheSheetSoundsAndSaysToTryAnotherOrderTheFirstThreeTimes)
{
    StartWithMoments();
    const glm::vec3 view = View()->position();
    LogCapture log;
    FoldInTheWrongOrder();
    ASSERT_TRUE(moments->IsShaking());
    EXPECT_EQ(log.Count(LogId::Win), 0u);
    EXPECT_EQ(log.Count(LogId::Fail), 1u);
    EXPECT_EQ(failSource->clip, engine.resources().Load<AudioClip>("Sounds/Fail"));
    EXPECT_TRUE(failHint->activeSelf());
    EXPECT_EQ(store->GetInt(LevelMoments::FAIL_HINT_COUNT, -1), 1);

    // The view and the table move together: only the sheet shakes on screen, and the table
    // never moves relative to the view.
    float widest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Frame();
        const glm::vec3 offset = View()->position() - view;
        widest = std::max(widest, std::abs(offset.x));
        EXPECT_FLOAT_EQ(table->position().x - View()->position().x, -view.x);
        EXPECT_FLOAT_EQ(offset.y, 0.0f);
    }
    EXPECT_GT(widest, 0.03f);
    Wait(0.2);
    EXPECT_FALSE(moments->IsShaking());
    EXPECT_EQ(View()->position(), view);
    EXPECT_EQ(table->position(), glm::vec3(0.0f, 0.0f, 2.0f));
    // The reset has played out as before: no line is left folded.
    EXPECT_TRUE(Level()->foldedlines.empty());
    Wait(LevelMoments::FAIL_HINT_SECONDS);
    EXPECT_FALSE(failHint->activeSelf());

    // The second and third fail say it too; from the fourth on the sheet only shakes.
    for (int fail = 2; fail <= 4; ++fail) {
        FoldInTheWrongOrder();
        EXPECT_TRUE(moments->IsShaking()) << fail;
        EXPECT_EQ(failHint->activeSelf(), fail <= LevelMoments::FAIL_HINT_TIMES) << fail;
        EXPECT_EQ(store->GetInt(LevelMoments::FAIL_HINT_COUNT, -1), std::min(fail, LevelMoments::FAIL_HINT_TIMES));
        Wait(LevelMoments::FAIL_HINT_SECONDS + 0.5);
    }
}

TEST_F(LevelMomentsTest, TheFailSoundFollowsTheSoundSwitch)
{
    StartWithMoments();
    PlayerPrefsManager::sound(0);
    FoldInTheWrongOrder();
    EXPECT_TRUE(moments->IsShaking());
    EXPECT_EQ(failSource->clip, nullptr);
}

// A configuration without the fail clip is named as for every other sound; the sheet still shakes.
TEST_F(LevelMomentsTest, AFailWithoutAConfiguredClipWarnsAsEveryOtherSoundDoes)
{
    StartWithMoments();
    DataManager::Instance()->soundDict.erase(SoundType::Fail);
    LogCapture log;
    FoldInTheWrongOrder();
    EXPECT_TRUE(moments->IsShaking());
    EXPECT_EQ(failSource->clip, nullptr);
    const std::vector<std::string> lines = log.Texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LevelMoments: the configuration has no clip for sound 5"), 1);
}

TEST(LevelMomentsHand, GoesToTheLinePressesAndComesBackInALoop)
{
    struct Case {
        float seconds;
        float travel;
        bool pressing;
    };
    for (const Case& c : {Case{0.0f, 0.0f, false}, Case{0.4f, 0.0f, false}, Case{0.85f, 0.5f, false},
                          Case{1.45f, 1.0f, true}, Case{1.9f, 1.0f, false}, Case{2.6f, 0.0f, false},
                          Case{2.6f + 1.45f, 1.0f, true}, Case{26.0f + 1.45f, 1.0f, true}}) {
        const LevelMoments::HandPose pose = LevelMoments::HandPoseAt(c.seconds);
        EXPECT_NEAR(pose.travel, c.travel, 1e-4) << c.seconds;
        EXPECT_EQ(pose.scale < 0.95f, c.pressing) << c.seconds;
    }
}

TEST_F(LevelMomentsTest, OnTheFirstLevelTheHandTapsTheLineUntilThePlayerDoes)
{
    StartWithMoments();
    const Camera* camera = Camera::main();
    const glm::vec3 middle = camera->WorldToScreenPoint({1.0f, 1.0f, 0.0f}); // line 0 runs x = 1, y -1 to 3
    auto fingertip = [&] {
        const UIRect rect = *hand->ScreenRect();
        const glm::vec2 size = rect.size();
        // 14 left of the top middle and 22 below it, in the hand's own units (180 to its width).
        return glm::vec2(rect.center().x - 14.0f * size.x / 180.0f, rect.max.y - 22.0f * size.y / 180.0f);
    };
    const glm::vec2 rest = fingertip();
    Wait(1.45);
    const glm::vec2 pressed = fingertip();
    EXPECT_NEAR(pressed.x, middle.x, 1.0f);
    EXPECT_NEAR(pressed.y, middle.y, 1.0f);
    EXPECT_LT(hand->transform()->localScale().x, 0.95f);
    Wait(1.15);
    EXPECT_NEAR(glm::distance(fingertip(), rest), 0.0f, 1.0f);

    // The first tap hides the hint; the hand stays where it was.
    Wait(1.0);
    TapAt(1.0f, 1.0f);
    const glm::vec3 left = hand->transform()->localPosition();
    Wait(1.0);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(hand->transform()->localPosition(), left);
}

TEST_F(LevelMomentsTest, LaterLevelsLeaveTheHandAtRest)
{
    PlayerPrefsManager::currentLevel(2);
    StartWithMoments();
    ASSERT_TRUE(hint->activeSelf());
    Wait(1.45);
    EXPECT_EQ(hand->transform()->localPosition(), glm::vec3(0.0f));
}

TEST_F(LevelMomentsTest, TheSecondLevelTeachesThatAFoldedLineUnfolds)
{
    PlayerPrefsManager::currentLevel(1);
    StartWithMoments();
    NeedFirstLineFirst();
    EXPECT_FALSE(unfoldHint->activeSelf());
    TapAt(1.0f, 1.0f);
    Frame();
    EXPECT_FALSE(unfoldHint->activeSelf()) << "shown once the fold has landed";
    Wait(0.4);
    EXPECT_TRUE(unfoldHint->activeSelf());
    // Gone as soon as the player unfolds.
    TapAt(1.0f, 1.0f);
    Wait(0.3);
    EXPECT_TRUE(Level()->foldedlines.empty());
    EXPECT_FALSE(unfoldHint->activeSelf());
    // And only once a level: folding again does not bring it back.
    TapAt(1.0f, 1.0f);
    Wait(0.4);
    EXPECT_FALSE(unfoldHint->activeSelf());
}

TEST_F(LevelMomentsTest, TheUnfoldLessonGoesByItselfAndOnlyOnTheSecondLevel)
{
    for (int counter : {1, 2}) {
        PlayerPrefsManager::currentLevel(counter);
        if (moments == nullptr)
            StartWithMoments();
        else
            controller->ResetLevel();
        Frame();
        NeedFirstLineFirst();
        TapAt(1.0f, 1.0f);
        Wait(0.4);
        EXPECT_EQ(unfoldHint->activeSelf(), counter == 1) << counter;
        Wait(LevelMoments::UNFOLD_HINT_SECONDS);
        EXPECT_FALSE(unfoldHint->activeSelf()) << counter;
        EXPECT_EQ(Level()->foldedlines.size(), 1u);
    }
}

// The same win of level 1 with the moments unwired and wired: the same log lines, analytics,
// saved counters and frames to the next level.
TEST_F(LevelMomentsTest, TheWinSequenceKeepsItsCountersLogsEventsAndTiming)
{
    auto play = [&] {
        WinRun run;
        LogCapture log;
        TapAt(1.0f, 1.0f);
        Wait(0.4);
        TapAt(3.0f, 1.0f);
        while (!controller->isLevelPlaying && run.framesToNextLevel++ < 60)
            Frame();
        run.framesToNextLevel = 0;
        for (; run.framesToNextLevel < 600 && controller->isLevelPlaying; ++run.framesToNextLevel)
            Frame();
        Record(run, log);
        return run;
    };
    StartWithMoments();
    controller->moments = nullptr;
    moments->controller = nullptr;
    const WinRun without = play();

    analytics->events.clear();
    PlayerPrefsManager::currentLevel(0);
    PlayerPrefsManager::winCount(0);
    controller->moments = moments;
    moments->controller = controller;
    controller->ResetLevel();
    Frame();
    const WinRun with = play();

    EXPECT_EQ(without.framesToNextLevel, 120);
    EXPECT_EQ(with.framesToNextLevel, without.framesToNextLevel);
    EXPECT_EQ(with.currentLevel, 1);
    EXPECT_EQ(with.winCount, 1);
    EXPECT_EQ(with.events, without.events);
    EXPECT_EQ(with.log, without.log);
}

TEST_F(LevelMomentsTest, AWinShowsItsTitleAndLeavesNoConfettiOverTheNextLevel)
{
    StartWithMoments();
    // Confetti that outlives the 2 s celebration, as the game's does.
    confetti->bursts = {{0.0f, 40}};
    confetti->startLifetime = 3.0f;
    WinLevel();
    EXPECT_TRUE(winTitle->activeSelf());
    EXPECT_FALSE(endOfContent->activeSelf());
    Wait(0.5);
    EXPECT_GT(confetti->particleCount(), 0);
    // The confetti takes the back-paper colour among its own.
    const glm::vec4 back = Level()->paperBackCreator->color;
    EXPECT_NE(std::find(confetti->startColors.begin(), confetti->startColors.end(), back), confetti->startColors.end());
    Wait(1.6);
    ASSERT_EQ(LevelName(), "Level2");
    EXPECT_EQ(confetti->particleCount(), 0);
    EXPECT_FALSE(confetti->isPlaying());
    EXPECT_FALSE(winTitle->activeSelf());
}

TEST(LevelMomentsRotation, TheLastTemplateOfTheRotationIsItsEnd)
{
    struct Case {
        int won, publicLevel;
        bool last;
    };
    for (const Case& c : {Case{29, 30, true}, Case{28, 30, false}, Case{59, 30, true}, Case{30, 30, false},
                          Case{0, 1, true}, Case{5, 0, false}, Case{-1, 30, false}})
        EXPECT_EQ(LevelMoments::IsLastOfRotation(c.won, c.publicLevel), c.last) << c.won << " of " << c.publicLevel;
}

TEST_F(LevelMomentsTest, AfterTheLastLevelEveryPictureIsFoldedAndTheRotationGoesOn)
{
    PlayerPrefsManager::currentLevel(TEMPLATES - 1);
    StartWithMoments();
    ASSERT_EQ(LevelName(), "Level3");
    WinLevel();
    EXPECT_TRUE(endOfContent->activeSelf());
    EXPECT_FALSE(winTitle->activeSelf());
    EXPECT_EQ(endLine->text, "All 3 pictures are done.\nThey come round again from the first.");
    Wait(2.1);
    // The hand-over at its usual time, to the first template, the counters going on.
    EXPECT_EQ(LevelName(), "Level1");
    EXPECT_EQ(levelText->text, "LEVEL 4");
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), TEMPLATES);
    EXPECT_EQ(PlayerPrefsManager::winCount(), 1);
    EXPECT_FALSE(controller->isLevelPlaying);
    // It stays a little over the new level, fading, then goes.
    EXPECT_TRUE(endOfContent->activeSelf());
    Wait(LevelMoments::END_OF_CONTENT_SECONDS - 2.1);
    EXPECT_FALSE(endOfContent->activeSelf());
}

// The end of the rotation points to the album; opening it from there leaves the win as it was.
TEST_F(LevelMomentsTest, TheEndOfTheRotationOpensTheAlbumAndTheWinStaysAsItWas)
{
    StartWithMoments();
    GameObject* albumObject = engine.CreateGameObject("Album Panel");
    AlbumPanel* album = albumObject->AddComponent<AlbumPanel>();
    albumObject->SetActive(false);
    GameObject* open = engine.CreateGameObject("Open Album", endOfContent->transform());
    Button* button = open->AddComponent<Button>();
    button->onClick = {UIAction{Handle<Component>(album), "Show"}};

    auto play = [&](bool press) {
        WinRun run;
        analytics->events.clear();
        PlayerPrefsManager::currentLevel(TEMPLATES - 1);
        PlayerPrefsManager::winCount(4);
        controller->ResetLevel();
        Frame();
        LogCapture log;
        WinLevel();
        EXPECT_TRUE(endOfContent->activeSelf());
        for (; run.framesToNextLevel < 600 && controller->isLevelPlaying; ++run.framesToNextLevel) {
            if (press && run.framesToNextLevel == 30) {
                EXPECT_TRUE(button->Press());
            }
            Frame();
        }
        Record(run, log);
        return run;
    };
    const WinRun plain = play(false);
    EXPECT_FALSE(albumObject->activeSelf());
    Wait(LevelMoments::END_OF_CONTENT_SECONDS);
    const WinRun opened = play(true);
    EXPECT_TRUE(albumObject->activeSelf());

    EXPECT_EQ(opened.framesToNextLevel, plain.framesToNextLevel);
    EXPECT_EQ(opened.currentLevel, TEMPLATES);
    EXPECT_EQ(opened.winCount, 5);
    EXPECT_EQ(plain.currentLevel, opened.currentLevel);
    EXPECT_EQ(plain.winCount, opened.winCount);
    EXPECT_EQ(opened.level, "Level1");
    EXPECT_EQ(opened.events, plain.events);
    EXPECT_EQ(opened.log, plain.log);
    EXPECT_FALSE(plain.events.empty());
}

} // namespace
} // namespace crease::test
