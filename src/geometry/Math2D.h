#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Rect.h"
#include "geometry/Vector2D.h"

#include <glm/vec2.hpp>

namespace crease {

class Polygon2D;

// Point, segment and polygon queries. Tolerances (0.0001 on segment parameters, the
// single-precision steps) are part of the game's behaviour.
class Math2D {
public:
    // --- points and segments
    static float DistancePointToSegment(const Pair2D& segment, const Vector2D& point);
    // The closest point of the segment; the segment's own A or B object beyond its ends.
    static Ref<Vector2D> ProjectPointOnLineSegment(const Pair2D& pair, const Vector2D& point);
    static Ref<Vector2D> ProjectPointOnLine(const Vector2D& linePoint, const Vector2D& lineVec, const Vector2D& point);
    // 1 at or before A, 2 beyond B, 0 on the segment.
    static int PointOnWhichSideOfLineSegment(const Pair2D& pair, const Vector2D& point);
    static float IsAPointLeftOfVectorOrOnTheLine(glm::vec2 a, glm::vec2 b, glm::vec2 p);
    // Null when the segments are (nearly) parallel or miss each other; the point lies on lineA.
    static Ref<Vector2D> GetPointLineIntersectLine(const Pair2D& lineA, const Pair2D& lineB, bool isDebug = false);
    static bool LineIntersectLine(const Pair2D& lineA, const Pair2D& lineB);
    static Rect GetBounds(const Pair2D& pair);
    static Rect GetBounds(const PointList& pointsList);

    // --- polygons (outer rings; holes are the polygon's own business)
    static int GetQuad(const Vector2D& axis, const Vector2D& vert);
    static bool PointInPoly(const Vector2D& point, const Polygon2D& poly);
    static PointList GetListLineIntersectPoly(const Pair2D& line, const Polygon2D& poly);
    static bool LineIntersectPoly(const Pair2D& line, const Polygon2D& poly);
    static bool PolyIntersectPoly(const Polygon2D& polyA, const Polygon2D& polyB);
    // True when polyB lies inside polyA without touching its boundary.
    static bool PolyInPoly(const Polygon2D& polyA, const Polygon2D& polyB);
};

} // namespace crease
