/*
 * Checks how polygons are built, turned, measured, transformed and thinned out, and how the
 * geometry checkers report broken ones. Points pass through AddPoint's snapping and its refusal of
 * near neighbours, which is why results can be compared exactly and why a transform may return
 * fewer points than it was given. Several operations hand on the same point objects instead of
 * copies, so identity is tested beside the coordinates: changing a point through one polygon can
 * change another.
 */
#include "geometry/GameExtension.h"
#include "geometry/GeometryChecks.h"
#include "geometry/Polygon2D.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace crease {
namespace {

Ref<Vector2D> P(double x, double y) { return Vector2D::New(x, y); }

Ref<Polygon2D> Ring(std::initializer_list<std::pair<double, double>> points)
{
    PointList list;
    for (auto [x, y] : points)
        list.push_back(P(x, y));
    return Polygon2D::New(std::move(list));
}

Ref<Polygon2D> UnitSquare() { return Ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}}); }

// Compares coordinates exactly, without a tolerance, and then runs CheckPolygon, so a ring with
// the right numbers but a point object used twice still fails.
void ExpectRing(const Polygon2D& poly, std::initializer_list<std::pair<double, double>> expected, const char* what)
{
    ASSERT_EQ(poly.pointsList.size(), expected.size()) << what << ": " << poly.ToString();
    std::size_t i = 0;
    for (auto [x, y] : expected) {
        EXPECT_EQ(poly.pointsList[i]->x, x) << what << " point " << i;
        EXPECT_EQ(poly.pointsList[i]->y, y) << what << " point " << i;
        ++i;
    }
    EXPECT_EQ(CheckPolygon(poly), "") << what;
}

// Each coordinate is doubled and, if that is within about 0.01 of a whole number, replaced by half
// of that number. 0.503 doubled is 1.006 and becomes 0.5; 0.0049 doubled is 0.0098 and becomes 0,
// but 0.0051 doubled is 0.0102 and stays.
TEST(AddPoint, SnapsEachCoordinateToTheHalfUnitGrid)
{
    struct Case { double x, y, ex, ey; };
    const Case cases[] = {
        {0.503, 1.2, 0.5, 1.2},
        {0.2501, 7.9973, 0.2501, 8},
        {-0.996, 2.2504, -1, 2.2504},        // 2.2504 doubled is 4.5008: far from a whole number
        {0.75, 3.004, 0.75, 3},               // 1.5 is exactly halfway: too far either way
        {0.0049, -0.0049, 0, 0},
        {0.0051, 1e-9, 0.0051, 0},
    };
    for (const Case& c : cases) {
        // A fresh polygon for each case, so no earlier point can cause a refusal; index -1
        // appends.
        Polygon2D poly;
        poly.AddPoint(P(c.x, c.y), -1);
        ASSERT_EQ(poly.pointsList.size(), 1u);
        EXPECT_EQ(poly.pointsList[0]->x, c.ex) << c.x;
        EXPECT_EQ(poly.pointsList[0]->y, c.ey) << c.y;
    }
}

TEST(AddPoint, RefusesPointsNearAnyPointOfTheRingButSnapsThemFirst)
{
    Ref<Polygon2D> poly = Ring({{0, 0}, {3, 0}, {3, 3}});
    Ref<Vector2D> nearVertex = P(3.004, 0.2);
    Ref<Vector2D> refused = P(3.0009, 0.2048);
    poly->AddPoint(nearVertex, -1);
    EXPECT_EQ(poly->pointsList.size(), 4u) << "0.2 from (3, 0) is a new point";
    // Snapping moves x from 3.0009 to 3 before the distance is measured, so (3, 0.2048) is
    // compared with the stored (3, 0.2).
    poly->AddPoint(refused, -1);
    EXPECT_EQ(poly->pointsList.size(), 4u) << "0.0048 from (3, 0.2)";
    EXPECT_FALSE(Contains(poly->pointsList, refused));
    // The caller's object is changed even when the polygon does not take it, so its old
    // coordinates must not be relied on afterwards.
    EXPECT_EQ(refused->x, 3.0) << "snapped in place although refused";
    EXPECT_EQ(refused->y, 0.2048);

    // A near-duplicate of a point that is not a neighbour is refused as well.
    Ref<Vector2D> nearStart = P(0.1, 0.1);
    // The close point is the second of four, whereas an appended point would sit between the last
    // and the first; the search must therefore cover the whole ring.
    Polygon2D small(PointList{P(5, 5), P(0.1, 0.1 + 0.009), P(5, 9), P(9, 9)});
    small.AddPoint(nearStart, -1);
    EXPECT_EQ(small.pointsList.size(), 4u);

    Polygon2D ordered;
    // The overloads without an index append, so (2, 2) and (3, 3) keep their order behind the
    // point inserted at 0.
    ordered.AddPoint(2.0f, 2.0f);
    ordered.AddPoint(P(1, 1), 0);
    ordered.AddPoint(glm::vec2(3, 3));
    ExpectRing(ordered, {{1, 1}, {2, 2}, {3, 3}}, "index 0 inserts at the front");
}

