/*
 * Pins down the numbers and the object identity that the 2D geometry code promises. Points are
 * shared through counted handles, so segments and lists built from them refer to the same objects,
 * and several checks compare handles instead of coordinates. The numeric cases mix exact and
 * tolerant comparisons: exact ones fix where a result is rounded to single precision or snapped,
 * tolerant ones allow for rounding. Most tests run a local table of inputs and expected results
 * through one function, with the boundary values placed close on both sides of a threshold.
 */
#include "core/Log.h"
#include "geometry/Math2D.h"
#include "geometry/Mathd.h"
#include "geometry/Pair2D.h"
#include "geometry/Vector2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace crease {
namespace {

// Makes a new object on every call, so two calls with equal coordinates give points that are equal
// in value but differ in identity.
Ref<Vector2D> P(double x, double y) { return Vector2D::New(x, y); }
Pair2D Seg(double ax, double ay, double bx, double by) { return Pair2D(P(ax, ay), P(bx, by)); }

TEST(SharedPoints, HandlesShareOneObjectAndLookUpsMatchIdentity)
{
    // Both start at (1, 2), yet they are separate objects: the later Set on a leaves twin at (1,
    // 2).
    Ref<Vector2D> a = P(1, 2);
    Ref<Vector2D> twin = P(1, 2);
    PointList list{a, twin};
    Pair2D seg(a, twin);

    a->Set(5, 6);
    EXPECT_EQ(seg.A->x, 5.0) << "a segment refers to the point, it does not copy it";
    // The three holders are the local a, list[0] and seg.A.
    EXPECT_EQ(a->RefCount(), 3);

    Ref<Vector2D> equalButOther = P(1, 2);
    EXPECT_TRUE(equalButOther->Equals(*twin));
    EXPECT_EQ(IndexOf(list, twin), 1);
    // A search by value would return 1 here, because twin is also at (1, 2).
    EXPECT_EQ(IndexOf(list, equalButOther), -1) << "equal coordinates are not the same point";
    EXPECT_FALSE(Remove(list, equalButOther));
    EXPECT_TRUE(Remove(list, twin));
    ASSERT_EQ(list.size(), 1u);
    // What is left must be a, so the removal took the entry at index 1 and not merely some entry.
    EXPECT_EQ(list[0], a);

    Ref<Vector2D> copy = a->Copy();
    EXPECT_FALSE(copy == a);
    EXPECT_EQ(copy->RefCount(), 1) << "a copy starts without the original's holders";
}

TEST(SharedPoints, ReleasedPointsAreReusedSafely)
{
    // Many short-lived points, as the slicer makes them, with some kept alive in between.
    PointList kept;
    for (int round = 0; round < 3000; ++round) {
        // The handle ends with the round, so a point is released at once unless the list took a
        // second handle to it.
        Ref<Vector2D> p = P(round, -round);
        if (round % 7 == 0)
            kept.push_back(p);
    }
    // Entry i was made in round 7 * i, for example kept[3] holds x = 21. A live point overwritten
    // by a later one would show a wrong x, and a reused point with a leftover count would not read
    // 1.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->x, static_cast<double>(i * 7));
        EXPECT_EQ(kept[i]->RefCount(), 1);
    }
}

TEST(VectorPrecision, NormalisedIsSinglePrecisionWithAThreshold)
{
    // The expected values are floats on purpose: 0.6f widened to double is not the double 0.6, so
    // a result computed wholly in double would fail the exact comparison for (3, 4).
    struct Case { double x, y; float ex, ey; };
    const Case cases[] = {
        {0, 0, 0, 0},
        {0.00001, 0, 0, 0},          // length not above the threshold
        {0.000007, 0.000007, 0, 0},  // length ~0.0000099
        {0.00002, 0, 1, 0},
        {3, 4, 0.6f, 0.8f},
        {-2, 0, -1, 0},
    };
    for (const Case& c : cases) {
        const Vector2D n = Vector2D(c.x, c.y).normalized();
        EXPECT_EQ(n.x, static_cast<double>(c.ex)) << c.x << "," << c.y;
        EXPECT_EQ(n.y, static_cast<double>(c.ey)) << c.x << "," << c.y;
    }
}

TEST(VectorPrecision, AngleIsUnsignedSinglePrecisionDegrees)
{
    // A vector without length has no direction; the answer is 0, not NaN.
    EXPECT_EQ(Vector2D(1, 0).Angle(Vector2D(0, 0)), 0.0f);
    // Pointing down gives +90, the same as pointing up would: the turn direction is lost here,
    // unlike in SignedAngle.
    EXPECT_NEAR(Vector2D(1, 0).Angle(Vector2D(0, -3)), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2D(1, 0).Angle(Vector2D(-1, 0)), 180.0f, 1e-4f);
    // Exactly 0 is required for parallel vectors. A cosine rounded slightly above 1 would turn
    // acos into NaN, which fails this comparison.
    EXPECT_EQ(Vector2D(2, 2).Angle(Vector2D(1, 1)), 0.0f);
    // The exact value: acos at double, rounded to single, times single degrees per radian.
    EXPECT_EQ(Vector2D(1, 0).Angle(Vector2D(1, 1)), static_cast<float>(std::acos(0.70710677f)) * 57.29578f);
}

