/*
 * Projects points onto segments, finds where two segments cross and measures bounding boxes.
 * Projection first finds the foot on the endless line, then a side test may swap it for an end of
 * the segment. A crossing is solved as one parameter along each segment, and both must lie between
 * 0 and 1, within a tolerance.
 */
#include "geometry/Math2D.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/SegmentCrossing.h"
#include "geometry/Tolerances.h"

#include <algorithm>
#include <cmath>

namespace crease {

float Math2D::DistancePointToSegment(const Pair2D& segment, const Vector2D& point)
{
    return static_cast<float>(Vector2D::Distance(point, *ProjectPointOnLineSegment(segment, point)));
}

Ref<Vector2D> Math2D::ProjectPointOnLineSegment(const Pair2D& pair, const Vector2D& point)
{
    const Vector2D dir = (*pair.B - *pair.A).normalized();
    Ref<Vector2D> q = ProjectPointOnLine(*pair.A, dir, point);
    // For A (0, 0), B (10, 0) and the point (13, 4), the foot is (13, 0), farther from A than B
    // is, so B itself is returned.
    switch (PointOnWhichSideOfLineSegment(pair, *q)) {
    case 1:
        return pair.A;
    case 2:
        return pair.B;
    default:
        return q;
    }
}

Ref<Vector2D> Math2D::ProjectPointOnLine(const Vector2D& linePoint, const Vector2D& lineVec, const Vector2D& point)
{
    // The dot product is the distance along the line only when lineVec has length 1.
    const float s = static_cast<float>((point - linePoint).Dot(lineVec));
    return Vector2D::New(linePoint + lineVec * s);
}

int Math2D::PointOnWhichSideOfLineSegment(const Pair2D& pair, const Vector2D& point)
{
    const Vector2D lineVec = *pair.B - *pair.A;
    const Vector2D pointVec = point - *pair.A;
    // A segment of no length gives 0 here, so finite points get 1.
    if (static_cast<float>(pointVec.Dot(lineVec)) <= 0.0f)
        return 1;
    const glm::vec2 p = pointVec.ToVector2();
    const glm::vec2 l = lineVec.ToVector2();
    const float pointLength = std::sqrt(p.x * p.x + p.y * p.y);
    const float lineLength = std::sqrt(l.x * l.x + l.y * l.y);
    // Compares distances from A, not positions along the line: with A (0, 0) and B (10, 0), the
    // point (9, 5) is about 10.3 away and gives 2.
    return pointLength > lineLength ? 2 : 0;
}

float Math2D::IsAPointLeftOfVectorOrOnTheLine(glm::vec2 a, glm::vec2 b, glm::vec2 p)
{
    // Positive when p is left of a to b with y up, 0 on the line.
    return (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
}

namespace {

// t along lineA and u along lineB; false when the lines are (nearly) parallel.
struct Crossing {
    double de = 0, t = 0, u = 0, rx = 0, ry = 0;
};

inline bool Solve(const Vector2D& a0, const Vector2D& a1, const Vector2D& b0, const Vector2D& b1, Crossing& c)
{
    c.rx = a1.x - a0.x;
    c.ry = a1.y - a0.y;
    const double sx = b1.x - b0.x;
    const double sy = b1.y - b0.y;
    c.de = sy * c.rx - sx * c.ry;
    // The cross product grows with both lengths, so very short segments can count as parallel too.
    if (std::fabs(c.de) < tolerance::parallel)
        return false;
    const double dx = a0.x - b0.x;
    const double dy = a0.y - b0.y;
    // (0, 0)-(10, 0) against (4, -1)-(4, 3) has de 40, t 16 / 40 = 0.4 and u 10 / 40 = 0.25, which
    // meet at (4, 0).
    c.t = (sx * dy - sy * dx) / c.de;
    c.u = (c.rx * dy - c.ry * dx) / c.de;
    return true;
}

inline bool WithinBoth(const Crossing& c)
{
    // The slack is a share of each segment's length, so longer segments may overshoot farther.
    constexpr double low = -tolerance::segmentEnds, high = 1.0 + tolerance::segmentEnds;
    return c.u >= low && c.u <= high && c.t >= low && c.t <= high;
}

} // namespace

bool Math2D::IntersectSegments(const Vector2D& a0, const Vector2D& a1, const Vector2D& b0, const Vector2D& b1,
                               Vector2D& out)
{
    return segment::Cross(a0, a1, b0, b1, out);
}

Ref<Vector2D> Math2D::GetPointLineIntersectLine(const Pair2D& lineA, const Pair2D& lineB, bool isDebug)
{
    Crossing c;
    const bool solved = Solve(*lineA.A, *lineA.B, *lineB.A, *lineB.B, c);
    if (isDebug)
        Log::Info(LogId::CrossingTrace, lineA.ToString(""), lineB.ToString(""), c.de, 1e-10);
    if (!solved) {
        if (isDebug)
            Log::Info(LogId::CrossingParallel);
        return nullptr;
    }
    if (WithinBoth(c))
        return Vector2D::New(lineA.A->x + c.rx * c.t, lineA.A->y + c.ry * c.t);
    if (isDebug)
        Log::Info(LogId::CrossingOutside, c.t, c.u, c.t < 0, c.t > 1, c.u < 0, c.u > 1);
    return nullptr;
}

bool Math2D::LineIntersectLine(const Pair2D& lineA, const Pair2D& lineB)
{
    return static_cast<bool>(GetPointLineIntersectLine(lineA, lineB, false));
}

namespace {

struct Bounds {
    // Starts inside out so that the first point sets all four sides, for coordinates within 1e10
    // of 0. With no points, ToRect gives a corner at 1e10 and sides of 2e10.
    double minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
    void Add(const Vector2D& p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    Rect ToRect() const
    {
        return {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(std::fabs(minX - maxX)),
                static_cast<float>(std::fabs(minY - maxY))};
    }
};

} // namespace

Rect Math2D::GetBounds(const Pair2D& pair)
{
    Bounds b;
    b.Add(*pair.A);
    b.Add(*pair.B);
    return b.ToRect();
}

Rect Math2D::GetBounds(const PointList& pointsList)
{
    Bounds b;
    for (const Ref<Vector2D>& p : pointsList)
        b.Add(*p);
    return b.ToRect();
}

} // namespace crease