TEST(PolygonShape, OrientationNormaliseAndRearrange)
{
    Ref<Polygon2D> cw = UnitSquare();
    Ref<Polygon2D> ccw = cw->Reverse();
    EXPECT_TRUE(cw->IsClockwise());
    EXPECT_FALSE(ccw->IsClockwise());
    EXPECT_FALSE(Ring({{0, 0}, {1, 1}})->IsClockwise()) << "fewer than three points";
    // The reversed polygon is a new one over the same points, so moving a point through either
    // ring moves it in both.
    EXPECT_EQ(ccw->pointsList[0], cw->pointsList[3]) << "Reverse keeps the point objects";

    Ref<Polygon2D> hole = Ring({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}});  // counter-clockwise
    ccw->AddHole(hole);
    // Works in place and turns the ring clockwise; reversing twice gives the original order back,
    // which the loop below checks object by object.
    ccw->Normalize();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ccw->pointsList[i], cw->pointsList[i]) << "Normalize restores the order, same objects";
    EXPECT_TRUE(hole->IsClockwise()) << "holes are normalised too";

    // A polygon that already runs the requested way is returned itself, not as a copy; only the
    // other direction yields a new one. A caller may therefore be changing its own input.
    EXPECT_EQ(GameExtension::Rearrange(cw, true), cw);
    Ref<Polygon2D> flipped = GameExtension::Rearrange(cw, false);
    EXPECT_FALSE(flipped == cw);
    EXPECT_FALSE(flipped->IsClockwise());
}

TEST(PolygonShape, AreaBoundsAndBoundary)
{
    for (bool reversed : {false, true}) {
        Ref<Polygon2D> square = reversed ? UnitSquare()->Reverse() : UnitSquare();
        // The area has no sign, so both directions give 1. The 0.5 x 0.5 hole then takes away
        // 0.25, and these values are exact in binary, which allows a comparison without tolerance.
        EXPECT_EQ(square->GetArea(), 1.0);
        Ref<Polygon2D> hole = Ring({{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}});
        square->AddHole(reversed ? hole->Reverse() : hole);
        EXPECT_EQ(square->GetArea(), 0.75);
    }
    EXPECT_EQ(Polygon2D().GetArea(), 0.0);

    Ref<Polygon2D> shape = Ring({{2.5, 2}, {1, 4}, {4, 6}, {3, 3}});
    // The rectangle holds the lower left corner and the size: x from 1 to 4 is a width of 3, y
    // from 2 to 6 a height of 4.
    EXPECT_EQ(shape->GetBounds(), (Rect{1, 2, 3, 4}));
    float bot = 0, left = 0, top = 0, right = 0;
    shape->GetBoudary(bot, left, top, right);
    // GetBoudary returns edge positions instead, so right is 4 and top is 6. They are put into a
    // Rect here merely to compare four numbers at once.
    EXPECT_EQ((Rect{left, bot, right, top}), (Rect{1, 2, 4, 6}));
    Ref<Polygon2D> box = shape->GetBoudaryPolygon();
    ExpectRing(*box, {{1, 2}, {1, 6}, {4, 6}, {4, 2}}, "boundary polygon");
    EXPECT_TRUE(box->IsClockwise());
    EXPECT_EQ(shape->ToString(""), "Points (2.5, 2) (1, 4) (4, 6) (3, 3)");
}

