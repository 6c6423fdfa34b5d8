#include "geometry/Math2D.h"

#include "core/Format.h"
#include "core/Log.h"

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
    const float s = static_cast<float>((point - linePoint).Dot(lineVec));
    return Vector2D::New(linePoint + lineVec * s);
}

int Math2D::PointOnWhichSideOfLineSegment(const Pair2D& pair, const Vector2D& point)
{
    const Vector2D lineVec = *pair.B - *pair.A;
    const Vector2D pointVec = point - *pair.A;
    if (static_cast<float>(pointVec.Dot(lineVec)) <= 0.0f)
        return 1;
    const glm::vec2 p = pointVec.ToVector2();
    const glm::vec2 l = lineVec.ToVector2();
    const float pointLength = std::sqrt(p.x * p.x + p.y * p.y);
    const float lineLength = std::sqrt(l.x * l.x + l.y * l.y);
    return pointLength > lineLength ? 2 : 0;
}

float Math2D::IsAPointLeftOfVectorOrOnTheLine(glm::vec2 a, glm::vec2 b, glm::vec2 p)
{
    return (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
}

namespace {

// t along lineA and u along lineB; false when the lines are (nearly) parallel.
struct Crossing {
    double de = 0, t = 0, u = 0, rx = 0, ry = 0;
};

// The determinant and the numerators of t and u, formed as Solve forms them.
struct Terms {
    double rx, ry, de, tn, un;
};

inline Terms TermsOf(const Vector2D& a0, const Vector2D& a1, const Vector2D& b0, const Vector2D& b1)
{
    Terms c;
    c.rx = a1.x - a0.x;
    c.ry = a1.y - a0.y;
    const double sx = b1.x - b0.x;
    const double sy = b1.y - b0.y;
    c.de = sy * c.rx - sx * c.ry;
    const double dx = a0.x - b0.x;
    const double dy = a0.y - b0.y;
    c.tn = sx * dy - sy * dx;
    c.un = c.rx * dy - c.ry * dx;
    return c;
}

inline bool Solve(const Vector2D& a0, const Vector2D& a1, const Vector2D& b0, const Vector2D& b1, Crossing& c)
{
    const Terms terms = TermsOf(a0, a1, b0, b1);
    c.rx = terms.rx;
    c.ry = terms.ry;
    c.de = terms.de;
    if (std::fabs(c.de) < 0.0001)
        return false;
    c.t = terms.tn / c.de;
    c.u = terms.un / c.de;
    return true;
}

inline bool WithinBoth(const Crossing& c)
{
    return c.u >= -0.0001 && c.u <= 1.0001 && c.t >= -0.0001 && c.t <= 1.0001;
}

// Whether num / de plainly lies outside the accepted -0.0001 to 1.0001, decided without dividing:
// |num| >= 2 |de| gives a quotient of at least 2, and opposite signs with |num| >= 0.001 |de| one
// below -0.0009 (rounding cannot carry either across its bound). Most edges a segment is tested
// against miss it this way.
inline bool PlainlyOutside(double num, double de)
{
    const double limit = std::fabs(de);
    return std::fabs(num) >= 2.0 * limit || ((num < 0.0) != (de < 0.0) && std::fabs(num) >= 0.001 * limit);
}

} // namespace

bool Math2D::IntersectSegments(const Vector2D& a0, const Vector2D& a1, const Vector2D& b0, const Vector2D& b1,
                               Vector2D& out)
{
    const Terms terms = TermsOf(a0, a1, b0, b1);
    if (PlainlyOutside(terms.tn, terms.de) || PlainlyOutside(terms.un, terms.de)) [[likely]]
        return false;
    Crossing c;
    if (!Solve(a0, a1, b0, b1, c) || !WithinBoth(c))
        return false;
    out.Set(a0.x + c.rx * c.t, a0.y + c.ry * c.t);
    return true;
}

Ref<Vector2D> Math2D::GetPointLineIntersectLine(const Pair2D& lineA, const Pair2D& lineB, bool isDebug)
{
    Crossing c;
    const bool solved = Solve(*lineA.A, *lineA.B, *lineB.A, *lineB.B, c);
    if (isDebug)
        Log::Info(Format("LineA: {0} lineB {1} de: {2} tor {3}", lineA.ToString(""), lineB.ToString(""), c.de, 1e-10));
    if (!solved) {
        if (isDebug)
            Log::Info("de too small");
        return nullptr;
    }
    if (WithinBoth(c))
        return Vector2D::New(lineA.A->x + c.rx * c.t, lineA.A->y + c.ry * c.t);
    if (isDebug)
        Log::Info(Format("condititon r: {0} s: {1} {2} {3} {4} {5} ", c.t, c.u, c.t < 0, c.t > 1, c.u < 0, c.u > 1));
    return nullptr;
}

bool Math2D::LineIntersectLine(const Pair2D& lineA, const Pair2D& lineB)
{
    return static_cast<bool>(GetPointLineIntersectLine(lineA, lineB, false));
}

namespace {

struct Bounds {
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
