#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "geometry/Vector2D.h"

#include <cstdint>
#include <vector>

namespace crease {

// How a polyline meets a polygon: its crossings with the outline and the holes and its vertices
// inside the paper, in polyline order, and the two ends of the stretch through the paper moved
// just outside and just inside.
class ComplexCollision {
public:
    enum class CollisionType : int { Intersection = 0, Inside = 1, Outside = 2 };

    struct Point {
        Ref<Vector2D> vector;
        CollisionType collision = CollisionType::Intersection;
    };

    std::vector<Point> collisionSlice;
    int32_t collisionCount = 0;
    // One polyline segment crossed the polygon more than twice.
    bool error = false;
    Pair2D outside;
    Pair2D inside;
    // Cleared by Reverse and set by nothing: the inside points are rebuilt on every request.
    bool calculated = false;
    // The inside points of the latest GetPointsInside.
    PointList points;
    // The polygon's edges (outer ring, then holes) that the probe polyline crosses.
    std::vector<Pair2D> polygonCollisionPairs;

    ComplexCollision(const Polygon2D& polygon, const PointList& slice);

    // The first and last record's point; null when there are no records.
    Ref<Vector2D> First() const;
    Ref<Vector2D> Last() const;
    PointList GetPoints() const;
    PointList GetPointsInside();
    // outside.A, the inside points, outside.B.
    PointList GetSlicePoints();
    // inside.A, the inside points, inside.B, without a point that its successor lies within 0.01 of.
    PointList GetPointsInsidePlus();
    void Reverse();
};

} // namespace crease
