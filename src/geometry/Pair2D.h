#pragma once

#include "geometry/Vector2D.h"

#include <string>
#include <string_view>
#include <vector>

namespace crease {

// A directed segment A -> B over shared points: copying a segment shares its end points.
class Pair2D {
public:
    Ref<Vector2D> A;
    Ref<Vector2D> B;

    Pair2D() = default;
    Pair2D(Ref<Vector2D> pointA, Ref<Vector2D> pointB) : A(std::move(pointA)), B(std::move(pointB)) {}
    Pair2D(glm::vec2 pointA, glm::vec2 pointB) : A(Vector2D::New(pointA)), B(Vector2D::New(pointB)) {}

    static Pair2D Zero() { return Pair2D(Vector2D::Zero(), Vector2D::Zero()); }
    // Overwrites the existing end points in place.
    void Set(glm::vec2 pointA, glm::vec2 pointB);

    // Consecutive segments over the list's own points; with connect the closing segment
    // (last, first) comes first.
    static std::vector<Pair2D> GetList(const PointList& list, bool connect);

    // -1 right of A -> B, +1 left or on the line (single-precision cross product).
    int Side(const Vector2D& point) const;
    // Mirror image across the line through A and B, coordinates within 0.001 of a whole number
    // snapped to it.
    Ref<Vector2D> Reflect(const Vector2D& point) const;
    float SignedAngleFrom(glm::vec2 from) const;
    float Angle(glm::vec2 from) const;
    // Direction from the +x axis in degrees, -180 to 180 (+180 for -x).
    float SignedAngle() const { return SignedAngleFrom({1.0f, 0.0f}); }

    std::string ToString(std::string_view format = "") const;
};

// A point with its previous and next neighbour.
class DoublePair2D {
public:
    Ref<Vector2D> A;
    Ref<Vector2D> B;
    Ref<Vector2D> C;

    DoublePair2D(Ref<Vector2D> pointA, Ref<Vector2D> pointB, Ref<Vector2D> pointC)
        : A(std::move(pointA)), B(std::move(pointB)), C(std::move(pointC)) {}

    // (previous, point, next) for every point, wrapping at both ends whatever connect says.
    static std::vector<DoublePair2D> GetList(const PointList& list, bool connect);
};

} // namespace crease
