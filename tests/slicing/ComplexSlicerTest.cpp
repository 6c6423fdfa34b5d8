#include "core/Log.h"
#include "geometry/GeometryChecks.h"
#include "geometry/Polygon2D.h"
#include "geometry/Polyline2D.h"
#include "slicing/ComplexCollision.h"
#include "slicing/ComplexSlicer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace crease {
namespace {

using Coords = std::vector<std::pair<double, double>>;

PointList Points(const Coords& coords)
{
    PointList list;
    for (auto [x, y] : coords)
        list.push_back(Vector2D::New(x, y));
    return list;
}

Ref<Polygon2D> Ring(const Coords& coords, const std::vector<Coords>& holes = {})
{
    Ref<Polygon2D> polygon = Polygon2D::New(Points(coords));
    for (const Coords& hole : holes)
        polygon->AddHole(Polygon2D::New(Points(hole)));
    return polygon;
}

Coords CoordsOf(const PointList& points)
{
    Coords coords;
    for (const Ref<Vector2D>& p : points)
        coords.emplace_back(p->x, p->y);
    return coords;
}

double TotalArea(const PolygonList& pieces)
{
    double area = 0.0;
    for (const Ref<Polygon2D>& piece : pieces)
        area += piece->GetArea();
    return area;
}

const Coords SQUARE_2 = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
const Coords SQUARE_4 = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
const Coords MIDDLE_HOLE = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};

// --- cuts of a plain square ---------------------------------------------------------------------