TEST(VectorOps, ArithmeticAndPush)
{
    Vector2D a(1, 2);
    EXPECT_TRUE((a * 0.1f).Equals(Vector2D(1 * static_cast<double>(0.1f), 2 * static_cast<double>(0.1f))))
        << "the factor is single precision, widened";
    EXPECT_TRUE((a - Vector2D(3, 5)).Equals(Vector2D(-2, -3)));
    // The expected point is x = 1 + 2 * cos(90 degrees) * 1 = 1 and y = 2 + 2 * sin(90 degrees) *
    // 3 = 8. M_PI / 2 is itself rounded, so the cosine is not quite zero and x gets a tiny
    // tolerance.
    a.Push(M_PI / 2, 2.0, glm::vec2(1.0f, 3.0f));
    EXPECT_NEAR(a.x, 1.0, 1e-15);
    EXPECT_DOUBLE_EQ(a.y, 8.0);
    // The angle belongs to the first point minus the second: (0, 1) - (1, 0) = (-1, 1), which is
    // 135 degrees in radians. Swapping the arguments would give -45 degrees.
    EXPECT_DOUBLE_EQ(Vector2D::Atan2(Vector2D(0, 1), Vector2D(1, 0)), std::atan2(1.0, -1.0));
    EXPECT_EQ(Mathd::Distance(0, 0, 3, 4), 5.0);
    // The exponent is written with a capital E, as in the debug lines checked further down.
    EXPECT_EQ(Vector2D(0.5, -1e-10).ToString(""), "(0.5, -1E-10)");
}

TEST(VectorOps, InverseTransformPointUndoesTheLocalToWorldMatrix)
{
    glm::mat4 m(1.0f);
    m[0][0] = 2.0f;  // scale x by 2
    // glm stores columns, so m[3] is the translation. The matrix maps local (x, y) to world (2x +
    // 10, y - 4).
    m[3] = glm::vec4(10.0f, -4.0f, 0.0f, 1.0f);
    // Going back from (14, -1): x = (14 - 10) / 2 = 2 and y = -1 + 4 = 3.
    Ref<Vector2D> local = Vector2D(14, -1).InverseTransformPoint(m);
    EXPECT_FLOAT_EQ(static_cast<float>(local->x), 2.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(local->y), 3.0f);
}

