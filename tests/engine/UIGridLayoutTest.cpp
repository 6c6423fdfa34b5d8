/*
 * Checks where a grid layout puts the children of a container, and when it does so. A fixture
 * builds a canvas and one container with known grid numbers; its tests add, hide or reorder
 * children or switch the grid off, then compare child rectangles on screen with cells worked out
 * by separate arithmetic. The same comparison hit-tests the centre of each cell, so layout and
 * pointer routing have to agree. A last test without the fixture reads a grid from JSON and lays
 * it out by a direct call.
 */
#include "UITestKit.h"

#include "engine/GameObject.h"
#include "engine/GridLayoutGroup.h"
#include "engine/Image.h"
#include "engine/SceneFile.h"
#include "engine/Transform.h"
#include "engine/UIHitTest.h"
#include "engine/UITypes.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace crease {
namespace {

using namespace crease::test;

// A container 800 x 800 whose upper-left corner is at (100, 1820) on the reference screen, with
// 3 columns of 200 x 100 cells, 30 x 40 apart, the first cell 10 in and 20 down.
class UIGridLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject* canvas = MakeCanvas(engine);
        // Anchor and pivot are both the upper-left corner, so the offset (100, -100) from the
        // screen corner (0, 1920) puts the container's corner at (100, 1820).
        container = MakeElement(engine, canvas, "Items", {{0, 1}, {0, 1}, {0, 1}, {100, -100}, {800, 800}});
        grid = container->AddComponent<GridLayoutGroup>();
        grid->cellSize = {200, 100};
        grid->spacing = {30, 40};
        grid->padding = {10, 20};
        grid->columnCount = 3;
    }

    // Children start with assorted layouts (the grid must override anchors and size, and honour
    // each child's own pivot).
    GameObject* AddChild(const std::string& name)
    {
        static const Layout starts[] = {
            {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {7, 7}, {50, 50}},
            {{0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}},
            {{1, 0}, {1, 0}, {1, 0}, {-3, 9}, {10, 300}},
        };
        // The child count is read before the new element joins the container: the first child
        // takes the first layout, the second the stretched one, and the fourth starts over. A test
        // that relies on a certain start depends on the order of its AddChild calls.
        GameObject* o = MakeElement(engine, container, name, starts[container->transform()->childCount() % 3]);
        // The image gives the hit test in ExpectCells something to find on the cell.
        o->AddComponent<Image>();
        return o;
    }

    // Repeats the fixture's numbers instead of asking the grid, so the two must be changed
    // together. The steps are cell plus spacing, 200 + 30 and 100 + 40. Index 4 is column 1, row
    // 1: x = 110 + 230 = 340 and top = 1800 - 140 = 1660, so the cell spans (340, 1560) to (540,
    // 1660).
    static UIRect Cell(int index)
    {
        const float x = 110.0f + static_cast<float>(index % 3) * 230.0f;
        const float top = 1800.0f - static_cast<float>(index / 3) * 140.0f;
        return {{x, top - 100.0f}, {x + 200.0f, top}};
    }

    void ExpectCells(const std::vector<GameObject*>& inOrder)
    {
        for (std::size_t i = 0; i < inOrder.size(); ++i) {
            ExpectRect(ScreenRectOf(*inOrder[i]), Cell(static_cast<int>(i)), inOrder[i]->name);
            const UIHit hit = HitTest(engine, Cell(static_cast<int>(i)).center());
            EXPECT_EQ(hit.object, inOrder[i]) << inOrder[i]->name << " is not what a tap on its cell finds";
        }
    }

    Engine engine;
    GameObject* container = nullptr;
    GridLayoutGroup* grid = nullptr;
};

TEST_F(UIGridLayoutTest, SevenActiveChildrenFillThreeColumnsRowByRowSkippingTheInactiveOne)
{
    std::vector<GameObject*> children;
    for (int i = 0; i < 8; ++i)
        children.push_back(AddChild("Item " + std::to_string(i)));
    children[3]->SetActive(false);
    engine.Update(0.016f);

    std::vector<GameObject*> active = children;
    // Dropping index 3 shifts the later children down by one, so child 4 is expected in cell 3,
    // the first of the second row.
    active.erase(active.begin() + 3);
    ExpectCells(active); // rows of 3, 3 and 1
    ExpectRect(ScreenRectOf(*children[4]), Cell(3), "the one after the inactive child takes its cell");

    children[3]->SetActive(true);
    engine.Update(0.016f);
    ExpectCells(children);
}

