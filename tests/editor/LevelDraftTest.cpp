// The level being drawn: taps on the grid, undo, the lines' lists, and its source text.
#include "editor/LevelDraft.h"

#include "authoring/LevelSource.h"

#include <gtest/gtest.h>

namespace crease::editor {
namespace {

using glm::dvec2;

// Builds a closed sheet centred on the origin; w and h must be whole numbers of units so that the
// corners fall on the half-unit grid. Rectangle(4, 3) taps corners at x = -2 or 2 and y = -1.5 or
// 1.5.
LevelDraft Rectangle(double w, double h)
{
    LevelDraft d;
    // Counter-clockwise on purpose: the draft keeps it clockwise, as sources are.
    for (dvec2 p : {dvec2(-w / 2, -h / 2), dvec2(w / 2, -h / 2), dvec2(w / 2, h / 2), dvec2(-w / 2, h / 2)})
        EXPECT_TRUE(d.Tap(p));
    EXPECT_TRUE(d.Tap({-w / 2, -h / 2})) << "the first corner again closes the sheet";
    return d;
}

TEST(LevelDraft, SnapsToTheHalfUnitGridInsideThePlayArea)
{
    // A tap goes to the nearest half unit on each axis: -1.74 is 0.24 from -1.5 and 0.26 from -2,
    // so it becomes -1.5. The tap at 2.3 is nearer to 2.5 than to 2, and no column exists there.
    struct Case {
        dvec2 tap;
        std::optional<dvec2> snapped;
    } cases[] = {
        {{0.2, 0.3}, dvec2(0, 0.5)},
        {{-1.74, 2.26}, dvec2(-1.5, 2.5)},
        {{2.1, -2.4}, dvec2(2, -2.5)},
        {{2.3, 0}, std::nullopt},  // past the grid's right edge
        {{0, 3.3}, std::nullopt},  // above it
        {{0, -2.76}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelDraft::Snap(c.tap), c.snapped) << c.tap.x << ", " << c.tap.y;
}

TEST(LevelDraft, CornersCloseIntoAClockwiseSheetAndUndoTakesBackEachStep)
{
    LevelDraft d;
    EXPECT_FALSE(d.Close()) << "two corners hold no sheet";
    EXPECT_TRUE(d.Tap({-2, -1.5}));
    // A refused tap must leave no undo step behind; the count of undos further down depends on it.
    EXPECT_FALSE(d.Tap({-2, -1.5})) << "the same corner twice";
    EXPECT_TRUE(d.Tap({2, -1.5}));
    EXPECT_TRUE(d.Tap({2, 1.5}));
    EXPECT_TRUE(d.Tap({-2, 1.5}));
    EXPECT_EQ(d.tool(), LevelDraft::Tool::Sheet);
    EXPECT_TRUE(d.Close());
    EXPECT_EQ(d.tool(), LevelDraft::Tool::Lines);
    // The corners were tapped counter-clockwise, which gives a positive area, so a negative one
    // shows that closing turned the order round.
    EXPECT_LT(levels::SignedArea(d.outline), 0.0) << "kept clockwise";
    EXPECT_TRUE(d.Undo());
    EXPECT_FALSE(d.closed);
    // Undoing the close has to restore the order of the taps as well as the flag. With the
    // reversed outline the last corner would be (-2, -1.5), and drawing would go on from the wrong
    // end.
    EXPECT_EQ(d.outline.back(), dvec2(-2, 1.5)) << "the order as drawn again";
    // One undo for each accepted corner; the close was already taken back above.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(d.Undo());
    EXPECT_TRUE(d.outline.empty());
    EXPECT_FALSE(d.Undo());
}

TEST(LevelDraft, TwoTapsMakeALineReachingPastTheSheetOnTheGrid)
{
    LevelDraft d = Rectangle(4, 3);
    // Two taps on the sheet's edge: the line is moved out along itself.
    EXPECT_TRUE(d.Tap({0, -1.5}));
    EXPECT_TRUE(d.lineStart.has_value());
    EXPECT_TRUE(d.Tap({0, 1.5}));
    ASSERT_EQ(d.lines.size(), 1u);
    const LevelDraft::Line& l = d.lines[0];
    EXPECT_EQ(l.A, dvec2(0, -2.5)) << "a unit past the sheet, on the grid";
    EXPECT_EQ(l.B, dvec2(0, 2.5));
    EXPECT_EQ(d.selected, 0) << "a new line is the one chosen";
    // A diagonal through two grid points stays on the grid.
    EXPECT_TRUE(d.Tap({-1, -1}));
    // Both taps lie inside the sheet, so the line has to be lengthened at both ends.
    EXPECT_TRUE(d.Tap({-0.5, -0.5}));
    ASSERT_EQ(d.lines.size(), 2u);
    for (dvec2 end : {d.lines[1].A, d.lines[1].B}) {
        // Doubling a half-unit coordinate gives a whole number, so rounding must not change it.
        EXPECT_EQ(end.x * 2, std::round(end.x * 2));
        EXPECT_FALSE(levels::PointInsideOutline(d.outline, end) || levels::PointOnOutline(d.outline, end));
    }
    // A line that misses the sheet is refused and the first tap kept.
    EXPECT_TRUE(d.Tap({-2, 2.5}));
    EXPECT_FALSE(d.Tap({2, 2.5}));
    EXPECT_EQ(d.lines.size(), 2u);
    // Tapping the first point again lets it go.
    EXPECT_TRUE(d.Tap({-2, 2.5}));
    // The start was still (-2, 2.5) after the refused second tap, so this tap met the same point
    // and cleared it instead of making a line of no length.
    EXPECT_FALSE(d.lineStart.has_value());
}

TEST(LevelDraft, ListsToggleAndRemovingALineRenumbersTheOthers)
{
    LevelDraft d = Rectangle(4, 3);
    for (double x : {-1.0, 0.0, 1.0}) {
        EXPECT_TRUE(d.Tap({x, -1.5}));
        EXPECT_TRUE(d.Tap({x, 1.5}));
    }
    ASSERT_EQ(d.lines.size(), 3u);
    EXPECT_TRUE(d.ToggleShow(2, 0));
    EXPECT_TRUE(d.ToggleWin(2, 1));
    EXPECT_TRUE(d.ToggleWin(2, 0));
    EXPECT_EQ(d.lines[2].win, (std::vector<int>{0, 1})) << "kept in order";
    EXPECT_TRUE(d.ToggleWin(2, 0));
    EXPECT_EQ(d.lines[2].win, (std::vector<int>{1}));
    EXPECT_FALSE(d.ToggleShow(2, 2)) << "a line cannot wait for itself";
    // Three lines have the indices 0 to 2, so 3 names none.
    EXPECT_FALSE(d.ToggleShow(2, 3));
    EXPECT_TRUE(d.Remove(0));
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_TRUE(d.lines[1].show.empty()) << "the removed line leaves the lists";
    EXPECT_EQ(d.lines[1].win, (std::vector<int>{0})) << "line 1 is now line 0";
    const dvec2 a = d.lines[0].A;
    EXPECT_TRUE(d.Flip(0));
    EXPECT_EQ(d.lines[0].B, a);
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(d.lines[0].A, a);
}

TEST(LevelDraft, SourceTextReadsBackAsTheSameLevel)
{
    LevelDraft d = Rectangle(4, 3);
    EXPECT_TRUE(d.Tap({0, -1.5}));
    EXPECT_TRUE(d.Tap({0, 1.5}));
    EXPECT_TRUE(d.Tap({-2, 0}));
    EXPECT_TRUE(d.Tap({2, 0}));
    EXPECT_TRUE(d.ToggleShow(1, 0));
    EXPECT_TRUE(d.ToggleWin(1, 0));
    d.SetPicture("Pictures/Level3");
    // These fractions are exact in binary, so the colour can be compared for equality after its
    // trip through text.
    d.backColor = {0.5f, 0.25f, 0.75f, 1.0f};
    levels::LevelSource source;
    std::string error;
    ASSERT_TRUE(levels::ParseLevelSourceText(d.SourceText(), "Mine.json", source, error)) << error << "\n"
                                                                                         << d.SourceText();
    EXPECT_EQ(source.outline, d.outline);
    ASSERT_EQ(source.foldLines.size(), 2u);
    EXPECT_EQ(source.foldLines[1].A, d.lines[1].A);
    EXPECT_EQ(source.foldLines[1].show, (std::vector<int>{0}));
    EXPECT_EQ(source.foldLines[1].win, (std::vector<int>{0}));
    EXPECT_EQ(source.picture, "Pictures/Level3");
    EXPECT_EQ(source.backColor, d.backColor);
    const LevelDraft again = LevelDraft::FromSource(source);
    // Comparing the two texts also covers whatever the source holds that the checks above do not
    // look at.
    EXPECT_EQ(again.SourceText(), d.SourceText());
}

} // namespace
} // namespace crease::editor
