/*
 * Drives LineRenderComponent and the pool of line renderers behind it on a small hand-built sheet,
 * with no running level. The fixture sets up DataManager, which names the template line, before it
 * creates the pool. One test takes renderers and gives them back directly. The other puts fold
 * lines in a MeshFolder2D, edits foldedlines by hand and calls the display in the order of a fold
 * and then an unfold, reading the outcome from lineRenderDict and from which children of the pool
 * are active.
 */
#include "level/FoldlineManager.h"
#include "level/LineRenderComponent.h"

// While DataManager.h is read, the token Ref means Handle. The #undef straight after it matters,
// because Ref<Polygon2D> below needs the real Ref.
#define Ref Handle
#include "infra/DataManager.h"
#undef Ref

#include <gtest/gtest.h>

namespace crease {
namespace {

Pair2D Line(double ax, double ay, double bx, double by) { return Pair2D(Vector2D::New(ax, ay), Vector2D::New(bx, by)); }

Ref<Polygon2D> Square(double x, double y, double side)
{
    Ref<Polygon2D> p = Polygon2D::New();
    // Only the first corner names std::pair; the list's element type is deduced from it and the
    // bare braces convert to it. Square(0, 0, 2) runs (0,0), (0,2), (2,2), (2,0).
    for (auto [px, py] : {std::pair{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}})
        p->pointsList.push_back(Vector2D::New(px, py));
    return p;
}

class FoldLineDisplayTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* levelObject = nullptr;
    FoldlineManager* pool = nullptr;

    void SetUp() override
    {
        RegisterRenderTypes();
        engine.resources().SetRoot(std::string(CREASE_SOURCE_DIR) + "/tests/level/fixtures");
        DataManager::cachedInstance = std::make_shared<DataManager>();
        DataManager::cachedInstance->lineRenderTemplate = "Templates/FoldLine";
        // The instance is static and a manager already in charge is kept, so one left by an
        // earlier test has to be cleared before the component is added.
        FoldlineManager::instance = nullptr;
        pool = engine.CreateGameObject("FoldlineManager")->AddComponent<FoldlineManager>();
        levelObject = engine.CreateGameObject("Level");
    }
    void TearDown() override
    {
        EXPECT_TRUE(engine.CheckInvariants().empty());
        DataManager::cachedInstance = nullptr;
    }

    std::size_t ActiveLines() const
    {
        // Adds each child's activeSelf as 0 or 1, so renderers waiting in the pool, which are
        // inactive children, do not count.
        std::size_t n = 0;
        for (std::size_t i = 0; i < pool->transform()->childCount(); ++i)
            n += pool->transform()->GetChild(i)->gameObject()->activeSelf();
        return n;
    }