// Children come and go during a frame (the theme picker copies an entry per theme); they must be
// in place before that frame is drawn or tapped, and follow the sibling order.
class AddsAChildInUpdate : public Component {
public:
    std::function<void()> action;

protected:
    void Update() override
    {
        // The action is cleared after its call, so it runs in one frame; an action that assigned a
        // new one to this field would lose it.
        if (action) action();
        action = nullptr;
    }
};

TEST_F(UIGridLayoutTest, LaysOutAgainWhenAChildIsAddedOrMovedDuringAFrame)
{
    std::vector<GameObject*> children{AddChild("A"), AddChild("B")};
    engine.Update(0.016f);
    ExpectCells(children);

    AddsAChildInUpdate* adder = engine.CreateGameObject("Adder")->AddComponent<AddsAChildInUpdate>();
    adder->action = [&] { children.push_back(AddChild("C")); };
    engine.Update(0.016f);
    // Stops the test here if the action did not run, since children[2] is used below.
    ASSERT_EQ(children.size(), 3u);
    ExpectCells(children);

    adder->action = [&] { children[2]->transform()->SetAsFirstSibling(); };
    engine.Update(0.016f);
    ExpectCells({children[2], children[0], children[1]});
}

TEST_F(UIGridLayoutTest, ADisabledGridLeavesItsChildrenAlone)
{
    GameObject* a = AddChild("A");
    engine.Update(0.016f);
    ExpectCells({a});

    grid->SetEnabled(false);
    GameObject* b = AddChild("B"); // starts stretched over the whole container
    engine.Update(0.016f);
    ExpectRect(ScreenRectOf(*b), {{100, 1020}, {900, 1820}}, "a child added while the grid is off");

    grid->SetEnabled(true);
    // No Update runs between enabling the grid and this check, so the cells must already be right
    // when the rectangles are read.
    ExpectCells({a, b});
}

TEST(UIGridLayoutFileTest, ReadsItsFieldsFromAFileAndTreatsAColumnCountBelowOneAsOne)
{
    Engine engine;
    RegisterUITypes();
    const nlohmann::json doc = nlohmann::json::parse(R"({"objects": [{"name": "Canvas",
        "components": [{"type": "Canvas"}],
        "children": [{"name": "Items",
            "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                            "sizeDelta": [500, 500]},
                           {"type": "GridLayoutGroup", "cellSize": [40, 30], "spacing": [5, 6],
                            "padding": [1, 2], "columnCount": 0}],
            "children": [{"name": "A", "components": [{"type": "RectTransform"}]},
                         {"name": "B", "components": [{"type": "RectTransform"}]}]}]}]})");
    std::vector<GameObject*> roots;
    std::string error;
    ASSERT_TRUE(SceneReader(engine).Read(doc, "grid.json", roots, &error)) << error;
    ASSERT_EQ(roots.size(), 1u);
    GameObject* items = roots[0]->transform()->GetChild(0)->gameObject();
    GridLayoutGroup* grid = items->GetComponent<GridLayoutGroup>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cellSize, glm::vec2(40, 30));
    EXPECT_EQ(grid->spacing, glm::vec2(5, 6));
    EXPECT_EQ(grid->padding, glm::vec2(1, 2));

    EXPECT_EQ(grid->LayoutNow(), 2);
    // B is the second row of a single column: x = padding 1 + half the width 20 = 21, and y =
    // -(padding 2 + A's height 30 + spacing 6 + half of B's height 15) = -53.
    const RectTransform* b = items->transform()->GetChild(1)->gameObject()->GetComponent<RectTransform>();
    // One column: B sits under A, centre pivot kept.
    EXPECT_EQ(b->anchoredPosition, glm::vec2(1 + 20, -(2 + 30 + 6 + 15)));
    EXPECT_EQ(b->sizeDelta, glm::vec2(40, 30));
}

} // namespace
} // namespace crease