TEST(PolygonShape, LeftSideOfLine)
{
    struct Case { const char* what; Ref<Polygon2D> poly; double ax, ay, bx, by; bool left; };
    const Case cases[] = {
        {"square above the x axis", UnitSquare(), 0, 0, 1, 0, true},
        {"same line reversed", UnitSquare(), 1, 0, 0, 0, false},
        {"all points on the ray ahead", Ring({{1, 0}, {2, 0}, {3, 0}}), 0, 0, 1, 0, false},
        {"on the line behind A counts as left", Ring({{-2, 0}, {-1, 0}}), 0, 0, 1, 0, true},
        {"one point right", Ring({{0, 1}, {1, 1}, {1, -0.1}}), 0, 0, 1, 0, false},
        // Within one degree of the ray: ignored although slightly to the right.
        {"nearly on the ray", Ring({{0, 1}, {10, -0.1}}), 0, 0, 1, 0, true},
    };
    // Points within one degree of the ray ahead of A are ignored, so (10, -0.1), about 0.6 degrees
    // off, does no harm, while (1, -0.1), almost 6 degrees off, makes the answer false. If every
    // point is ignored, the answer is false as well.
    for (const Case& c : cases)
        EXPECT_EQ(c.poly->CheckPolygonIsLeftSideOfLine(Pair2D(P(c.ax, c.ay), P(c.bx, c.by))), c.left) << c.what;
}

TEST(PolygonTransforms, WorldAndLocalSpace)
{
    // The scale is applied to a point first and the translation second: (1, 1) becomes (2, 2) and
    // then (12, 4).
    const glm::mat4 localToWorld = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(10, 2, 0)), glm::vec3(2, 2, 1));
    Ref<Polygon2D> local = UnitSquare();
    local->AddHole(Ring({{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}}));
    Ref<Polygon2D> world = local->ToWorldSpace(localToWorld);
    ExpectRing(*world, {{10, 2}, {10, 4}, {12, 4}, {12, 2}}, "world");
    ASSERT_EQ(world->holesList.size(), 1u);
    ExpectRing(*world->holesList[0], {{10.5, 2.5}, {10.5, 3.5}, {11.5, 3.5}}, "world hole");
    // ToLocalSpace takes the same local-to-world matrix and inverts its effect itself; passing an
    // inverted matrix would transform the wrong way.
    ExpectRing(*world->ToLocalSpace(localToWorld), {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, "back to local");

    // Points that land within 0.01 of each other keep only the first.
    const glm::mat4 squash = glm::scale(glm::mat4(1.0f), glm::vec3(0.001f, 1, 1));
    // x = 3 shrinks to 0.003 and snaps to 0. (3, 0) then coincides with (0, 0), and the surviving
    // (0, 2) comes from (3, 2), since the original (0, 2) arrives last and is refused.
    ExpectRing(*Ring({{0, 0}, {3, 0}, {3, 2}, {0, 2}})->ToWorldSpace(squash), {{0, 0}, {0, 2}}, "squashed");
}

TEST(PolygonTransforms, ScaleMirrorAndOffset)
{
    const Vector2D center(1, 1);
    // Distances from the centre are scaled: (2, 3) is 1 and 2 away, becomes 2 and 1 away, and ends
    // at (3, 2).
    Ref<Polygon2D> scaled = Ring({{1, 1}, {2, 1}, {2, 3}})->ToScale(glm::vec2(2, 0.5f), &center);
    ExpectRing(*scaled, {{1, 1}, {3, 1}, {3, 2}}, "scaled about (1, 1)");

    // Mirroring across y = x swaps the coordinates and keeps the order of the points, so a
    // clockwise ring comes out counter-clockwise.
    Ref<Polygon2D> mirrored = UnitSquare()->MirrorPolygon(Pair2D(P(0, 0), P(1, 1)));
    ExpectRing(*mirrored, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "mirrored across the diagonal");

    Ref<Polygon2D> square = UnitSquare();
    Ref<Vector2D> first = square->pointsList[0];
    // The returned polygon shares its points with the source, so the source has moved too and must
    // not be used as a copy of the old position.
    Ref<Polygon2D> moved = square->ToOffset(Vector2D(2, 0));
    EXPECT_EQ(first->x, 2.0) << "the source's own points move";
    EXPECT_EQ(moved->pointsList[0], first);
}

