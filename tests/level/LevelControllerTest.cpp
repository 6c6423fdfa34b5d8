#include "LevelControllerWorld.h"

#include <limits>

namespace crease::test {
namespace {

TEST(LevelControllerTemplate, CounterWrapsAtTheTemplatesInRotation)
{
    struct Case {
        int counter, publicLevel, index;
    } cases[] = {
        {0, 20, 0}, {3, 20, 3}, {45, 20, 5}, {50, 50, 0}, {51, 50, 1}, {7, 0, 7}, {-1, 5, 0}, {-1, 0, 0},
        // a damaged configuration's count wraps at nothing; INT_MIN % -1 would trap
        {7, -3, 7}, {std::numeric_limits<int>::min(), -1, 0}, {std::numeric_limits<int>::max(), -1, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelController::TemplateIndex(c.counter, c.publicLevel), c.index)
            << "counter " << c.counter << ", publicLevel " << c.publicLevel;
}

using LevelControllerTest = LevelControllerWorld;

TEST_F(LevelControllerTest, HintTextAndTemplateFollowTheSavedCounter)
{
    struct Case {
        int counter;
        bool hint;
        const char* text;
        const char* level;
    } cases[] = {
        {0, true, "LEVEL 1", "Level1"},
        {2, true, "LEVEL 3", "Level3"},
        {3, false, "LEVEL 4", "Level1"}, // three templates: the fourth level plays the first again
        {7, false, "LEVEL 8", "Level2"},
    };
    StartController();
    for (const Case& c : cases) {
        PlayerPrefsManager::currentLevel(c.counter);
        controller->ResetLevel();
        Frame();
        EXPECT_EQ(hint->activeSelf(), c.hint) << c.counter;
        EXPECT_EQ(levelText->text, c.text);
        EXPECT_EQ(LevelName(), c.level);
        ASSERT_NE(Level(), nullptr);
        EXPECT_EQ(Level()->transform()->parent(), controller->transLevel.Get());
    }
}

TEST_F(LevelControllerTest, ATapFoldsTheNearestLineAndHidesTheHintForTheRestOfTheLevel)
{
    StartController();
    ASSERT_EQ(LevelName(), "Level1");
    EXPECT_TRUE(hint->activeSelf());

    TapAt(1.0f, 1.2f);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(Level()->foldedlines, std::vector<int>{0});
    Wait(0.4);
    TapAt(3.0f, 1.2f);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(Level()->foldedlines, (std::vector<int>{0, 1}));
    Wait(0.4);

    // The level after this win is below the fourth: the hint is back with it.
    ASSERT_TRUE(controller->isLevelPlaying);
    Wait(2.1);
    Frame();
    EXPECT_TRUE(hint->activeSelf());
}

// Phones report every finger as its own pointer: with one finger resting on the sheet beside
// line 0, a second finger's tap on line 1 folds line 1 (the first touch would fold line 0).
TEST_F(LevelControllerTest, ASecondFingersTapFoldsTheLineUnderTheSecondFinger)
{
    StartController();
    auto screen = [](float x, float y) {
        const glm::vec3 s = Camera::main()->WorldToScreenPoint({x, y, 0.0f});
        return glm::vec2(s.x, s.y);
    };
    Input& input = frame.input;
    input.PointerDown({0, screen(0.6f, 1.0f)});
    const glm::vec2 second = screen(3.0f, 1.5f);
    input.PointerDown({1, second});
    ASSERT_EQ(input.touchCount(), 2);
    PointerEventData data;
    data.pointerId = 1;
    data.position = second;
    controller->OnPointerDown(data);
    EXPECT_EQ(Level()->foldedlines, std::vector<int>{1});
}

TEST_F(LevelControllerTest, ResetReplaysTheLevelAndSkipMovesOnWithoutAWin)
{
    StartController();
    TapAt(1.0f, 1.0f);
    Wait(0.4);
    BaseLevel* played = Level();
    ASSERT_EQ(played->foldedlines.size(), 1u);

    controller->ResetLevel();
    Frame();
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 0);
    EXPECT_EQ(LevelName(), "Level1");
    EXPECT_NE(Level(), played);
    EXPECT_TRUE(Level()->foldedlines.empty());
    // One level in the scene, and the old one's lines went back to the pool.
    EXPECT_EQ(engine.FindObjectsOfType<BaseLevel>().size(), 1u);

    controller->SkipLevel();
    Frame();
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 1);
    EXPECT_EQ(PlayerPrefsManager::winCount(), 0);
    EXPECT_EQ(LevelName(), "Level2");
    EXPECT_EQ(levelText->text, "LEVEL 2");
    EXPECT_EQ(engine.FindObjectsOfType<BaseLevel>().size(), 1u);
}

} // namespace
} // namespace crease::test
