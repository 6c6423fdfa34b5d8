/*
 * Checks when a fold line's renderer is visible and where it lies, from loading a level through
 * folding, unfolding and winning, and how the pool that lends the renderers grows and refills. The
 * display tests load a level, act on a line through DoActionForLineIndex, and let the turn run out
 * with Wait. The same call folds an open line and unfolds a folded one, so the order of calls
 * decides which turn is tested. Checks made before a Wait pin down what must change in the call
 * itself, those after it what the end of the turn brings.
 */
#include "LevelFixture.h"

namespace crease::test {
namespace {

class LineDisplay : public LevelPlay {
protected:
    // Uses find so that asking about a line adds no entry; null means the line has no entry yet,
    // which Drawn reports as "none".
    LineRenderer* Renderer(int line) const
    {
        const auto& dict = level->lineRenderComponent->lineRenderDict;
        auto found = dict.find(line);
        return found == dict.end() ? nullptr : found->second.Get();
    }
    // "hidden", "none" (never drawn) or the two ends as "(x, y, z) (x, y, z)".
    std::string Drawn(int line) const
    {
        LineRenderer* r = Renderer(line);
        if (r == nullptr)
            return "none";
        if (!r->gameObject()->activeInHierarchy())
            return "hidden";
        std::string out;
        for (const glm::vec3& p : r->WorldPositions()) {
            char text[64];
            // Adding 0.0 turns a negative zero into a positive one; without it a coordinate of
            // -0.0 would print as "-0.000" and the text comparison would fail.
            std::snprintf(text, sizeof text, "%s(%.3f, %.3f, %.3f)", out.empty() ? "" : " ", p.x + 0.0, p.y + 0.0,
                          p.z + 0.0);
            out += text;
        }
        return out;
    }
};

TEST_F(LineDisplay, AFoldedLineDisappearsAsItsFoldStartsAndShowsAgainWhenItsUnfoldEnds)
{
    ASSERT_NE(Load("TwoLines"), nullptr);
    // Each line only over the sheet, from the end nearer its start, just in front of the paper.
    EXPECT_EQ(Drawn(0), "(1.000, 0.000, -0.003) (1.000, 2.000, -0.003)");
    EXPECT_EQ(Drawn(1), "(3.000, 2.000, -0.003) (3.000, 0.000, -0.003)");

    level->DoActionForLineIndex(0);
    EXPECT_EQ(Drawn(0), "hidden");
    EXPECT_EQ(Drawn(1), "(3.000, 2.000, -0.003) (3.000, 0.000, -0.003)");
    Wait(BaseLevel::FOLD_SECONDS);
    EXPECT_EQ(Drawn(0), "hidden");

    level->DoActionForLineIndex(0);
    EXPECT_EQ(Drawn(0), "hidden");
    Wait(BaseLevel::UNFOLD_SECONDS);
    EXPECT_EQ(Drawn(0), "(1.000, 0.000, -0.003) (1.000, 2.000, -0.003)");
}

TEST_F(LineDisplay, ALineShownByAFoldAppearsWhenThatFoldEndsAndGoesWhenItsUnfoldStarts)
{
    ASSERT_NE(Load("Gated"), nullptr);
    EXPECT_EQ(Drawn(1), "none");
    level->DoActionForLineIndex(0);
    EXPECT_EQ(Drawn(1), "none");
    Wait(BaseLevel::FOLD_SECONDS);
    // Over the stacked right half, in front of the paper of the flap lying on it.
    LineRenderer* gated = Renderer(1);
    ASSERT_NE(gated, nullptr);
    EXPECT_TRUE(gated->gameObject()->activeInHierarchy());
    float minZ = 0.0f;
    level->paperPieceCreator->GetMinZ(minZ);
    level->paperBackCreator->GetMinZ(minZ);
    EXPECT_LT(minZ, 0.0f);
    // The line sits 0.003 nearer the viewer than the nearest paper of either side: with minZ at
    // -0.010 it would lie at -0.013.
    EXPECT_NEAR(gated->GetPosition(0).z, minZ - 0.003f, 1e-5f);
    EXPECT_NEAR(gated->GetPosition(0).x, 4.0f, 1e-5f);
    EXPECT_NEAR(gated->GetPosition(1).x, 2.0f, 1e-5f);

    level->DoActionForLineIndex(0);
    EXPECT_EQ(Drawn(1), "hidden");
    EXPECT_EQ(Drawn(0), "hidden");
    Wait(BaseLevel::UNFOLD_SECONDS);
    // It reads "hidden" and not "none" because the renderer made for the fold keeps its entry
    // while it is inactive.
    EXPECT_EQ(Drawn(1), "hidden");
    EXPECT_EQ(Drawn(0), "(2.000, 0.000, -0.003) (2.000, 2.000, -0.003)");
}

TEST_F(LineDisplay, ThePoolStartsWithFiveRenderersGrowsByOneWhenEmptyAndTakesThemAllBack)
{
    EXPECT_EQ(pool->madeCount(), 5);
    EXPECT_EQ(pool->queue.size(), 5u);
    std::vector<LineRenderer*> taken;
    // Five idle renderers serve the first five requests; the last two must each be made, giving
    // seven.
    for (int i = 0; i < 7; ++i)
        taken.push_back(pool->GetElement());
    EXPECT_EQ(pool->madeCount(), 7);
    for (LineRenderer* line : taken) {
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->gameObject()->activeSelf());
        EXPECT_EQ(line->transform()->parent(), pool->transform());
    }
    // A null return must leave the queue alone, or it would hold eight entries below instead of
    // seven.
    pool->ReturnToPool(nullptr);
    for (LineRenderer* line : taken)
        pool->ReturnToPool(line);
    EXPECT_EQ(pool->queue.size(), 7u);
    for (LineRenderer* line : taken)
        EXPECT_FALSE(line->gameObject()->activeSelf());
    // Later levels reuse them.
    pool->GetElement();
    EXPECT_EQ(pool->madeCount(), 7);
}

TEST_F(LineDisplay, AfterAWinNoLineIsShownAndEveryRendererGoesBackIdle)
{
    ASSERT_NE(Load("Gated"), nullptr);
    level->DoActionForLineIndex(0);
    Wait(BaseLevel::FOLD_SECONDS);
    level->DoActionForLineIndex(1);
    Wait(BaseLevel::FOLD_SECONDS);
    ASSERT_TRUE(level->isWin());
    EXPECT_EQ(Drawn(0), "hidden");
    EXPECT_EQ(Drawn(1), "hidden");
    // The renderers go back before the level is destroyed, and the counts must then match the
    // initial stock of five.
    level->lineRenderComponent->ReturnLineToPool();
    DestroyImmediate(level->gameObject());
    EXPECT_EQ(pool->queue.size(), 5u);
    EXPECT_EQ(pool->madeCount(), 5);
    for (const Handle<LineRenderer>& line : pool->queue)
        EXPECT_FALSE(line->gameObject()->activeSelf());
}

} // namespace
} // namespace crease::test
