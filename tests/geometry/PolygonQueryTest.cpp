/*
 * Checks the questions asked of polygons and point lists: inside or outside, where a segment
 * crosses, what lies nearest, which edge a point is on. The expectations fix what happens exactly
 * on a boundary, at a tie and for degenerate input, and they fix the order of returned points as
 * well as their values. That order matters because crossings steer how a ring is walked anew, and
 * the walk is then fed into a new polygon. Where points are passed through rather than computed,
 * the tests compare the objects themselves.
 */
#include "geometry/GeometryChecks.h"
#include "geometry/Math2D.h"
#include "geometry/Polygon2D.h"
#include "geometry/Vector2DList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace crease {
namespace {

Ref<Vector2D> P(double x, double y) { return Vector2D::New(x, y); }
Pair2D Seg(double ax, double ay, double bx, double by) { return Pair2D(P(ax, ay), P(bx, by)); }

Ref<Polygon2D> Ring(std::initializer_list<std::pair<double, double>> points)
{
    PointList list;
    for (auto [x, y] : points)
        list.push_back(P(x, y));
    return Polygon2D::New(std::move(list));
}

Ref<Polygon2D> UnitSquare() { return Ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}}); }

void ExpectPoints(const PointList& list, std::initializer_list<std::pair<double, double>> expected, const char* what)
{
    // The size must match before list[i] is used; on failure only this helper returns, not the
    // test.
    ASSERT_EQ(list.size(), expected.size()) << what;
    std::size_t i = 0;
    for (auto [x, y] : expected) {
        // Crossings are computed, so a rounding error of up to 1e-12 is allowed.
        EXPECT_NEAR(list[i]->x, x, 1e-12) << what << " point " << i;
        EXPECT_NEAR(list[i]->y, y, 1e-12) << what << " point " << i;
        ++i;
    }
}

// A square owns its right and top edges and the corner between them, but not the left and bottom
// ones. In a grid of such squares a point on a shared edge therefore belongs to exactly one of
// them.
TEST(PointInPoly, QuadrantRuleDecidesTheBoundary)
{
    struct Case { double x, y; bool inside; };
    const Case square[] = {
        {0.5, 0.5, true},
        {1, 0.5, true},  {0.5, 1, true},  {1, 1, true},                    // right, top, top-right
        {0, 0.5, false}, {0.5, 0, false}, {0, 0, false}, {0, 1, false}, {1, 0, false},
        {1.5, 0.5, false}, {-0.5, 0.5, false}, {0.5, 1.0000001, false},
    };
    // Running the same table over the reversed ring shows that the answer does not depend on
    // direction.
    for (bool reversed : {false, true}) {
        Ref<Polygon2D> poly = reversed ? UnitSquare()->Reverse() : UnitSquare();
        for (const Case& c : square)
            EXPECT_EQ(Math2D::PointInPoly(Vector2D(c.x, c.y), *poly), c.inside)
                << "(" << c.x << ", " << c.y << ") reversed=" << reversed;
    }
    // At height 1 the sloping sides are at x = 0.5 and x = 1.5: the left one is outside, the right
    // one inside. The apex (1, 2) is outside although it is the highest point.
    const Case triangle[] = {{1.5, 1, true}, {0.5, 1, false}, {1, 2, false}, {1, 0.5, true}, {1, 0, false}};
    Ref<Polygon2D> tri = Ring({{0, 0}, {2, 0}, {1, 2}});
    for (const Case& c : triangle)
        EXPECT_EQ(Math2D::PointInPoly(Vector2D(c.x, c.y), *tri), c.inside) << "triangle (" << c.x << ", " << c.y << ")";

    EXPECT_FALSE(Math2D::PointInPoly(Vector2D(0.5, 0), *Ring({{0, 0}, {1, 0}}))) << "fewer than three points";
}

TEST(PointInPoly, HolesAlternate)
{
    // Square 0..6 with hole 1..5, which has its own hole 2..4.
    Ref<Polygon2D> outer = Ring({{0, 0}, {0, 6}, {6, 6}, {6, 0}});
    Ref<Polygon2D> hole = Ring({{1, 1}, {1, 5}, {5, 5}, {5, 1}});
    Ref<Polygon2D> island = Ring({{2, 2}, {2, 4}, {4, 4}, {4, 2}});
    // Holes nest, with each level turning the answer round: the island is a hole of the hole, not
    // of the outer square.
    hole->AddHole(island);
    outer->AddHole(hole);
    EXPECT_TRUE(outer->PointInPoly(Vector2D(0.5, 3)));
    EXPECT_FALSE(outer->PointInPoly(Vector2D(1.5, 3))) << "inside the hole";
    // The result is the hole object itself, so a caller can go on working with it.
    EXPECT_EQ(outer->PointInHole(Vector2D(1.5, 3)), hole);
    EXPECT_TRUE(outer->PointInPoly(Vector2D(3, 3))) << "inside the hole's hole";
    // The island takes (3, 3) out of the hole, so no hole contains the point and the returned
    // reference is empty.
    EXPECT_FALSE(outer->PointInHole(Vector2D(3, 3)));
    EXPECT_FALSE(outer->PointInPoly(Vector2D(7, 3)));
}

