#include "core/Log.h"
#include "geometry/GeometryChecks.h"
#include "geometry/Math2D.h"
#include "geometry/Polygon2D.h"
#include "slicing/LinearSlicer.h"
#include "slicing/Slice2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace crease {
namespace {

using Coords = std::vector<std::pair<double, double>>;

Ref<Polygon2D> Ring(const Coords& points)
{
    PointList list;
    for (auto [x, y] : points)
        list.push_back(Vector2D::New(x, y));
    return Polygon2D::New(std::move(list));
}

Ref<Polygon2D> WithHoles(Ref<Polygon2D> polygon, const std::vector<Coords>& holes)
{
    for (const Coords& hole : holes)
        polygon->AddHole(Ring(hole));
    return polygon;
}

Pair2D Line(double ax, double ay, double bx, double by) { return Pair2D(Vector2D::New(ax, ay), Vector2D::New(bx, by)); }

Coords CoordsOf(const PointList& points)
{
    Coords coords;
    for (const Ref<Vector2D>& p : points)
        coords.emplace_back(p->x, p->y);
    return coords;
}

std::vector<Coords> RingsOf(const PolygonList& polygons)
{
    std::vector<Coords> rings;
    for (const Ref<Polygon2D>& polygon : polygons)
        rings.push_back(CoordsOf(polygon->pointsList));
    return rings;
}

std::string Text(const std::vector<Coords>& rings)
{
    std::string text;
    for (const Coords& ring : rings) {
        text += "[";
        for (auto [x, y] : ring)
            text += "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        text += "] ";
    }
    return text;
}

const Coords UNIT_SQUARE = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const Coords U_SHAPE = {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}};

// --- cuts that make pieces ---------------------------------------------------------------------

