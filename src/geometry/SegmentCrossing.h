#pragma once

#include "geometry/Tolerances.h"
#include "geometry/Vector2D.h"

#include <cmath>

// The arithmetic of the segment test, in one place for Math2D and the slicers' edge walks: for a
// segment from p along r and another from q along s, the determinant de = s x r and the
// numerators tn = s x (p - q) of t along the first and un = r x (p - q) of u along the second,
// formed in that order so that every caller gets the same bits.
namespace crease::segment {

// Whether num / de plainly lies outside the accepted -segmentEnds to 1 + segmentEnds, decided
// without dividing: |num| >= 2 |de| gives a quotient of at least 2, and opposite signs with
// |num| >= 0.001 |de| one below -0.0009 (rounding cannot carry either across its bound). Most
// edges a segment is tested against miss it this way.
inline bool PlainlyOutside(double num, double de)
{
    const double limit = std::fabs(de);
    return std::fabs(num) >= 2.0 * limit || ((num < 0.0) != (de < 0.0) && std::fabs(num) >= 0.001 * limit);
}

// The rest of the test once the terms have passed PlainlyOutside: nearly parallel segments do not
// meet, both parameters must lie within the accepted range, and the crossing is taken along the
// first segment.
inline bool Finish(double px, double py, double rx, double ry, double de, double tn, double un, Vector2D& out)
{
    if (std::fabs(de) < tolerance::parallel)
        return false;
    const double t = tn / de;
    const double u = un / de;
    constexpr double low = -tolerance::segmentEnds, high = 1.0 + tolerance::segmentEnds;
    if (!(u >= low && u <= high && t >= low && t <= high))
        return false;
    out.Set(px + rx * t, py + ry * t);
    return true;
}

// Both steps for segments p0-p1 and q0-q1.
inline bool Cross(const Vector2D& p0, const Vector2D& p1, const Vector2D& q0, const Vector2D& q1, Vector2D& out)
{
    const double rx = p1.x - p0.x, ry = p1.y - p0.y;
    const double sx = q1.x - q0.x, sy = q1.y - q0.y;
    const double de = sy * rx - sx * ry;
    const double dx = p0.x - q0.x, dy = p0.y - q0.y;
    const double tn = sx * dy - sy * dx;
    const double un = rx * dy - ry * dx;
    if (PlainlyOutside(tn, de) || PlainlyOutside(un, de)) [[likely]]
        return false;
    return Finish(p0.x, p0.y, rx, ry, de, tn, un, out);
}

} // namespace crease::segment