TEST(RingCrossings, InRingOrderStartingWithTheClosingEdge)
{
    Ref<Polygon2D> square = UnitSquare();
    // Results follow the ring's edges, not the segment's direction. Here the closing edge is not
    // hit, so the left side comes before the right.
    ExpectPoints(Math2D::GetListLineIntersectPoly(Seg(-1, 0.5, 2, 0.5), *square), {{0, 0.5}, {1, 0.5}}, "horizontal");
    // The closing edge (1, 0) -> (0, 0) comes first.
    ExpectPoints(Math2D::GetListLineIntersectPoly(Seg(0.5, -1, 0.5, 2), *square), {{0.5, 0}, {0.5, 1}}, "vertical");
    // The line x + y = 2 meets the corner (1, 1), where two edges end, and both report it.
    // Counting the results is therefore not the same as counting distinct points.
    ExpectPoints(Math2D::GetListLineIntersectPoly(Seg(0, 2, 2, 0), *square), {{1, 1}, {1, 1}},
                 "through a corner: once per edge");
    // A segment wholly inside touches no edge, so an empty list does not mean that the segment is
    // outside.
    EXPECT_TRUE(Math2D::GetListLineIntersectPoly(Seg(0.2, 0.2, 0.8, 0.8), *square).empty());
    EXPECT_TRUE(Math2D::LineIntersectPoly(Seg(0.5, 0.5, 0.5, 3), *square));
    EXPECT_FALSE(Math2D::LineIntersectPoly(Seg(0.2, 0.2, 0.8, 0.8), *square));
    EXPECT_TRUE(Math2D::GetListLineIntersectPoly(Seg(0, 0, 1, 1), Polygon2D()).empty());

    Ref<Polygon2D> holed = Ring({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    Ref<Polygon2D> hole = Ring({{1, 1}, {1, 3}, {3, 3}, {3, 1}});
    Ref<Polygon2D> farHole = Ring({{3.5, 3.5}, {3.5, 3.8}, {3.8, 3.8}});
    holed->AddHole(hole);
    holed->AddHole(farHole);
    // The list is not sorted along the segment: (4, 2) on the outer ring comes before (1, 2) on
    // the hole. The far hole lies above y = 2 and adds nothing.
    ExpectPoints(holed->GetListLineIntersectPoly(Seg(-1, 2, 5, 2)), {{0, 2}, {4, 2}, {1, 2}, {3, 2}},
                 "outer ring first, then the holes");
    const PolygonList touched = holed->LineIntersectHoles(Seg(-1, 2, 5, 2));
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], hole);
}

