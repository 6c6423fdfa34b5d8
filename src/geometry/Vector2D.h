#pragma once

#include "geometry/FreeList.h"
#include "geometry/Ref.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace crease {

class Vector2D;
using PointList = std::vector<Ref<Vector2D>>;

// A double-precision point. Shared points live on the heap behind Ref<Vector2D> (made with
// Vector2D::New, drawn from a free list); plain values are fine for temporaries, and the
// arithmetic operators return such values. Copying a value never copies its holders.
// Several queries drop to single precision on purpose: downstream tie-breaks depend on it.
class Vector2D final : public RefCounted, public FreeListed<Vector2D> {
public:
    double x = 0.0;
    double y = 0.0;

    Vector2D() = default;
    Vector2D(double px, double py) : x(px), y(py) {}
    explicit Vector2D(glm::vec2 v) : x(v.x), y(v.y) {}

    static Ref<Vector2D> New(double px, double py) { return MakeRef<Vector2D>(px, py); }
    static Ref<Vector2D> New(const Vector2D& point) { return MakeRef<Vector2D>(point.x, point.y); }
    static Ref<Vector2D> New(glm::vec2 v) { return MakeRef<Vector2D>(v); }
    static Ref<Vector2D> Zero() { return New(0.0, 0.0); }
    Ref<Vector2D> Copy() const { return New(x, y); }

    void Set(double px, double py) { x = px; y = py; }
    void Set(const Vector2D& point) { x = point.x; y = point.y; }
    void Set(glm::vec2 v) { x = v.x; y = v.y; }
    void Inc(double px, double py) { x += px; y += py; }
    void Inc(const Vector2D& point) { x += point.x; y += point.y; }
    void Dec(double px, double py) { x -= px; y -= py; }
    void Dec(const Vector2D& point) { x -= point.x; y -= point.y; }
    // rot in radians.
    void Push(double rot, double distance);
    void Push(double rot, double distance, glm::vec2 scale);
    // The point (x, y, 0) in single precision, taken back through the inverse of localToWorld.
    Ref<Vector2D> InverseTransformPoint(const glm::mat4& localToWorld) const;

    double Distance(const Vector2D& other) const;
    static double Distance(const Vector2D& a, const Vector2D& b);
    // Direction of a seen from b, radians.
    static double Atan2(const Vector2D& a, const Vector2D& b);
    static double Atan2(glm::vec2 a, glm::vec2 b);
    static Ref<Vector2D> RotToVec(double rotation);
    static double VecToRot(glm::vec2 vec);

    // Unsigned angle in degrees, single precision.
    float Angle(const Vector2D& other) const;
    // Unit vector at single precision; (0, 0) when the length is 0.00001 or less.
    Vector2D normalized() const;
    double Dot(const Vector2D& other) const { return x * other.x + y * other.y; }

    glm::vec2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    glm::vec3 ToVector3(float z) const { return {static_cast<float>(x), static_cast<float>(y), z}; }
    // Only the default general format ("") is used by the game.
    std::string ToString(std::string_view format = "") const;
    bool Equals(const Vector2D& other) const { return x == other.x && y == other.y; }
};

Vector2D operator+(const Vector2D& a, const Vector2D& b);
Vector2D operator-(const Vector2D& a, const Vector2D& b);
Vector2D operator*(const Vector2D& a, float d);
Vector2D operator*(float d, const Vector2D& a);
Vector2D operator*(const Vector2D& a, const Vector2D& b);
Vector2D operator/(const Vector2D& a, float d);
Vector2D operator/(const Vector2D& a, const Vector2D& b);

// Single-precision helpers shared by the angle and side tests.
float UnsignedAngle(glm::vec2 u, glm::vec2 v);
glm::vec2 NormalizedSingle(double x, double y);

} // namespace crease
