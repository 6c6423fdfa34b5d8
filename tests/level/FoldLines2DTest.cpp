/*
 * Checks the rules a single fold line carries: when it is drawn, when it can be picked, when
 * folding it is right, how it prints and how it shrinks to a unit segment. These tests are tables
 * of cases run against a FoldLines2D built in memory. The last test goes through SceneReader
 * instead, spoiling one condition list of a fixture level at a time and comparing the exact error
 * text.
 */
#include "level/FoldLines2D.h"

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneFile.h"
#include "level/LevelTypes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace crease {
namespace {

// The segment is a placeholder, since the condition checks and the text depend on the two lists
// alone.
FoldLines2D Conditions(std::vector<int> show, std::vector<int> win)
{
    FoldLines2D line;
    line.line = Pair2D(glm::vec2(0, 0), glm::vec2(1, 0));
    line.conditionShowLineList = std::move(show);
    line.conditionWinLineList = std::move(win);
    return line;
}

TEST(FoldLineConditions, ShowingNeedsAnyConditionLinePickingNeedsAll)
{
    struct Case {
        std::vector<int> show;
        std::vector<int> folded;
        bool drawn;
        bool pickable;
    };
    const Case cases[] = {
        {{}, {}, true, true},
        {{}, {3}, true, true},
        {{0, 1}, {}, false, false},
        {{0, 1}, {0}, true, false},
        {{0, 1}, {1, 5}, true, false},
        {{0, 1}, {1, 0}, true, true},
        {{2}, {0, 1}, false, false},
    };
    for (const auto& c : cases) {
        FoldLines2D line = Conditions(c.show, {});
        // The second argument picks the rule: true asks for any one condition line, false for all
        // of them.
        EXPECT_EQ(line.CheckShouldShowLine(c.folded, true), c.drawn) << line.ToString() << " folded " << c.folded.size();
        EXPECT_EQ(line.CheckShouldShowLine(c.folded, false), c.pickable) << line.ToString() << " folded " << c.folded.size();
    }
}

TEST(FoldLineConditions, AFoldIsRightWhenEveryWinConditionLineIsAlreadyFolded)
{
    struct Case {
        std::vector<int> win;
        std::vector<int> folded;
        bool right;
    };
    // Order and extra folds do not matter: win {0, 2} is met by folded {2, 1, 0}, but not by {2}
    // alone.
    const Case cases[] = {
        {{}, {}, true},
        {{0}, {}, false},
        {{0}, {0}, true},
        {{0, 2}, {2}, false},
        {{0, 2}, {2, 1, 0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conditions({}, c.win).CheckFoldRight(c.folded), c.right) << Conditions({}, c.win).ToString();
}

TEST(FoldLineConditions, TextListsShowThenWinConditions)
{
    EXPECT_EQ(Conditions({1, 2}, {0}).ToString(), "[1,2] [0]");
    EXPECT_EQ(Conditions({}, {}).ToString(), "[] []");
    EXPECT_EQ(Conditions({4}, {0, 1, 2}).ToString(), "[4] [0,1,2]");
}

TEST(FoldLineNormalize, IsAUnitSegmentOnTheMidpointPointingTheSameWay)
{
    struct Case {
        glm::vec2 a, b;
        Vector2D expectA, expectB;
    };
    // The result reaches half a unit either side of the midpoint. For (-3,-4) to (3,4) the length
    // is 10 and the direction (0.6, 0.8), so the ends are (-0.3,-0.4) and (0.3, 0.4). Swapping the
    // input ends swaps the output ends.
    const Case cases[] = {
        {{0, 0}, {30, 0}, {14.5, 0}, {15.5, 0}},
        {{30, 0}, {0, 0}, {15.5, 0}, {14.5, 0}},
        {{2, -8}, {2, 4}, {2, -2.5}, {2, -1.5}},
        {{-3, -4}, {3, 4}, {-0.3, -0.4}, {0.3, 0.4}},
        {{7, 7}, {7, 7}, {7, 7}, {7, 7}},                   // no direction: the midpoint
        {{1, 1}, {1.000005f, 1}, {1.0000025, 1}, {1.0000025, 1}}, // too short to have one
    };
    for (const auto& c : cases) {
        FoldLines2D line;
        line.line = Pair2D(c.a, c.b);
        Pair2D unit = line.normalize();
        EXPECT_NEAR(unit.A->x, c.expectA.x, 1e-6) << line.line.ToString();
        EXPECT_NEAR(unit.A->y, c.expectA.y, 1e-6) << line.line.ToString();
        EXPECT_NEAR(unit.B->x, c.expectB.x, 1e-6) << line.line.ToString();
        EXPECT_NEAR(unit.B->y, c.expectB.y, 1e-6) << line.line.ToString();
        // Compares the references, not the coordinates: in the (7,7) case the values are equal and
        // the points must still be new ones.
        EXPECT_NE(unit.A, line.line.A) << "a new segment, the line's own points untouched";
    }
}

// A condition on a line the level lacks would make it unwinnable: the level file is refused.
TEST(FoldLineConditions, ALevelFileNamingALineItLacksIsRefused)
{
    RegisterLevelTypes();
    Engine engine;
    engine.resources().SetRoot(CREASE_SOURCE_DIR "/tests/level/fixtures");
    nlohmann::json good;
    std::ifstream(CREASE_SOURCE_DIR "/tests/level/fixtures/Levels/TwoLines.json") >> good;
    nlohmann::json& lines = good["objects"][0]["components"][1]["foldLines"];
    // The cases index foldLines[1] and their messages quote "2 lines", so a changed fixture should
    // stop the test here.
    ASSERT_EQ(lines.size(), 2u);
    struct Case {
        const char* list;
        std::vector<int> named;
        std::string error; // empty: the file loads
    };
    const std::string at = "Levels/TwoLines.json: objects[0].components[1] (MeshFolder2D): foldLines[1].";
    // Valid numbers are 0 and 1. In {0, -1} the 0 passes and the error names -1; {1} exists but is
    // the edited line itself; {0} is the control that must load.
    const Case cases[] = {
        {"conditionWinLineList", {99}, at + "conditionWinLineList names line 99, the level has 2 lines"},
        {"conditionShowLineList", {0, -1}, at + "conditionShowLineList names line -1, the level has 2 lines"},
        {"conditionWinLineList", {1}, at + "conditionWinLineList names the line itself"},
        {"conditionWinLineList", {0}, ""},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy, so one spoiled list cannot leak into the next.
        nlohmann::json document = good;
        document["objects"][0]["components"][1]["foldLines"][1][c.list] = c.named;
        std::vector<GameObject*> roots;
        std::string error;
        EXPECT_EQ(SceneReader(engine).Read(document, "Levels/TwoLines.json", roots, &error), c.error.empty());
        EXPECT_EQ(error, c.error);
        // The engine is shared by the cases, so what one loaded is removed before the next is
        // read.
        for (GameObject* root : roots)
            engine.DestroyImmediate(root);
    }
}

} // namespace
} // namespace crease