TEST(ComplexSlicerSlice, CutsASquareAlongAPolyline)
{
    struct Case {
        const char* name;
        Coords polyline;
        std::vector<Coords> pieces;
        std::vector<LogId> warnings = {};
    };
    const Case cases[] = {
        // The ends of the path inside the paper lie 0.001 from the outline and snap onto it.
        {"a bend cuts a corner off",
         {{-1, 1}, {1, 1}, {1, -1}},
         {{{2, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {2, 2}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}}},
        // In and out through one edge: the bite and the rest around it.
        {"in and out through the bottom edge",
         {{0.5, -1}, {0.5, 1}, {1.5, 1}, {1.5, -1}},
         {{{2, 0}, {1.5, 0}, {1.5, 1}, {0.5, 1}, {0.5, 0}, {0, 0}, {0, 2}, {2, 2}},
          {{1.5, 0}, {1.5, 1}, {0.5, 1}, {0.5, 0}}}},
        // Across, round the outside and back across: two stretches, three pieces.
        {"across twice",
         {{-1, 0.5}, {3, 0.5}, {3, 1.5}, {-1, 1.5}},
         {{{0, 0}, {0, 0.5}, {2, 0.5}, {2, 0}}, {{0, 0.5}, {0, 1.5}, {2, 1.5}, {2, 0.5}}, {{0, 2}, {2, 2}, {2, 1.5}, {0, 1.5}}}},
        // Found at the end of one edge and the start of the next: one crossing, one switch.
        {"through a corner", {{-1, 3}, {1, 1}, {3, 1}},
         {{{0, 0}, {0, 2}, {1, 1}, {2, 1}, {2, 0}}, {{0, 2}, {2, 2}, {2, 1}, {1, 1}}}},
        // The second stretch runs down the edge the first one made, then across the big piece
        // through a corner and an edge (three crossings): neither piece is cut again.
        {"back down along its own cut", {{-1, 1}, {1, 1}, {1, 3}, {1, -1}},
         {{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 0}}, {{0, 2}, {1, 2}, {1, 1}, {0, 1}}},
         {LogId::SliceUnexpectedError}},
        {"ends inside", {{-1, 1}, {1, 1}}, {}},
        {"stays outside", {{-1, 3}, {3, 3}, {3, 5}}, {}},
        {"a single point", {{1, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Ref<Polygon2D> square = Ring(SQUARE_2);
        const Slice2D result = ComplexSlicer::Slice(square, Points(c.polyline), SliceType::Regular, true);
        std::vector<Coords> rings;
        for (const Ref<Polygon2D>& piece : result.polygons) {
            rings.push_back(CoordsOf(piece->pointsList));
            EXPECT_EQ(CheckPolygon(*piece), "");
        }
        EXPECT_EQ(rings, c.pieces);
        if (!c.pieces.empty()) {
            EXPECT_NEAR(TotalArea(result.polygons), 4.0, 1e-9);
        }
        std::vector<LogId> warnings;
        for (const LogLine& line : log.Lines())
            if (line.level == LogLevel::Warning)
                warnings.push_back(line.id);
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST(ComplexSlicerSlice, RefusesAStretchThatCrossesItself)
{
    const Coords cases[] = {
        // Turns back and crosses its own first segment inside the square.
        {{-1, 1}, {1.5, 1}, {1.5, 1.5}, {1, 1.5}, {1, 0.5}, {3, 0.5}},
        // In and straight back out along itself through a corner: a slit of no width.
        {{-1, -1}, {1, 1}, {-1, -1}},
    };
    for (const Coords& polyline : cases) {
        SCOPED_TRACE(polyline.size());
        LogCapture log;
        const Slice2D result = ComplexSlicer::Slice(Ring(SQUARE_2), Points(polyline), SliceType::Regular, true);
        EXPECT_TRUE(result.polygons.empty());
        EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
        EXPECT_EQ(log.Count(LogId::SliceCrossesItself), 1u);
    }
}

TEST(ComplexSlicerSingleSlice, RefusesEndsInsideThePaperUnlessTold)
{
    LogCapture log;
    const PointList stretch = Points({{1, -1}, {1, 1.5}});
    EXPECT_TRUE(ComplexSlicer::SingleSlice(Ring(SQUARE_2), stretch, SliceType::Regular, false).polygons.empty());
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(log.Count(LogId::SliceIncorrectSplit), 1u);
}

// --- holes --------------------------------------------------------------------------------------

TEST(ComplexSlicerHoles, OpensJoinsAndGrowsHoles)
{
    struct Case {
        const char* name;
        Coords outer;
        std::vector<Coords> holes;
        Coords polyline;
        std::size_t pieces;
        std::vector<std::size_t> holesPerPiece;
        std::vector<double> areas;
    };
    const Case cases[] = {
        // In through the outline and out through the hole, twice: the hole is opened, then the
        // opened ring is cut in two.
        {"enters and leaves the hole", SQUARE_4, {MIDDLE_HOLE},
         {{-1, 2}, {0.5, 2.5}, {2, 2}, {3.5, 2.5}, {5, 2}}, 2, {0, 0}, {5.1665, 6.8336}},
        // Ends in the hole: one polygon, its ring round the outline, along the cut, round the hole.
        {"opens the hole to the outside", SQUARE_4, {MIDDLE_HOLE},
         {{-1, 2}, {0.5, 2.5}, {2, 2}}, 1, {0}, {12.0}},
        {"joins two holes", {{0, 0}, {0, 3}, {6, 3}, {6, 0}},
         {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, {{4, 1}, {4, 2}, {5, 2}, {5, 1}}},
         {{1.5, 1.5}, {3, 2.5}, {4.5, 1.5}}, 1, {1}, {16.0}},
        // Out of the hole and back into it: the paper between the cut and the hole comes free, and
        // the hole grows by it.
        {"out of the hole and back", SQUARE_4, {MIDDLE_HOLE},
         {{2, 2.5}, {2, 3.5}, {2.5, 3.5}, {2.5, 2.5}}, 2, {0, 1}, {0.25, 11.75}},
        // The other holes stay where they are.
        {"opening one hole keeps the other", {{0, 0}, {0, 3}, {6, 3}, {6, 0}},
         {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, {{4, 1}, {4, 2}, {5, 2}, {5, 1}}},
         {{-1, 1.5}, {0.5, 1.7}, {1.5, 1.5}}, 1, {1}, {16.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const Slice2D result = ComplexSlicer::Slice(Ring(c.outer, c.holes), Points(c.polyline), SliceType::Regular, true);
        ASSERT_EQ(result.polygons.size(), c.pieces);
        for (std::size_t i = 0; i < c.pieces; ++i) {
            const Polygon2D& piece = *result.polygons[i];
            EXPECT_EQ(CheckPolygon(piece), "") << i;
            EXPECT_EQ(piece.holesList.size(), c.holesPerPiece[i]) << i;
            // Within the grid snap and the 0.001 by which path ends sit inside the paper.
            EXPECT_NEAR(piece.GetArea(), c.areas[i], 0.002) << i;
        }
    }
}

TEST(ComplexSlicerHoles, SlitRingsGoThroughTheCutTwiceOnDistinctPoints)
{
    const Slice2D result =
        ComplexSlicer::Slice(Ring(SQUARE_4, {MIDDLE_HOLE}), Points({{-1, 2}, {1.5, 2}}), SliceType::Regular, true);
    ASSERT_EQ(result.polygons.size(), 1u);
    const PointList& ring = result.polygons[0]->pointsList;
    // Round the outline from the cut, in to the hole, round the hole the other way, back out.
    EXPECT_EQ(CoordsOf(ring), Coords({{0, 2}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {0, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 2}}));
    EXPECT_EQ(CheckRing(ring), "");
}

TEST(ComplexSlicerInside, CutsAClosedPolylineOutOfThePaper)
{
    struct Case {
        SliceType type;
        Coords polyline;
        std::size_t pieces;
    };
    const Case cases[] = {
        {SliceType::SliceHole, {{1, 1}, {1, 2}, {2, 1}}, 1},
        {SliceType::FillSlicedHole, {{1, 1}, {1, 2}, {2, 1}, {1, 1}}, 2},
        // Reaching outside the paper it is an ordinary cut.
        {SliceType::SliceHole, {{1, 1}, {1, 5}, {2, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        LogCapture log;
        const Slice2D result = ComplexSlicer::Slice(Ring(SQUARE_4), Points(c.polyline), c.type, true);
        ASSERT_EQ(result.polygons.size(), c.pieces);
        if (c.pieces == 0)
            continue;
        const Polygon2D& outer = *result.polygons[0];
        ASSERT_EQ(outer.holesList.size(), 1u);
        EXPECT_TRUE(outer.holesList[0]->IsClockwise());
        EXPECT_DOUBLE_EQ(outer.GetArea(), 15.5);
        if (c.pieces == 2) {
            EXPECT_EQ(CoordsOf(result.polygons[1]->pointsList), Coords({{1, 1}, {1, 2}, {2, 1}}));
        }
    }
}

// --- the classification of a polyline -------------------------------------------------------------

TEST(ComplexCollisionTest, ClassifiesCrossingsAndInsidePoints)
{
    const Ref<Polygon2D> square = Ring(SQUARE_2);
    ComplexCollision c(*square, Points({{-1, 1}, {1, 1}, {1, 1.5}, {3, 1.5}}));
    EXPECT_FALSE(c.error);
    EXPECT_EQ(c.collisionCount, 2);
    EXPECT_EQ(CoordsOf(c.GetPoints()), Coords({{0, 1}, {1, 1}, {1, 1.5}, {2, 1.5}}));
    EXPECT_EQ(CoordsOf(c.GetPointsInside()), Coords({{1, 1}, {1, 1.5}}));
    EXPECT_NEAR(c.outside.A->x, -0.001, 1e-9);
    EXPECT_NEAR(c.inside.A->x, 0.001, 1e-9);
    EXPECT_NEAR(c.outside.B->x, 2.001, 1e-9);
    EXPECT_NEAR(c.inside.B->x, 1.999, 1e-9);
    // The probe from just outside to just outside crosses the left and right edges.
    EXPECT_EQ(c.polygonCollisionPairs.size(), 2u);

    c.Reverse();
    EXPECT_EQ(CoordsOf(c.GetPointsInside()), Coords({{1, 1.5}, {1, 1}}));
    EXPECT_NEAR(c.inside.A->x, 1.999, 1e-9);

    // One segment through three edges of a U is an error.
    ComplexCollision u(*Ring({{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}}), Points({{-1, 2}, {2.5, 2}}));
    EXPECT_TRUE(u.error);
}

TEST(ComplexCollisionTest, InsidePlusDropsPointsCloseToTheirSuccessor)
{
    // A stretch whose inside point lies within 0.01 of where it leaves: the inside point goes.
    ComplexCollision c(*Ring(SQUARE_2), Points({{-1, 1}, {1.995, 1}, {3, 1}}));
    const PointList plus = c.GetPointsInsidePlus();
    ASSERT_EQ(plus.size(), 2u);
    EXPECT_EQ(plus.front(), c.inside.A);
    EXPECT_EQ(plus.back(), c.inside.B);
}

// --- polyline queries ---------------------------------------------------------------------------

TEST(PolylineQueries, SelfCrossingAndCrossingARing)
{
    struct Case {
        const char* name;
        Coords polyline;
        bool crossesItself;
        bool crossesSquare;
    };
    const Case cases[] = {
        {"straight", {{-1, 1}, {3, 1}}, false, true},
        {"bend", {{-1, 1}, {1, 1}, {1, 3}}, false, true},
        {"loop", {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {1, 1.5}, {1, 0.2}}, true, false},
        {"touches a corner", {{-1, 1}, {0, 2}, {-1, 3}}, false, true},
        {"outside", {{3, 3}, {4, 4}, {5, 3}}, false, false},
    };
    const Ref<Polygon2D> square = Ring(SQUARE_2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PointList polyline = Points(c.polyline);
        EXPECT_EQ(Math2D::SliceIntersectItself(polyline), c.crossesItself);
        EXPECT_EQ(Math2D::SliceIntersectPoly(polyline, *square), c.crossesSquare);
    }
    // A closed loop shares its first point object with its last segment: not a self-crossing.
    PointList loop = Points({{0, 0}, {1, 0}, {1, 1}});
    loop.push_back(loop.front());
    EXPECT_FALSE(Math2D::SliceIntersectItself(loop));
}

TEST(PolylineQueries, CrossingsWithASegmentAndHoles)
{
    const PointList zigzag = Points({{0, 0}, {1, 2}, {2, 0}, {3, 2}});
    const Pair2D across(Vector2D::New(-1, 1), Vector2D::New(4, 1));
    EXPECT_EQ(CoordsOf(Math2D::GetListLineIntersectSlice(across, zigzag)), Coords({{0.5, 1}, {1.5, 1}, {2.5, 1}}));
    EXPECT_TRUE(Math2D::LineIntersectSlice(across, zigzag));
    EXPECT_FALSE(Math2D::LineIntersectSlice(Pair2D(Vector2D::New(-1, 3), Vector2D::New(4, 3)), zigzag));

    const Ref<Polygon2D> holed = Ring({{0, 0}, {0, 3}, {6, 3}, {6, 0}}, {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, {{4, 1}, {4, 2}, {5, 2}, {5, 1}}});
    const PointList intoSecond = Points({{3, 1.5}, {4.5, 1.5}});
    const PolygonList crossed = holed->GetListSliceIntersectHoles(intoSecond);
    ASSERT_EQ(crossed.size(), 1u);
    EXPECT_EQ(crossed[0], holed->holesList[1]);
    EXPECT_TRUE(holed->SliceIntersectPoly(intoSecond));
    EXPECT_FALSE(holed->SliceIntersectPoly(Points({{3, 1.5}, {3, 2.5}})));

    // Re-walked from where the polyline first meets the ring, with a new point to come back to.
    const PointList walk = Vector2DList::GetListStartingIntersectSlice(holed->holesList[0]->pointsList, intoSecond);
    EXPECT_TRUE(walk.empty());
    const PointList fromLeft = Vector2DList::GetListStartingIntersectSlice(holed->pointsList, Points({{-1, 1.5}, {0.5, 1.5}}));
    EXPECT_EQ(CoordsOf(fromLeft), Coords({{0, 1.5}, {0, 3}, {6, 3}, {6, 0}, {0, 0}, {0, 1.5}}));
    EXPECT_NE(fromLeft.front(), fromLeft.back());
}

} // namespace
} // namespace crease
