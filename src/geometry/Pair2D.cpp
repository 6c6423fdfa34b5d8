/*
 * Implements directed segments over shared points: building them from a point list, side tests,
 * reflection and angles. Segments made by GetList hold the list's own points, so moving a point
 * moves each segment that uses it. Side works on a double cross product, while reflection and
 * angles go through single precision.
 */
#include "geometry/Pair2D.h"
#include "geometry/Tolerances.h"

#include <cmath>

namespace crease {

void Pair2D::Set(glm::vec2 pointA, glm::vec2 pointB)
{
    // Writes into the existing points, so both must be set, and every holder of them sees the new
    // positions.
    A->Set(pointA);
    B->Set(pointB);
}

std::vector<Pair2D> Pair2D::GetList(const PointList& list, bool connect)
{
    std::vector<Pair2D> result;
    if (list.empty())
        return result;
    result.reserve(list.size());
    // Three points p0, p1, p2 give (p2,p0), (p0,p1), (p1,p2). A single point gives a segment from
    // the point to itself.
    if (connect)
        result.emplace_back(list.back(), list.front());
    for (std::size_t i = 1; i < list.size(); ++i)
        result.emplace_back(list[i - 1], list[i]);
    return result;
}

int Pair2D::Side(const Vector2D& point) const
{
    const double cross = (B->x - A->x) * (point.y - A->y) - (B->y - A->y) * (point.x - A->x);
    return static_cast<float>(cross) < 0.0f ? -1 : 1;
}

namespace {

float SnapToWhole(float value)
{
    const float r = std::nearbyint(value);
    return std::fabs(r - value) < tolerance::mirrorSnap ? r : value;
}

} // namespace

Ref<Vector2D> Pair2D::Reflect(const Vector2D& point) const
{
    const Vector2D v = *A - point;
    const glm::vec2 n = NormalizedSingle(B->x - A->x, B->y - A->y);
    const glm::vec2 fv = v.ToVector2();
    const glm::vec2 fa = A->ToVector2();
    // Reflects v = A - point as v - 2(n·v)n, then adds A. Across the x axis with A = (0,0), the
    // point (3,2) gives v = (-3,-2), t = 6 and the result (3,-2).
    const float t = -2.0f * (n.x * fv.x + n.y * fv.y);
    const float rx = n.x * t + fv.x + fa.x;
    const float ry = n.y * t + fv.y + fa.y;
    return Vector2D::New(SnapToWhole(rx), SnapToWhole(ry));
}

float Pair2D::SignedAngleFrom(glm::vec2 from) const
{
    const glm::vec2 d = A->ToVector2();
    const glm::vec2 e = B->ToVector2();
    const glm::vec2 dir(e.x - d.x, e.y - d.y);
    const float magnitude = UnsignedAngle(from, dir);
    const float sign = from.x * dir.y - from.y * dir.x < 0.0f ? -1.0f : 1.0f;
    return sign * magnitude;
}

float Pair2D::Angle(glm::vec2 from) const { return UnsignedAngle(from, (*B - *A).ToVector2()); }

std::string Pair2D::ToString(std::string_view format) const
{
    return "A: " + A->ToString(format) + " B: " + B->ToString(format) + " ";
}

std::vector<DoublePair2D> DoublePair2D::GetList(const PointList& list, bool)
{
    std::vector<DoublePair2D> result;
    const int n = static_cast<int>(list.size());
    result.reserve(list.size());
    for (const Ref<Vector2D>& p : list) {
        const int i = IndexOf(list, p);
        // Adding n keeps the index before the first point valid. In a one-point list the point is
        // its own neighbour on both sides.
        result.emplace_back(list[(i - 1 + n) % n], p, list[(i + 1) % n]);
    }
    return result;
}

} // namespace crease