TEST(PolyInPoly, InsideMeansNoContact)
{
    Ref<Polygon2D> big = Ring({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    struct Case { const char* what; Ref<Polygon2D> inner; bool inside; };
    const Case cases[] = {
        {"strictly inside", Ring({{1, 1}, {1, 2}, {2, 2}, {2, 1}}), true},
        {"shares an edge", Ring({{0, 1}, {0, 2}, {1, 2}, {1, 1}}), false},
        {"crosses the outline", Ring({{3, 1}, {3, 2}, {5, 2}, {5, 1}}), false},
        {"outside", Ring({{5, 5}, {5, 6}, {6, 6}}), false},
    };
    // The containing polygon is the first argument.
    for (const Case& c : cases)
        EXPECT_EQ(Math2D::PolyInPoly(*big, *c.inner), c.inside) << c.what;

    // The same square with a hole: a polygon touching the hole is not inside.
    big->AddHole(Ring({{2, 2}, {2, 3}, {3, 3}, {3, 2}}));
    EXPECT_TRUE(big->PolyInPoly(*Ring({{0.5, 0.5}, {0.5, 1}, {1, 1}})));
    // The corner (2.5, 2.5) lies in the hole, although the outer ring alone would contain the
    // whole square.
    EXPECT_FALSE(big->PolyInPoly(*Ring({{1, 1}, {1, 2.5}, {2.5, 2.5}, {2.5, 1}})));
}

TEST(PointOrdering, SortedByDistanceKeepsObjectsAndTies)
{
    // The distances are 3, 1, 2 and 1, so the second and fourth points tie.
    const PointList list{P(3, 0), P(1, 0), P(2, 0), P(-1, 0)};
    const PointList sorted = Vector2DList::GetListSortedToPoint(list, Vector2D(0, 0));
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0], list[1]) << "the caller's objects";
    EXPECT_EQ(sorted[1], list[3]) << "a tie keeps the earlier point";
    EXPECT_EQ(sorted[2], list[2]);
    EXPECT_EQ(sorted[3], list[0]);

    // A point beyond the 1e10 selection range (or NaN) must neither hang nor be lost.
    const PointList odd{P(2e10, 0), P(std::numeric_limits<double>::quiet_NaN(), 0), P(1, 0)};
    const PointList result = Vector2DList::GetListSortedToPoint(odd, Vector2D(0, 0));
    ASSERT_EQ(result.size(), 3u);
    // The reachable point comes first, then the two that no distance comparison can select, in the
    // order they were given.
    EXPECT_EQ(result[0], odd[2]);
    EXPECT_EQ(result[1], odd[0]);
    EXPECT_EQ(result[2], odd[1]);
}

TEST(PointOrdering, RingRewalkedFromTheFirstCrossing)
{
    Ref<Polygon2D> square = UnitSquare();
    const PointList& ring = square->pointsList;
    // The vertical x = 0.5 crosses the closing edge (1, 0)->(0, 0) first and the edge
    // (0, 1)->(1, 1) second.
    const PointList walked = Vector2DList::GetListStartingIntersectLine(ring, Seg(0.5, -1, 0.5, 2));
    // The walk starts at the first crossing, inserts the second between (0, 1) and (1, 1), and
    // repeats both crossings at the end: four vertices and four crossing entries.
    ExpectPoints(walked, {{0.5, 0}, {0, 0}, {0, 1}, {0.5, 1}, {1, 1}, {1, 0}, {0.5, 0}, {0.5, 1}}, "walk");
    EXPECT_EQ(walked[1], ring[0]) << "vertices are the ring's own objects";
    EXPECT_EQ(walked[4], ring[2]);

    Polygon2D rebuilt;
    // AddPoints refuses points that lie on earlier ones, so the two repeated crossings disappear
    // and six points remain.
    rebuilt.AddPoints(walked);
    ExpectPoints(rebuilt.pointsList, {{0.5, 0}, {0, 0}, {0, 1}, {0.5, 1}, {1, 1}, {1, 0}}, "after AddPoints");
    EXPECT_EQ(CheckPolygon(rebuilt), "");

    // With no crossing there is no place to start, and the result is empty rather than the
    // unchanged ring.
    EXPECT_TRUE(Vector2DList::GetListStartingIntersectLine(ring, Seg(2, 2, 3, 3)).empty());
}

TEST(EdgeLookup, VertexEdgeOrNothing)
{
    Ref<Polygon2D> poly = Ring({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    // The expected pair is a kind and an index: 2 for a vertex, 1 for an edge, 0 with index -1 for
    // neither. An edge is numbered by its first vertex, so edge 3 runs from vertex 3 back to
    // vertex 0.
    struct Case { double x, y; int kind, index; };
    const Case cases[] = {
        {2.0005, 2, 2, 2},  // within 0.001 of vertex 2
        {1, 2, 1, 1},       // midpoint of the edge from vertex 1 to 2
        {2, 1, 1, 2},
        {1, 0, 1, 3},       // on the closing edge
        {1, 1, 0, -1},
        {0, 3, 0, -1},      // on the line of an edge but past its end
    };
    for (const Case& c : cases)
        EXPECT_EQ(poly->CheckPointInEdgePolygon(Vector2D(c.x, c.y)), std::make_pair(c.kind, c.index))
            << "(" << c.x << ", " << c.y << ")";

    // The triangle shares a corner and part of an edge with the square and still counts as inside,
    // unlike in PolyInPoly, where contact is enough to refuse.
    EXPECT_TRUE(Ring({{0, 0}, {0, 1}, {1, 1}})->CheckPolygonInsidePolygon(poly->pointsList));
    EXPECT_FALSE(Ring({{0, 0}, {0, 3}, {1, 1}})->CheckPolygonInsidePolygon(poly->pointsList));
}

} // namespace
} // namespace crease
