#include "platform/web/DebugProbe.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Resources.h"
#include "level/BaseLevel.h"
#include "level/GameTypes.h"
#include "level/LevelController.h"
#include "level/LineRenderComponent.h"
#include "level/MeshFolder2D.h"
#include "platform/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

// The points the browser tests are told to tap must do what they are said to: a fold line's
// point folds that line, a user-interface object's centre presses it.
namespace crease {
namespace {

struct Session {
    Engine engine;
    HeadlessRunner runner{engine};

    Session(const char* assets, const char* scene)
    {
        RegisterGameTypes();
        engine.resources().SetRoot(assets);
        // A phone's shape, not the reference one, so the screen-to-world mapping is exercised.
        FrameSystems::Of(engine).screenSize = {780.0f, 1688.0f};
        EXPECT_TRUE(engine.LoadScene(scene)) << scene;
        runner.Wait(0.1);
    }
    BaseLevel* level() { return engine.FindObjectOfType<BaseLevel>(); }
    std::vector<int> drawnLines()
    {
        std::vector<int> drawn;
        for (const auto& [index, renderer] : level()->lineRenderComponent->lineRenderDict)
            if (renderer && renderer->gameObject()->activeInHierarchy())
                drawn.push_back(index);
        return drawn;
    }
    // The line the level picks for a tap at a screen point, as the game's tap handler finds it.
    int PickedAt(const glm::vec2& screen)
    {
        engine.MakeCurrent();
        const Ray ray = Camera::main()->ScreenPointToRay(screen);
        float enter = 0.0f;
        EXPECT_TRUE(Plane({0, 0, -1}, {0, 0, 0}).Raycast(ray, enter));
        const glm::vec3 hit = ray.GetPoint(enter);
        return level()->GetClosetLine({hit.x, hit.y});
    }
};

const char* LEVEL_FIXTURES = CREASE_SOURCE_DIR "/tests/level/fixtures";

std::vector<int> Lines(const std::vector<FoldLineTap>& taps)
{
    std::vector<int> lines;
    for (const FoldLineTap& t : taps) lines.push_back(t.foldlineIndex);
    return lines;
}

TEST(FoldLineTapPoints, EachDrawnLineFoldsWhenItsPointIsTapped)
{
    for (const char* scene : {"PlayTwoLines", "PlayThreeFolds", "PlayGated"}) {
        SCOPED_TRACE(scene);
        std::vector<FoldLineTap> taps;
        {
            Session s(LEVEL_FIXTURES, scene);
            taps = FoldLineTapPoints(s.engine);
            EXPECT_EQ(Lines(taps), s.drawnLines());
        }
        ASSERT_FALSE(taps.empty());
        for (const FoldLineTap& tap : taps) {
            SCOPED_TRACE(tap.foldlineIndex);
            Session s(LEVEL_FIXTURES, scene);
            EXPECT_GT(tap.screen.x, 0.0f);
            EXPECT_LT(tap.screen.x, 780.0f);
            EXPECT_GT(tap.screen.y, 0.0f);
            EXPECT_LT(tap.screen.y, 1688.0f);
            s.runner.TapScreen(tap.screen);
            s.runner.Wait(0.5);
            EXPECT_EQ(s.level()->foldedlines, std::vector<int>{tap.foldlineIndex});
        }
    }
}

// A line whose middle is the middle of another: a tap there is a toss-up between the two, so
// each line's point must lie where that line is clearly the nearer, a few pixels either way.
TEST(FoldLineTapPoints, LinesCrossingAtTheirMiddlesGetPointsOfTheirOwn)
{
    Session s(LEVEL_FIXTURES, "PlayTwoLines");
    BaseLevel* level = s.level();
    ASSERT_NE(level, nullptr);
    // Line 0 runs up x = 1 from y = -1 to 3; line 1 becomes the level's width along y = 1.
    level->_meshFolder->foldLines[1].line = Pair2D(Vector2D::New(3, 1), Vector2D::New(-1, 1));
    level->lineRenderComponent->GenerateLine();

    const std::vector<FoldLineTap> taps = FoldLineTapPoints(s.engine);
    ASSERT_EQ(Lines(taps), (std::vector<int>{0, 1}));
    for (const FoldLineTap& tap : taps)
        for (const glm::vec2 beside : {glm::vec2(0, 0), glm::vec2(3, 0), glm::vec2(-3, 0), glm::vec2(0, 3), glm::vec2(0, -3)})
            EXPECT_EQ(s.PickedAt(tap.screen + beside), tap.foldlineIndex) << "line " << tap.foldlineIndex << ", " << beside.x << ", " << beside.y;
}

TEST(FoldLineTapPoints, NoneWithoutALevel)
{
    Session s(LEVEL_FIXTURES, "PlayTwoLines");
    s.engine.Destroy(s.level()->gameObject());
    s.runner.Frame();
    EXPECT_TRUE(FoldLineTapPoints(s.engine).empty());
}

LevelController* Controller(Engine& engine) { return engine.FindObjectOfType<LevelController>(); }

TEST(ScreenCentreOf, ATapThereReachesTheButton)
{
    Session s(CREASE_SOURCE_DIR "/assets", "GameplayScene");
    s.runner.Wait(0.5);
    ASSERT_NE(Controller(s.engine), nullptr);
    ASSERT_EQ(Controller(s.engine)->OpenPanel(), "");
    const std::optional<glm::vec2> settings = ScreenCentreOf(s.engine, "Settings");
    ASSERT_TRUE(settings);
    s.runner.TapScreen(*settings);
    s.runner.Wait(0.6);
    EXPECT_EQ(Controller(s.engine)->OpenPanel(), "settings");
}

TEST(ScreenCentreOf, NoneForWhatIsNotShownOrNotThere)
{
    Session s(CREASE_SOURCE_DIR "/assets", "GameplayScene");
    s.runner.Wait(0.5);
    // The settings panel's switches exist while the panel is closed, but are not on the screen.
    ASSERT_TRUE(std::ranges::any_of(s.engine.AllObjects(true), [](GameObject* o) { return o->name == "Music Switch"; }));
    EXPECT_FALSE(ScreenCentreOf(s.engine, "Music Switch"));
    EXPECT_FALSE(ScreenCentreOf(s.engine, "No Such Object"));
    // Objects of the world have no place on the screen of their own.
    EXPECT_FALSE(ScreenCentreOf(s.engine, "Main Camera"));
}

} // namespace
} // namespace crease