TEST(SegmentQueries, SideCountsTheLineAsLeft)
{
    // The segment runs along +x, so left means y above 0. The point (5, 0) lies past B and still
    // counts as on the line: the end points do not limit the test.
    const Pair2D seg = Seg(0, 0, 2, 0);
    struct Case { double x, y; int side; };
    const Case cases[] = {
        {1, 1, 1}, {1, -1, -1}, {1, 0, 1}, {0, 0, 1}, {5, 0, 1},
        {1, -1e-50, 1},  // the cross product rounds to zero in single precision: left
        {1, -1e-30, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seg.Side(Vector2D(c.x, c.y)), c.side) << c.x << "," << c.y;
}

TEST(SegmentQueries, SignedAngleOfDirections)
{
    // Each case is the direction from the origin to (bx, by), measured from the +x axis, with
    // counterclockwise positive.
    struct Case { double bx, by; float angle; };
    const Case cases[] = {
        {1, 0, 0}, {-1, 0, 180}, {0, -1, -90}, {0, 1, 90}, {1, 1, 45}, {-1, -1, -135},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Seg(0, 0, c.bx, c.by).SignedAngle(), c.angle, 1e-4f) << c.bx << "," << c.by;
    EXPECT_EQ(Seg(0, 0, -1, 0).SignedAngle(), 180.0f) << "opposite directions take the positive sign";
    // Only the direction counts, not the position: from (1, 1) to (1, 5) is (0, 4), at a right
    // angle to (-1, 0).
    EXPECT_NEAR(Seg(1, 1, 1, 5).Angle(glm::vec2(-1, 0)), 90.0f, 1e-4f);
}

TEST(SegmentQueries, ReflectSnapsNearWholeCoordinates)
{
    // Mirroring across y = x swaps the coordinates. The unit direction holds rounded values near
    // 0.7071, so snapping is what lets the result be compared exactly with 3 and 1.
    Ref<Vector2D> r = Seg(0, 0, 1, 1).Reflect(Vector2D(1, 3));
    EXPECT_EQ(r->x, 3.0);
    EXPECT_EQ(r->y, 1.0);
    // Across the vertical line x = 1: x' = 2 - x.
    const Pair2D vertical = Seg(1, 0, 1, 1);
    // Unsnapped this would be 2 - (-0.0004) = 2.0004. Together with the next case it places the
    // snapping limit between 0.0004 and 0.002.
    EXPECT_EQ(vertical.Reflect(Vector2D(-0.0004, 0))->x, 2.0);
    const double kept = vertical.Reflect(Vector2D(-0.002, 0))->x;
    EXPECT_NEAR(kept, 2.002, 1e-6) << "0.002 from a whole number is not snapped";
    EXPECT_EQ(kept, static_cast<double>(static_cast<float>(kept))) << "computed in single precision";
    // Degenerate mirror line: n = (0, 0), so the point is mirrored through A.
    Ref<Vector2D> through = Seg(1, 1, 1, 1).Reflect(Vector2D(0.25, 4));
    // Through A = (1, 1): x = 2 - 0.25 = 1.75 and y = 2 - 4 = -2.
    EXPECT_EQ(through->x, 1.75);
    EXPECT_EQ(through->y, -2.0);
}

TEST(SegmentQueries, ClosestPointAndDistance)
{
    const Pair2D seg = Seg(0, 0, 4, 0);
    // Beyond either end the caller receives the end point's own handle, so changing the returned
    // point would move the segment.
    EXPECT_EQ(Math2D::ProjectPointOnLineSegment(seg, Vector2D(-1, 1)), seg.A) << "the segment's own A object";
    EXPECT_EQ(Math2D::ProjectPointOnLineSegment(seg, Vector2D(6, -2)), seg.B) << "the segment's own B object";
    Ref<Vector2D> mid = Math2D::ProjectPointOnLineSegment(seg, Vector2D(1.5, 2));
    EXPECT_TRUE(mid->Equals(Vector2D(1.5, 0)));

    struct Case { Pair2D seg; double px, py; float distance; };
    // The distances come from 3-4-5 triangles and can be compared exactly: (7, 4) is (3, 4) away
    // from B = (4, 0), which gives 5.
    const Case cases[] = {
        {seg, 1, 3, 3.0f},
        {seg, 7, 4, 5.0f},               // beyond B: distance to B
        {seg, -3, -4, 5.0f},             // before A
        {Seg(1, 1, 1, 1), 4, 5, 5.0f},   // degenerate: distance to A
    };
    for (const Case& c : cases)
        EXPECT_EQ(Math2D::DistancePointToSegment(c.seg, Vector2D(c.px, c.py)), c.distance) << c.px << "," << c.py;

    // This point is 5 away from A, longer than the segment's 4, yet the answer is 1 and not 2: not
    // lying ahead of A decides before the length does.
    EXPECT_EQ(Math2D::PointOnWhichSideOfLineSegment(seg, Vector2D(0, 5)), 1);
    EXPECT_EQ(Math2D::PointOnWhichSideOfLineSegment(seg, Vector2D(4, 0)), 0);
    // The distance from A is sqrt(4 + 25), about 5.39, which exceeds 4, although the projection at
    // x = 2 falls inside the segment.
    EXPECT_EQ(Math2D::PointOnWhichSideOfLineSegment(seg, Vector2D(2, 5)), 2) << "compares lengths, not projections";
    EXPECT_EQ(Math2D::PointOnWhichSideOfLineSegment(seg, Vector2D(4.001, 0)), 2);
}

TEST(SegmentQueries, IntersectionTolerances)
{
    struct Case { const char* what; Pair2D a, b; bool hit; double x, y; };
    // The accepted overshoot lies between 0.00005 and 0.0002 of these unit-length segments. The
    // reported point is the crossing of the two lines and is not pulled back to an end, hence x =
    // 1.00005 in the third case. Parallel lines never hit, even when they overlap or, as in the
    // last case, nearly coincide and share the point (0, 0).
    const Case cases[] = {
        {"crossing", Seg(0, 0, 2, 2), Seg(0, 2, 2, 0), true, 1, 1},
        {"shared end point", Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), true, 1, 0},
        {"just beyond the end of a", Seg(0, 0, 1, 0), Seg(1.00005, -1, 1.00005, 1), true, 1.00005, 0},
        {"too far beyond the end of a", Seg(0, 0, 1, 0), Seg(1.0002, -1, 1.0002, 1), false, 0, 0},
        {"just short of b", Seg(0, 0, 1, 0), Seg(0.5, 0.00005, 0.5, 1), true, 0.5, 0},
        {"parallel", Seg(0, 0, 1, 0), Seg(0, 1, 1, 1), false, 0, 0},
        {"collinear overlap", Seg(0, 0, 2, 0), Seg(1, 0, 3, 0), false, 0, 0},
        {"nearly parallel", Seg(0, 0, 1, 0), Seg(0, 0, 1, 0.00009), false, 0, 0},
    };
    for (const Case& c : cases) {
        Ref<Vector2D> q = Math2D::GetPointLineIntersectLine(c.a, c.b, false);
        // An empty handle means no crossing. ASSERT stops at a mismatch, before the coordinates
        // are compared.
        ASSERT_EQ(static_cast<bool>(q), c.hit) << c.what;
        // The yes-or-no query must agree with the one that returns the point, tolerances included.
        EXPECT_EQ(Math2D::LineIntersectLine(c.a, c.b), c.hit) << c.what;
        if (q) {
            EXPECT_NEAR(q->x, c.x, 1e-12) << c.what;
            EXPECT_NEAR(q->y, c.y, 1e-12) << c.what;
        }
    }
}