TEST(PolygonShape, OptimizeRemovesNearlyStraightVertices)
{
    // (1, 0.001) is almost straight; (2, 0) is straight too but slides into the examined slot
    // after the removal and survives this pass.
    Ref<Polygon2D> poly = Ring({{0, 0}, {1, 0.001}, {2, 0}, {3, 0}, {3, 3}, {0, 3}});
    poly->OptimizePointList();
    ExpectRing(*poly, {{0, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}}, "one pass");
    // A single pass can leave one of two neighbouring straight vertices behind, so a caller that
    // wants none left has to repeat it.
    poly->OptimizePointList();
    ExpectRing(*poly, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, "second pass");
}

TEST(GameExtensionHelpers, ContainsWithThresholdIsStrict)
{
    const PointList list{P(0, 0), P(5, 5)};
    EXPECT_TRUE(GameExtension::ContainsWithThreshold(list, Vector2D(5, 5.25), 0.5f));
    // The distance is exactly 0.5, and both numbers are exact in binary, so the limit itself is
    // tested: equal is not close enough.
    EXPECT_FALSE(GameExtension::ContainsWithThreshold(list, Vector2D(5, 5.5), 0.5f));
    const std::vector<glm::vec2> floats{{0, 0}, {1, 1}};
    EXPECT_TRUE(GameExtension::ContainsWithThreshold(floats, glm::vec2(1, 1.0009f), 0.001f));
    EXPECT_FALSE(GameExtension::ContainsWithThreshold(floats, glm::vec2(1, 1.5f), 0.5f));
    EXPECT_EQ(GameExtension::ListVector2DToString(list), "Points (0, 0) (5, 5)");
}

} // namespace
} // namespace crease

namespace crease {
namespace {

TEST(GeometryChecks, ReportRepeatedObjectsAndHoleCycles)
{
    Ref<Vector2D> a = Vector2D::New(0, 0);
    // Two separate objects at one place pass, because the check looks for a point object used
    // twice; such sharing would move both corners at once.
    EXPECT_EQ(CheckRing({a, Vector2D::New(0, 0)}), "") << "equal coordinates are fine, identity is not";
    EXPECT_EQ(CheckRing({a, Vector2D::New(1, 0), a}), "point 2 (0, 0) repeats an earlier point object at position 0");
    EXPECT_EQ(CheckRing({a, nullptr}), "point 1 is missing");

    Ref<Polygon2D> outer = Polygon2D::New(PointList{Vector2D::New(0, 0), Vector2D::New(4, 0), Vector2D::New(4, 4)});
    Ref<Polygon2D> hole = Polygon2D::New(PointList{Vector2D::New(1, 1), Vector2D::New(2, 1), Vector2D::New(2, 2)});
    outer->AddHole(hole);
    EXPECT_EQ(CheckPolygon(*outer), "");
    // Each fault is undone before the next is introduced, so every message belongs to one cause
    // only.
    hole->pointsList.push_back(hole->pointsList[0]);
    EXPECT_EQ(CheckPolygon(*outer), "hole 0: point 3 (1, 1) repeats an earlier point object at position 0");
    hole->pointsList.pop_back();
    outer->AddHole(hole);
    EXPECT_EQ(CheckPolygon(*outer), "hole 1 repeats an earlier hole object");
    outer->holesList.pop_back();
    hole->AddHole(outer);
    // The prefix is the path to the fault: hole 0 of the outer polygon, whose own hole 0 is the
    // outer polygon again. Following the holes without this check would never end.
    EXPECT_EQ(CheckPolygon(*outer), "hole 0: hole 0 contains the polygon that holds it");
    hole->holesList.clear();  // break the cycle so both are freed
}

} // namespace
} // namespace crease
