/*
 * Does the arithmetic of points: moves along a direction, distances, angles, normalising and
 * component-wise operators. Coordinates are doubles, but some angle and length steps round to
 * float first, and where that rounding happens decides the exact result. Functions returning a Ref
 * make a new point, Push changes the point itself, and the operators return plain values.
 */
#include "geometry/Vector2D.h"

#include "core/Format.h"
#include "geometry/Mathd.h"
#include "geometry/Tolerances.h"

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <new>

namespace crease {

// Moves the object in place, so every holder of this shared point sees the move.
void Vector2D::Push(double rot, double distance)
{
    x += std::cos(rot) * distance;
    y += std::sin(rot) * distance;
}

void Vector2D::Push(double rot, double distance, glm::vec2 scale)
{
    // The scale stretches the step, not the position: rot 0, distance 2 and scale (3, 1) add 6 to
    // x.
    x += std::cos(rot) * distance * static_cast<double>(scale.x);
    y += std::sin(rot) * distance * static_cast<double>(scale.y);
}

Ref<Vector2D> Vector2D::InverseTransformPoint(const glm::mat4& localToWorld) const
{
    // The matrix must be invertible. The w of 1 makes its translation count, and there is no
    // divide by the resulting w, so an affine matrix is assumed.
    const glm::vec4 local = glm::inverse(localToWorld) * glm::vec4(ToVector2(), 0.0f, 1.0f);
    return New(local.x, local.y);
}

double Vector2D::Distance(const Vector2D& other) const { return Mathd::Distance(x, y, other.x, other.y); }

double Vector2D::Distance(const Vector2D& a, const Vector2D& b) { return Mathd::Distance(a.x, a.y, b.x, b.y); }

double Vector2D::Atan2(const Vector2D& a, const Vector2D& b) { return std::atan2(a.y - b.y, a.x - b.x); }

double Vector2D::Atan2(glm::vec2 a, glm::vec2 b)
{
    // Subtracts in float and widens afterwards, so the angle can differ slightly from the double
    // overload's.
    const float dy = a.y - b.y;
    const float dx = a.x - b.x;
    return std::atan2(static_cast<double>(dy), static_cast<double>(dx));
}

Ref<Vector2D> Vector2D::RotToVec(double rotation) { return New(std::cos(rotation), std::sin(rotation)); }

double Vector2D::VecToRot(glm::vec2 vec) { return std::atan2(static_cast<double>(vec.y), static_cast<double>(vec.x)); }

float UnsignedAngle(glm::vec2 u, glm::vec2 v)
{
    const float uu = u.x * u.x + u.y * u.y;
    const float vv = v.x * v.x + v.y * v.y;
    const float den = std::sqrt(uu * vv);
    // A vector of zero or tiny length has no angle to measure; 0 is returned instead of dividing
    // by almost nothing.
    if (den < 1e-15f)
        return 0.0f;
    // Rounding can carry the quotient just past 1, where acos gives NaN. For (1, 0) and (0, 2),
    // den is 2, c is 0 and the result 90.
    const float c = std::clamp((u.x * v.x + u.y * v.y) / den, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(c))) * 57.29578f;
}

glm::vec2 NormalizedSingle(double px, double py)
{
    const float fx = static_cast<float>(px);
    const float fy = static_cast<float>(py);
    const float m = std::sqrt(fx * fx + fy * fy);
    // A NaN length fails this comparison too and gives (0, 0).
    if (m > tolerance::zeroLength)
        return {fx / m, fy / m};
    return {0.0f, 0.0f};
}

float Vector2D::Angle(const Vector2D& other) const { return UnsignedAngle(ToVector2(), other.ToVector2()); }

Vector2D Vector2D::normalized() const { return Vector2D(NormalizedSingle(x, y)); }

// The format argument is ignored.
std::string Vector2D::ToString(std::string_view) const
{
    // Appends, not chained additions: GCC 12 warns falsely (-Wrestrict) on those in release builds.
    std::string text = "(";
    text += ToText(x);
    text += ", ";
    text += ToText(y);
    text += ')';
    return text;
}

Vector2D operator+(const Vector2D& a, const Vector2D& b) { return {a.x + b.x, a.y + b.y}; }
Vector2D operator-(const Vector2D& a, const Vector2D& b) { return {a.x - b.x, a.y - b.y}; }
// The factor is widened before multiplying, so the product keeps double precision.
Vector2D operator*(const Vector2D& a, float d) { return {a.x * static_cast<double>(d), a.y * static_cast<double>(d)}; }
Vector2D operator*(float d, const Vector2D& a) { return a * d; }
Vector2D operator*(const Vector2D& a, const Vector2D& b) { return {a.x * b.x, a.y * b.y}; }
Vector2D operator/(const Vector2D& a, float d) { return {a.x / static_cast<double>(d), a.y / static_cast<double>(d)}; }
Vector2D operator/(const Vector2D& a, const Vector2D& b) { return {a.x / b.x, a.y / b.y}; }

} // namespace crease
