#include "LevelFixture.h"

#include "engine/Camera.h"

namespace crease::test {
namespace {

// LongLines: a 4 x 2 sheet; line 0 runs up x = 1 from y = -1 to 7 (its middle, (1, 3), lies off
// the sheet); line 1 runs left along y = 0.5 from x = 5 to -1 (middle (2, 0.5)); line 2 along
// y = 1.5 waits for both.
class TapPicking : public LevelPlay {
protected:
    void Fold(int line)
    {
        level->DoActionForLineIndex(line);
        Wait(0.4);
        ASSERT_FALSE(level->isPlaying);
    }
    bool Shown(int line) const
    {
        const auto& dict = level->lineRenderComponent->lineRenderDict;
        auto found = dict.find(line);
        return found != dict.end() && found->second && found->second->gameObject()->activeInHierarchy();
    }
    std::vector<glm::vec3> Ends(int line) const
    {
        return level->lineRenderComponent->lineRenderDict.at(line)->WorldPositions();
    }
};

TEST_F(TapPicking, ATapPicksTheLineDrawnUnderItNotTheOneWhoseMiddleIsNearer)
{
    ASSERT_NE(Load("LongLines"), nullptr);
    struct Case {
        const char* name;
        std::vector<int> folded; // folded before the tap, in this order
        glm::vec2 tap;
        int picked;
    };
    // "was" notes what measuring to each line's middle unit segment picked.
    const Case cases[] = {
        {"on line 0 near its lower end (was 1)", {}, {1.0f, 0.2f}, 0},
        {"beside line 0, far from its middle (was 1)", {}, {0.9f, 1.2f}, 0},
        {"on line 0 near its upper end", {}, {1.05f, 1.9f}, 0},
        {"on line 1 near its end", {}, {3.9f, 0.45f}, 1},
        {"nearer line 1 than line 0", {}, {2.0f, 1.4f}, 1},
        {"where they cross: the nearer middle", {}, {1.0f, 0.5f}, 1},
        {"just past the sheet's top, in line 0's reach", {}, {1.0f, 2.3f}, 0},
        {"on line 0 where it runs off the sheet (was 0)", {}, {1.0f, 3.0f}, -1},
        {"on the crease of line 0 (was 1: a fold instead of the unfold)", {0}, {1.05f, 1.2f}, 0},
        {"where line 1 ends on the crease: the drawn line", {0}, {1.0f, 0.5f}, 1},
        {"where the flap lay before it turned (was 1)", {0}, {0.4f, 1.0f}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (!level->foldedlines.empty()) {
            level->DoActionForLineIndex(level->foldedlines.front());
            Wait(0.5);
        }
        for (int line : c.folded)
            Fold(line);
        EXPECT_EQ(level->GetClosetLine(c.tap), c.picked);
    }
}

TEST_F(TapPicking, ATapOffThePaperFoldsNothing)
{
    ASSERT_NE(Load("LongLines"), nullptr);
    struct Case {
        glm::vec2 tap;
        int picked;
    };
    const Case cases[] = {
        {{4.4f, 1.0f}, 1},   // 0.4 beyond the right edge: within a fingertip
        {{2.0f, 2.45f}, 0},  // 0.45 above the top edge
        {{4.6f, 1.0f}, -1},  // 0.6 beyond the right edge
        {{2.0f, -3.0f}, -1}, // well below, where the first levels' hint is
        {{-3.0f, 1.0f}, -1}, // 3 to the left: once the nearest line within 10 was folded
    };
    for (const Case& c : cases)
        EXPECT_EQ(level->GetClosetLine(c.tap), c.picked) << c.tap.x << ", " << c.tap.y;

    LogCapture log;
    level->DoActionForLineIndex(level->GetClosetLine({-3.0f, 1.0f}));
    Wait(0.4);
    EXPECT_TRUE(level->foldedlines.empty());
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{LogText(LogId::TapLine, -1)}));
}

TEST_F(TapPicking, ALineGatedByTwoIsDrawnOnceBothAreFoldedAndThenATapOnItPicksIt)
{
    ASSERT_NE(Load("LongLines"), nullptr);
    EXPECT_FALSE(Shown(2));
    // Line 0's flap lies across line 2, but line 2 cannot be picked yet: it is not drawn there.
    Fold(0);
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(Shown(1));
    EXPECT_NE(level->GetClosetLine({1.5f, 1.5f}), 2);

    Fold(1);
    ASSERT_TRUE(Shown(2));
    const std::vector<glm::vec3> ends = Ends(2);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(ends[1].x, 4.0f, 1e-4f);
    for (float x : {1.0f, 1.3f, 2.5f, 4.0f})
        EXPECT_EQ(level->GetClosetLine({x, 1.5f}), 2) << x;

    // Unfolding line 1 takes line 2 away again as the unfold starts.
    level->DoActionForLineIndex(1);
    EXPECT_FALSE(Shown(2));
    Wait(0.4);
    EXPECT_FALSE(Shown(2));
}

// The level tried by itself (LevelTapInput) takes the pointer of each press: a finger resting
// off the sheet folds nothing, and a second finger's tap folds the line under the second finger.
TEST_F(TapPicking, ATriedLevelFoldsTheLineUnderTheSecondFinger)
{
    ASSERT_TRUE(engine.LoadScene("PlayTwoLines"));
    Frames(2);
    level = engine.FindObjectOfType<BaseLevel>();
    ASSERT_NE(level, nullptr);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    auto screen = [&](float x, float y) {
        const glm::vec3 s = camera->WorldToScreenPoint({x, y, 0.0f});
        return glm::vec2(s.x, s.y);
    };
    Input& input = frame.input;
    input.PointerDown({0, screen(-2.0f, 1.0f)});
    Wait(0.4);
    EXPECT_TRUE(level->foldedlines.empty());
    input.PointerDown({1, screen(3.0f, 1.5f)});
    Wait(0.4);
    EXPECT_EQ(level->foldedlines, std::vector<int>{1});
}

} // namespace
} // namespace crease::test