TEST(SegmentQueries, IntersectionDebugLines)
{
    LogCapture log;
    Math2D::GetPointLineIntersectLine(Seg(0, 0, 1, 0), Seg(0, 1, 1, 1), true);
    // The lines cross at (2, 0): r = 2 puts that two lengths along the first segment, outside it,
    // while s = 0.5 is halfway up the second.
    Math2D::GetPointLineIntersectLine(Seg(0, 0, 1, 0), Seg(2, -1, 2, 1), true);
    // Texts are compared whole and in order, so spelling, number format and the trailing space are
    // all part of the expected output. The parallel pair stops after its second line, as no r and
    // s exist for it.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "LineA: A: (0, 0) B: (1, 0)  lineB A: (0, 1) B: (1, 1)  de: 0 tor 1E-10",
                               "de too small",
                               "LineA: A: (0, 0) B: (1, 0)  lineB A: (2, -1) B: (2, 1)  de: 2 tor 1E-10",
                               "condititon r: 2 s: 0.5 False True False False ",
                           }));
    EXPECT_EQ(log.Ids(), (std::vector<LogId>{LogId::CrossingTrace, LogId::CrossingParallel, LogId::CrossingTrace,
                                             LogId::CrossingOutside}));
}

TEST(SegmentLists, GetListOrderAndIdentity)
{
    const PointList pts{P(0, 0), P(1, 0), P(2, 0)};
    // A closed list starts with the segment that joins the last point to the first, then follows
    // the points: 2 to 0, 0 to 1, 1 to 2. An open list leaves out the joining one.
    const auto closed = Pair2D::GetList(pts, true);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[0].A, pts[2]);
    EXPECT_EQ(closed[0].B, pts[0]);
    EXPECT_EQ(closed[2].A, pts[1]);
    EXPECT_EQ(closed[2].B, pts[2]);
    const auto open = Pair2D::GetList(pts, false);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].A, pts[0]);
    EXPECT_EQ(open[1].B, pts[2]);

    const PointList one{P(3, 3)};
    // Closing a single point still gives one segment, which starts at that point; an open list has
    // nothing to join.
    ASSERT_EQ(Pair2D::GetList(one, true).size(), 1u);
    EXPECT_EQ(Pair2D::GetList(one, true)[0].A, one[0]);
    EXPECT_TRUE(Pair2D::GetList(one, false).empty());
    EXPECT_TRUE(Pair2D::GetList({}, true).empty());

    // Each triple takes a point's neighbours as A and C. There are three even with false as the
    // second argument, and the neighbours wrap: the first triple's A is the last point, the last
    // triple's C is the first.
    const auto triples = DoublePair2D::GetList(pts, false);
    ASSERT_EQ(triples.size(), 3u);
    EXPECT_EQ(triples[0].A, pts[2]);
    EXPECT_EQ(triples[0].C, pts[1]);
    EXPECT_EQ(triples[2].C, pts[0]);
}

TEST(SegmentLists, Bounds)
{
    // No points give a fixed, huge rectangle far from the origin, not a zero one, so a caller
    // cannot detect this case by looking for zero size.
    EXPECT_EQ(Math2D::GetBounds(PointList{}), (Rect{1e10f, 1e10f, 2e10f, 2e10f}));
    // Position is the smallest x and y, then size: x from -2 to 1 gives width 3, y from 3 to 7
    // gives height 4.
    EXPECT_EQ(Math2D::GetBounds(PointList{P(1, 5), P(-2, 3), P(0.5, 7)}), (Rect{-2, 3, 3, 4}));
    EXPECT_EQ(Math2D::GetBounds(Seg(3, 1, 1, 2)), (Rect{1, 1, 2, 1}));
}

} // namespace
} // namespace crease