TEST(LinearSlicerSlice, CutsIntoTheExpectedPieces)
{
    struct Case {
        const char* name;
        Coords ring;
        double ax, ay, bx, by;
        std::vector<Coords> pieces;
        Coords collisions;
        std::size_t slices;
    };
    const Case cases[] = {
        {"square across", UNIT_SQUARE, -1, 0.5, 2, 0.5,
         {{{0, 0}, {0, 0.5}, {1, 0.5}, {1, 0}}, {{0, 0.5}, {0, 1}, {1, 1}, {1, 0.5}}},
         {{0, 0.5}, {1, 0.5}}, 1},
        // Each corner is crossed twice, and the pair of equal corner crossings is no chord.
        {"square along its diagonal", UNIT_SQUARE, -1, -1, 2, 2,
         {{{0, 0}, {1, 1}, {1, 0}}, {{0, 0}, {0, 1}, {1, 1}}},
         {{0, 0}, {1, 1}}, 1},
        // The stretch across the gap between the arms runs outside: two chords, three pieces.
        {"U shape across both arms", U_SHAPE, -1, 2, 4, 2,
         {{{0, 2}, {0, 3}, {1, 3}, {1, 2}},
          {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 0}},
          {{2, 2}, {2, 3}, {3, 3}, {3, 2}}},
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}}, 2},
        {"counter-clockwise square, normalised first", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, -1, 0.5, 2, 0.5,
         {{{0, 0.5}, {1, 0.5}, {1, 0}, {0, 0}}, {{0, 0.5}, {0, 1}, {1, 1}, {1, 0.5}}},
         {{0, 0.5}, {1, 0.5}}, 1},
        // Crossings within 0.005 of the half-unit grid land on it.
        {"crossings snapped to the grid", UNIT_SQUARE, -1, 0.496, 2, 0.504,
         {{{0, 0}, {0, 0.5}, {1, 0.5}, {1, 0}}, {{0, 0.5}, {0, 1}, {1, 1}, {1, 0.5}}},
         {{0, 0.496 + 0.008 / 3}, {1, 0.496 + 0.016 / 3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Ref<Polygon2D> polygon = Ring(c.ring);
        const Slice2D result = LinearSlicer::Slice(polygon, Line(c.ax, c.ay, c.bx, c.by), true);

        EXPECT_EQ(RingsOf(result.polygons), c.pieces) << Text(RingsOf(result.polygons));
        // The chord ends are where the line meets the outline, before any snapping.
        const Coords collisions = CoordsOf(result.collisions);
        ASSERT_EQ(collisions.size(), c.collisions.size());
        for (std::size_t i = 0; i < collisions.size(); ++i) {
            EXPECT_NEAR(collisions[i].first, c.collisions[i].first, 1e-12);
            EXPECT_NEAR(collisions[i].second, c.collisions[i].second, 1e-12);
        }
        EXPECT_EQ(result.slices.size(), c.slices);
        EXPECT_EQ(CoordsOf(result.slice), Coords({{c.ax, c.ay}, {c.bx, c.by}}));
        for (const Ref<Polygon2D>& piece : result.polygons) {
            EXPECT_TRUE(piece->IsClockwise());
            EXPECT_EQ(CheckPolygon(*piece), "");
        }
        EXPECT_TRUE(polygon->IsClockwise()) << "the source is normalised in place";
        EXPECT_EQ(log.Texts(), std::vector<std::string>());
    }
}

TEST(LinearSlicerSlice, CrossingsFollowTheGridAndTheDuplicateDistance)
{
    // The unit square cut straight across at height y: where do the crossings land, and how many
    // pieces are left? A piece thinner than the duplicate distance 0.01 loses its corners to the
    // crossings and is no piece.
    struct Case {
        double y;
        double crossingY;
        std::size_t pieces;
    };
    const Case cases[] = {
        {0.5049, 0.5, 2},
        {0.4951, 0.5, 2},
        {0.5051, 0.5051, 2},
        {0.4949, 0.4949, 2},
        {0.992, 0.992, 1},
        {0.008, 0.008, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const Slice2D result = LinearSlicer::Slice(Ring(UNIT_SQUARE), Line(-1, c.y, 2, c.y), true);
        ASSERT_EQ(result.polygons.size(), c.pieces) << Text(RingsOf(result.polygons));
        // The crossing on the left edge: the point there that is no corner.
        Ref<Vector2D> crossing;
        for (const Ref<Vector2D>& p : result.polygons[0]->pointsList)
            if (p->x == 0.0 && p->y != 0.0 && p->y != 1.0)
                crossing = p;
        ASSERT_TRUE(crossing) << Text(RingsOf(result.polygons));
        EXPECT_NEAR(crossing->y, c.crossingY, 1e-12);
        if (c.crossingY == 0.5) {
            EXPECT_EQ(crossing->y, 0.5);
        }
    }
}

TEST(LinearSlicerSlice, PiecesShareTheSourceVerticesAndTheirCrossings)
{
    Ref<Polygon2D> square = Ring(UNIT_SQUARE);
    const Slice2D result = LinearSlicer::Slice(square, Line(-1, 0.5, 2, 0.5), true);
    ASSERT_EQ(result.polygons.size(), 2u);
    const PointList& lower = result.polygons[0]->pointsList;
    const PointList& upper = result.polygons[1]->pointsList;
    EXPECT_EQ(lower[0], square->pointsList[0]);
    EXPECT_EQ(upper[2], square->pointsList[2]);
    // The crossings are one object in both pieces, apart from the chord ends in collisions.
    EXPECT_EQ(lower[1], upper[0]);
    EXPECT_EQ(lower[2], upper[3]);
    EXPECT_NE(lower[1], result.collisions[0]);
}

TEST(LinearSlicerSlice, SnapsTheSourceVerticesItUses)
{
    Ref<Polygon2D> square = Ring({{0, 0}, {0.003, 1}, {1, 0.998}, {1, 0}});
    const Slice2D result = LinearSlicer::Slice(square, Line(-1, 0.5, 2, 0.5), true);
    ASSERT_EQ(result.polygons.size(), 2u);
    EXPECT_EQ(CoordsOf(square->pointsList), Coords(UNIT_SQUARE));
}

// Every corner moved up or down off the half-unit grid, by less than the snapping reach. Sides
// that the lines below cross are upright, so the snap leaves their crossings where they were.
Coords OffGrid(const Coords& ring)
{
    const double nudges[] = {0.003, -0.002, 0.004, -0.0035, 0.001};
    Coords moved;
    for (std::size_t i = 0; i < ring.size(); ++i)
        moved.emplace_back(ring[i].first, ring[i].second + nudges[i % 5]);
    return moved;
}

bool OnGrid(const PointList& ring)
{
    for (const Ref<Vector2D>& p : ring)
        if (p->x * 2 != std::round(p->x * 2) || p->y * 2 != std::round(p->y * 2))
            return false;
    return true;
}

TEST(LinearSlicerSlice, LaterChordsCutAndSnapThePiecesOfEarlierOnes)
{
    // Pieces a chord made are cut again by the next chords of the same line; whatever ring a cut
    // walks has its corners snapped, including the outline that a cut inside a hole left as it was.
    const Coords archHole = {{1, 1}, {1, 9}, {9, 9}, {9, 1}, {7, 1}, {7, 7}, {3, 7}, {3, 1}};
    const Coords comb = {{0, 0}, {0, 4}, {1, 4}, {1, 1}, {2, 1}, {2, 4}, {3, 4}, {3, 1}, {4, 1}, {4, 4}, {5, 4}, {5, 0}};
    struct Case {
        const char* name;
        Coords ring;
        std::vector<Coords> holes;
        Pair2D line;
        std::size_t pieces;
    };
    const Case cases[] = {
        // One chord per tooth, each cutting what the one before left.
        {"comb across its teeth", OffGrid(comb), {}, Line(-1, 2, 6, 2), 4},
        // From inside the arch: first the tongue's top is cut off (the outline is not walked), then
        // the cut from the hole's right arm out opens the hole, walking the outline.
        {"from an arch hole out", OffGrid({{0, 0}, {0, 10}, {12, 10}, {12, 0}}), {archHole}, Line(2, 4, 13, 4), 2},
        // Into the hole and out again: the first cut opens the hole, the second cuts the opened ring.
        {"through a hole", OffGrid({{0, 0}, {0, 4}, {4, 4}, {4, 0}}), {{{1, 1}, {1, 3}, {3, 3}, {3, 1}}},
         Line(-1, 2, 5, 2), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Polygon2D> polygon = WithHoles(Ring(c.ring), c.holes);
        Coords snapped;
        for (auto [x, y] : c.ring)
            snapped.emplace_back(std::round(x * 2) / 2, std::round(y * 2) / 2);
        const double area = WithHoles(Ring(snapped), c.holes)->GetArea();
        const Slice2D result = LinearSlicer::Slice(polygon, c.line, true);
        ASSERT_EQ(result.polygons.size(), c.pieces) << Text(RingsOf(result.polygons));
        EXPECT_TRUE(OnGrid(polygon->pointsList)) << Text({CoordsOf(polygon->pointsList)});
        double sum = 0.0;
        for (const Ref<Polygon2D>& piece : result.polygons) {
            EXPECT_TRUE(OnGrid(piece->pointsList)) << Text({CoordsOf(piece->pointsList)});
            EXPECT_EQ(CheckPolygon(*piece), "");
            sum += piece->GetArea();
        }
        EXPECT_DOUBLE_EQ(sum, area) << Text(RingsOf(result.polygons));
    }
}

TEST(LinearSlicerSlice, AStretchAlongAnEdgeIsNoChordFarFromTheOrigin)
{
    // A U far from the origin, the line along the inside of its base: the arms are cut off and the
    // stretch along the base between them, which holds no paper, is not cut along.
    for (const double offset : {0.0, 1000.0, 250000.0}) {
        SCOPED_TRACE(offset);
        Coords ring;
        for (auto [x, y] : U_SHAPE)
            ring.emplace_back(x + offset, y + offset);
        Ref<Polygon2D> polygon = Ring(ring);
        const double area = polygon->GetArea();
        const Slice2D result = LinearSlicer::Slice(polygon, Line(offset - 1, offset + 1, offset + 4, offset + 1), true);
        ASSERT_EQ(result.polygons.size(), 3u) << Text(RingsOf(result.polygons));
        EXPECT_EQ(result.collisions.size(), 4u);
        double sum = 0.0;
        for (const Ref<Polygon2D>& piece : result.polygons)
            sum += piece->GetArea();
        EXPECT_DOUBLE_EQ(sum, area);
    }
}

// --- lines that cut nothing ----------------------------------------------------------------

TEST(LinearSlicerSlice, LeavesThePolygonWholeWhenTheLineMakesNoChord)
{
    struct Case {
        const char* name;
        double ax, ay, bx, by;
    };
    const Case cases[] = {
        {"ends inside", -1, 0.5, 0.5, 0.5},
        {"starts and ends inside", 0.25, 0.5, 0.75, 0.5},
        // Zero height: the bounds do not overlap strictly.
        {"along the top edge", -1, 1, 2, 1},
        {"touches one corner from outside", 0, 2, 2, 0},
        {"misses the bounds", 2, 2, 3, 3},
        {"crosses the bounds but not the square", 0.75, 2, 2, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Ref<Polygon2D> polygon = Ring(UNIT_SQUARE);
        const Slice2D result = LinearSlicer::Slice(polygon, Line(c.ax, c.ay, c.bx, c.by), true);
        EXPECT_TRUE(result.polygons.empty()) << Text(RingsOf(result.polygons));
        EXPECT_TRUE(result.slices.empty());
        EXPECT_EQ(CoordsOf(polygon->pointsList), UNIT_SQUARE);
        EXPECT_EQ(log.Texts(), std::vector<std::string>());
    }
}

TEST(LinearSlicerSingleSlice, RefusesWithTheWarningsOfTheGame)
{
    struct Case {
        const char* name;
        double ax, ay, bx, by;
        bool ignoreInside;
        std::vector<LogLine> lines;
    };
    const Case cases[] = {
        {"too short", 0.5, 0.5, 0.5005, 0.5, true,
         {{LogLevel::Warning, "<color=FFFF00FF>Kerfmill: Slice is too short</color>", LogId::SliceTooShort}}},
        {"end inside, checked", 0.5, 0.5, 2, 0.5, false,
         {{LogLevel::Info, "<color=FFFF00FF>In Poly:True False</color>", LogId::SliceEndsInside},
          {LogLevel::Warning, "<color=FFFF00FF>Kerfmill: Incorrect Split: Code 1</color>", LogId::SliceIncorrectSplit}}},
        {"start inside, checked", -1, 0.5, 0.5, 0.5, false,
         {{LogLevel::Info, "<color=FFFF00FF>In Poly:False True</color>", LogId::SliceEndsInside},
          {LogLevel::Warning, "<color=FFFF00FF>Kerfmill: Incorrect Split: Code 1</color>", LogId::SliceIncorrectSplit}}},
        // Ignored, the end inside leaves one crossing: the outline is not crossed exactly twice.
        {"end inside, ignored", 0.5, 0.5, 2, 0.5, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const Slice2D result = LinearSlicer::SingleSlice(Ring(UNIT_SQUARE), Line(c.ax, c.ay, c.bx, c.by), c.ignoreInside);
        EXPECT_TRUE(result.polygons.empty());
        EXPECT_EQ(log.Lines(), c.lines);
    }
}

TEST(LinearSlicerSliceWithoutHoles, WarnsWhenTheOutlineIsCrossedThreeTimes)
{
    // A chord through the notch of a V crosses its outline three times without a vertex hit.
    LogCapture log;
    const Slice2D result = LinearSlicer::SliceWithoutHoles(
        Ring({{0, 0}, {1, 2}, {2, 0.5}, {3, 2}, {4, 0}}), Line(-1, 1, 2.5, 1));
    EXPECT_TRUE(result.polygons.empty());
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(log.Count(LogId::SliceThreeCrossings), 1u);
}

// --- holes ---------------------------------------------------------------------------------

const Coords SQUARE_4 = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};

TEST(LinearSlicerHoles, HolesGoToThePieceTheyLieIn)
{
    // Square (0,0)-(4,4) with holes in its lower left and upper right corners; the line misses both.
    Ref<Polygon2D> polygon = WithHoles(Ring(SQUARE_4), {{{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}},
                                                        {{2.5, 2.5}, {2.5, 3.5}, {3.5, 3.5}, {3.5, 2.5}}});
    const Slice2D result = LinearSlicer::Slice(polygon, Line(-1, 2, 5, 2), true);
    ASSERT_EQ(result.polygons.size(), 2u);
    ASSERT_EQ(result.polygons[0]->holesList.size(), 1u);
    ASSERT_EQ(result.polygons[1]->holesList.size(), 1u);
    EXPECT_EQ(result.polygons[0]->holesList[0], polygon->holesList[0]) << "lower piece";
    EXPECT_EQ(result.polygons[1]->holesList[0], polygon->holesList[1]) << "upper piece";
}

TEST(LinearSlicerHoles, RefusesAChordThatTouchesAHole)
{
    Ref<Polygon2D> polygon = WithHoles(Ring(SQUARE_4), {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}});
    EXPECT_TRUE(LinearSlicer::SliceWithoutHoles(polygon, Line(-1, 2, 5, 2)).polygons.empty());
}

TEST(LinearSlicerHoles, ALineThroughAHoleCutsTwoPiecesRoundIt)
{
    Ref<Polygon2D> polygon = WithHoles(Ring(SQUARE_4), {{{1, 1}, {1, 3}, {3, 3}, {3, 1}}});
    const Slice2D result = LinearSlicer::Slice(polygon, Line(-1, 2, 5, 2), true);
    const std::vector<Coords> expected = {
        {{0, 2}, {0, 4}, {4, 4}, {4, 2}, {3, 2}, {3, 3}, {1, 3}, {1, 2}},
        {{4, 2}, {4, 0}, {0, 0}, {0, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 2}},
    };
    EXPECT_EQ(RingsOf(result.polygons), expected) << Text(RingsOf(result.polygons));
    for (const Ref<Polygon2D>& piece : result.polygons) {
        EXPECT_TRUE(piece->holesList.empty());
        EXPECT_DOUBLE_EQ(piece->GetArea(), 6.0);
        EXPECT_EQ(CheckPolygon(*piece), "");
    }
}

TEST(LinearSlicerHoles, AChordWithBothEndsInOneHoleCutsOffWhatTheHoleWrapsAndKeepsTheOtherHoles)
{
    // An upside-down U of a hole wraps a tongue of paper (x 3..7, y 1..7); a cut across the tongue,
    // from the hole's left arm into its right arm, frees the tongue's top (x 3..7, y 4..7).
    const Coords archHole = {{1, 1}, {1, 9}, {9, 9}, {9, 1}, {7, 1}, {7, 7}, {3, 7}, {3, 1}};
    const Coords besideHole = {{10, 4}, {10, 6}, {11, 6}, {11, 4}};
    const Coords tongueHole = {{4, 5}, {4, 6}, {6, 6}, {6, 5}};
    const Coords outline = {{0, 0}, {0, 10}, {12, 10}, {12, 0}};
    struct Case {
        const char* name;
        std::vector<Coords> holes;
        std::size_t pieceHoles; // holes that end up in the freed piece
    };
    const Case cases[] = {
        {"other hole beside the arch", {archHole, besideHole}, 0},
        {"other hole in the freed tongue", {archHole, besideHole, tongueHole}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Polygon2D> polygon = WithHoles(Ring(outline), c.holes);
        const double area = polygon->GetArea();
        const Slice2D result = LinearSlicer::Slice(polygon, Line(2, 4, 8, 4), true);
        ASSERT_EQ(result.polygons.size(), 2u);
        const Polygon2D& piece = *result.polygons[0];
        const Polygon2D& outer = *result.polygons[1];
        EXPECT_EQ(CoordsOf(piece.pointsList), Coords({{7, 4}, {7, 7}, {3, 7}, {3, 4}}));
        EXPECT_EQ(CoordsOf(outer.pointsList), outline);
        ASSERT_EQ(outer.holesList.size(), 2u);
        EXPECT_EQ(CoordsOf(outer.holesList[0]->pointsList),
                  Coords({{1, 1}, {1, 9}, {9, 9}, {9, 1}, {7, 1}, {7, 4}, {3, 4}, {3, 1}}));
        EXPECT_EQ(outer.holesList[1], polygon->holesList[1]);
        ASSERT_EQ(piece.holesList.size(), c.pieceHoles);
        if (c.pieceHoles == 1) {
            EXPECT_EQ(piece.holesList[0], polygon->holesList[2]);
        }
        EXPECT_NEAR(piece.GetArea() + outer.GetArea(), area, 1e-9);
    }
}

TEST(LinearSlicerHoles, AChordFromOneHoleIntoAnotherJoinsThemAndKeepsTheOthers)
{
    Ref<Polygon2D> polygon = WithHoles(Ring({{0, 0}, {0, 4}, {8, 4}, {8, 0}}),
                                       {{{1, 1}, {1, 3}, {3, 3}, {3, 1}},
                                        {{5, 1}, {5, 3}, {7, 3}, {7, 1}},
                                        {{3.5, 3.25}, {3.5, 3.75}, {4.5, 3.75}, {4.5, 3.25}}});
    const double area = polygon->GetArea();
    const Slice2D result = LinearSlicer::Slice(polygon, Line(2, 2, 6, 2), true);
    ASSERT_EQ(result.polygons.size(), 1u);
    const Polygon2D& joined = *result.polygons[0];
    EXPECT_EQ(CoordsOf(joined.pointsList), CoordsOf(polygon->pointsList));
    ASSERT_EQ(joined.holesList.size(), 2u);
    EXPECT_EQ(joined.holesList[0], polygon->holesList[2]);
    EXPECT_NEAR(joined.GetArea(), area, 1e-9);
    EXPECT_EQ(CheckPolygon(joined), "");
}

TEST(LinearSlicerHoles, ALineAlongAHoleSideOpensTheHoleWithoutMakingAPieceOfIt)
{
    // The line y = x + 8 runs along the side (-4.5, 3.5)-(-4, 4) of the triangular hole. The
    // stretch along that side holds no paper; cut as a chord it would turn the hole into a piece.
    // The pieces are the paper on either side, the hole opened up to the line.
    Ref<Polygon2D> polygon = WithHoles(Ring({{-4.5, 2}, {-5.5, 5.5}, {-2, 4.5}}), {{{-4, 3}, {-4.5, 3.5}, {-4, 4}}});
    const double area = polygon->GetArea();
    const Slice2D result = LinearSlicer::Slice(polygon, Line(4, 12, -12, -4), true);
    ASSERT_EQ(result.polygons.size(), 2u) << Text(RingsOf(result.polygons));
    double sum = 0.0;
    for (const Ref<Polygon2D>& piece : result.polygons) {
        EXPECT_TRUE(piece->holesList.empty());
        sum += piece->GetArea();
    }
    EXPECT_NEAR(sum, area, 1e-9) << Text(RingsOf(result.polygons));
}

TEST(LinearSlicerHoles, RefusesAHoleCutThatMissesTheRingsItWouldJoin)
{
    // Stretches handed over as if they ran from the hole out of the paper, into another hole or
    // back into the same hole (tiny pieces, or an edge moved by the grid snapping of an earlier
    // cut, can make the ends of a chord look so) that do not meet the rings they would join.
    // First wholly inside the hole: the cut would leave a polygon without an outline, or with an
    // empty hole.
    Ref<Polygon2D> polygon = WithHoles(Ring(SQUARE_4), {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, {{2.5, 2.5}, {2.5, 3}, {3, 3}, {3, 2.5}}});
    const Ref<Polygon2D> hole = polygon->holesList[0];
    const Coords holeRing = CoordsOf(hole->pointsList);
    const Pair2D inside = Line(1.25, 1.5, 1.75, 1.5);
    EXPECT_TRUE(LinearSlicer::SliceWithOneHole(polygon, inside, hole, nullptr).polygons.empty());
    EXPECT_EQ(CoordsOf(hole->pointsList), holeRing) << "the hole keeps its orientation";
    EXPECT_TRUE(LinearSlicer::SliceWithTwoHoles(polygon, inside, hole, polygon->holesList[1]).polygons.empty());
    // From the hole into the paper, short of the outline: the hole cannot be opened to the outside
    // (the cut would give the hole's own outline as the piece).
    EXPECT_TRUE(LinearSlicer::SliceWithOneHole(polygon, Line(1.5, 1.5, 2.25, 1.5), hole, nullptr).polygons.empty());
    // From the hole up into the paper: it meets the hole's outline once, which splits nothing
    // (the walk would make two triangles of the hole's outline).
    EXPECT_TRUE(LinearSlicer::SliceWithOneHole(polygon, Line(1.5, 1.5, 1.5, 2.5), hole, hole).polygons.empty());
}

// --- the pieces hold all of the paper --------------------------------------------------------

// Tolerance of the area property. A cut changes the paper only where it adds or merges points:
// a crossing is snapped to the half-unit grid (at most 0.005 on each axis, 0.0071 in all), and a
// point within 0.01 of one already in a ring is dropped in favour of it, so every point of a piece
// sits within d = 0.01 of where the exact cut would put it. Moving one point of a ring by d changes
// its area by at most d/2 times the two edges at it, so by at most d * D, D the diameter of the
// source. Each crossing is a point of two rings, and a chord has two crossings: the pieces' areas
// add up to the source's within 4 * d * D per chord. The source's own vertices are on the grid
// here, so snapping does not move them.
double AreaTolerance(const Polygon2D& source, std::size_t chords)
{
    const Rect bounds = source.GetBounds();
    const double diameter = std::hypot(bounds.width, bounds.height);
    return 4.0 * 0.01 * diameter * static_cast<double>(chords);
}

TEST(LinearSlicerSlice, PiecesAddUpToTheSourceArea)
{
    struct Case {
        const char* name;
        Coords ring;
        std::vector<Coords> holes;
    };
    const Case cases[] = {
        {"square", SQUARE_4, {}},
        {"U shape", U_SHAPE, {}},
        {"star", {{0, 4}, {1, 1}, {4, 0}, {1, -1}, {0, -4}, {-1, -1}, {-4, 0}, {-1, 1}}, {}},
        {"square with a hole", SQUARE_4, {{{1, 1}, {1, 3}, {3, 3}, {3, 1}}}},
        {"bar with two holes", {{0, 0}, {0, 4}, {8, 4}, {8, 0}},
         {{{1, 1}, {1, 3}, {3, 3}, {3, 1}}, {{5, 1}, {5, 3}, {7, 3}, {7, 1}}}},
        {"arch hole round a tongue", {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
         {{{1, 1}, {1, 9}, {9, 9}, {9, 1}, {7, 1}, {7, 7}, {3, 7}, {3, 1}}}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 200; ++i) {
            Ref<Polygon2D> polygon = WithHoles(Ring(c.ring), c.holes);
            const double area = polygon->GetArea();
            const Rect bounds = polygon->GetBounds();
            // Through a random point of the bounds at a random angle, reaching past the polygon.
            const double px = bounds.x + unit(random) * bounds.width;
            const double py = bounds.y + unit(random) * bounds.height;
            const double angle = unit(random) * M_PI;
            const double reach = bounds.width + bounds.height;
            const Pair2D line = Line(px - std::cos(angle) * reach, py - std::sin(angle) * reach,
                                     px + std::cos(angle) * reach, py + std::sin(angle) * reach);
            const Slice2D result = LinearSlicer::Slice(polygon, line, true);
            if (result.polygons.empty())
                continue;
            double sum = 0.0;
            for (const Ref<Polygon2D>& piece : result.polygons) {
                sum += piece->GetArea();
                EXPECT_TRUE(piece->IsClockwise()) << "line " << line.ToString();
                EXPECT_EQ(CheckPolygon(*piece), "") << "line " << line.ToString();
            }
            EXPECT_NEAR(sum, area, AreaTolerance(*polygon, result.collisions.size() / 2))
                << "line " << line.ToString() << " pieces " << Text(RingsOf(result.polygons));
        }
    }
}

TEST(Slice2D, CreatesAndEditsItsLists)
{
    const Pair2D line = Line(0, 0, 1, 1);
    Slice2D result = Slice2D::Create(line);
    ASSERT_EQ(result.slice.size(), 2u);
    EXPECT_EQ(result.slice[0], line.A);
    EXPECT_EQ(result.slice[1], line.B);

    Ref<Polygon2D> a = Ring(UNIT_SQUARE);
    Ref<Polygon2D> b = Ring(UNIT_SQUARE);
    result.AddPolygon(a);
    result.AddPolygon(b);
    result.RemovePolygon(Ring(UNIT_SQUARE)); // an equal polygon is another polygon
    result.RemovePolygon(a);
    EXPECT_EQ(result.polygons, PolygonList({b}));
}

} // namespace
} // namespace crease