    // A 2 x 2 sheet cut along x = 1 in its plain paper and back-paper layers.
    LineRenderComponent* Display(BaseLevel& level)
    {
        auto* display = levelObject->AddComponent<LineRenderComponent>();
        display->baseLevel = &level;
        // The first pass finds paperPieceCreator null and fills it with "Paper"; the second finds
        // it set and fills paperBackCreator with "Back".
        for (const char* name : {"Paper", "Back"}) {
            auto* layer = engine.CreateGameObject(name, levelObject->transform())->AddComponent<BasePieceCreator>();
            layer->GenerateMesh(Square(0, 0, 2), glm::vec3(0), "Sheet");
            layer->Slice(Line(1, -1, 1, 3), 0, false, true);
            (display->paperPieceCreator ? display->paperBackCreator : display->paperPieceCreator) = layer;
        }
        return display;
    }
};

TEST_F(FoldLineDisplayTest, ThePoolStartsWithFiveAndGrowsOnlyWhenEmpty)
{
    EXPECT_EQ(FoldlineManager::instance.Get(), pool);
    EXPECT_EQ(pool->queue.size(), 5u);
    EXPECT_EQ(pool->transform()->childCount(), 5u);
    EXPECT_EQ(ActiveLines(), 0u);

    std::vector<LineRenderer*> taken;
    // Five come from the queue and the last two have to be made, which is why there are seven
    // children afterwards.
    for (int i = 0; i < 7; ++i)
        taken.push_back(pool->GetElement());
    EXPECT_EQ(pool->transform()->childCount(), 7u);
    EXPECT_EQ(ActiveLines(), 7u);
    EXPECT_TRUE(taken[6]->dashed) << "copies of the template line";
    for (LineRenderer* line : taken)
        pool->ReturnToPool(line);
    // Returning null must be harmless and must not queue an entry: the size below stays at 7.
    pool->ReturnToPool(nullptr);
    EXPECT_EQ(pool->queue.size(), 7u);
    EXPECT_EQ(ActiveLines(), 0u);

    for (int i = 0; i < 7; ++i)
        pool->GetElement();
    EXPECT_EQ(pool->transform()->childCount(), 7u) << "a later level reuses them all";

    // A second manager leaves the first in charge.
    engine.CreateGameObject("Other")->AddComponent<FoldlineManager>();
    EXPECT_EQ(FoldlineManager::instance.Get(), pool);
}

TEST_F(FoldLineDisplayTest, LinesFollowTheFoldsAndAreDrawnJustInFrontOfThePaper)
{
    MeshFolder2D folder;
    folder.foldLines.resize(3);
    folder.foldLines[0].line = Line(1, -1, 1, 3);
    folder.foldLines[1].line = Line(-1, 1, 3, 1);
    folder.foldLines[1].conditionShowLineList = {0};
    folder.foldLines[2].line = Line(5, -1, 5, 3); // off the sheet
    BaseLevel level;
    level._meshFolder = &folder;
    LineRenderComponent* display = Display(level);

    // Looks up with find, because operator[] would insert an empty entry and spoil the count
    // checks below. An entry may also be present but null or inactive, which counts as not shown.
    auto shown = [&](int k) {
        auto it = display->lineRenderDict.find(k);
        return it != display->lineRenderDict.end() && it->second && it->second->gameObject()->activeSelf();
    };

    display->GenerateLine();
    ASSERT_TRUE(shown(0));
    const LineRenderer& line0 = *display->lineRenderDict[0];
    // The fold line runs from y = -1 to 3, but only its stretch on the sheet is drawn, y = 0 to 2.
    // The z of -0.003 is what puts it in front of the paper.
    ASSERT_EQ(line0.positionCount(), 2);
    EXPECT_EQ(line0.GetPosition(0), glm::vec3(1, 0, -0.003f));
    EXPECT_EQ(line0.GetPosition(1), glm::vec3(1, 2, -0.003f));
    EXPECT_FALSE(display->lineRenderDict.count(1)) << "not shown before line 0 is folded";
    EXPECT_FALSE(display->lineRenderDict.count(2)) << "no stretch on the sheet, no renderer";

    // Folding line 0: it disappears as the fold starts; line 1 appears when it ends.
    display->GenerateLineBeforeFold(0);
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    level.foldedlines = {0};
    display->GenerateLine();
    EXPECT_FALSE(shown(0));
    ASSERT_TRUE(shown(1));
    EXPECT_EQ(display->lineRenderDict[1]->GetPosition(0).x, 0.0f);
    EXPECT_EQ(display->lineRenderDict[1]->GetPosition(1).x, 2.0f);

    // Unfolding it: line 1, shown only through that fold, goes as the unfold starts; line 0 comes
    // back when it ends.
    display->GenerateLineBeforeUnfold(0);
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    level.foldedlines = {};
    display->GenerateLine();
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));

    EXPECT_EQ(ActiveLines(), 1u);
    display->ReturnLineToPool();
    EXPECT_EQ(ActiveLines(), 0u);
    // No more than five renderers were ever needed at once, so the pool is back at its starting
    // size without having grown.
    EXPECT_EQ(pool->queue.size(), 5u);
    EXPECT_EQ(pool->transform()->childCount(), 5u);
}

} // namespace
} // namespace crease
