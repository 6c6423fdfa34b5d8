#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Rect.h"
#include "geometry/Vector2D.h"

#include <glm/vec2.hpp>

namespace crease {

class Polygon2D;

// Point, segment and polygon queries. Tolerances (0.0001 on segment parameters, the
// single-precision steps) are part of the game's behaviour. A namespace rather than a class so
// the slicing layer can add its polyline queries beside these.
namespace Math2D {

// --- points and segments

float DistancePointToSegment(const Pair2D& segment, const Vector2D& point);
// The closest point of the segment; the segment's own A or B object beyond its ends.
Ref<Vector2D> ProjectPointOnLineSegment(const Pair2D& pair, const Vector2D& point);
Ref<Vector2D> ProjectPointOnLine(const Vector2D& linePoint, const Vector2D& lineVec, const Vector2D& point);
// 1 at or before A, 2 farther from A than B is, 0 otherwise.
int PointOnWhichSideOfLineSegment(const Pair2D& pair, const Vector2D& point);
float IsAPointLeftOfVectorOrOnTheLine(glm::vec2 a, glm::vec2 b, glm::vec2 p);
// Null when the segments are (nearly) parallel or miss each other; the point lies on lineA.
Ref<Vector2D> GetPointLineIntersectLine(const Pair2D& lineA, const Pair2D& lineB, bool isDebug = false);
bool LineIntersectLine(const Pair2D& lineA, const Pair2D& lineB);
// The same test and numbers as GetPointLineIntersectLine without making a point: true, with out
// set, when segment a0-a1 meets segment b0-b1.
bool IntersectSegments(const Vector2D& a0, const Vector2D& a1, const Vector2D& b0, const Vector2D& b1, Vector2D& out);
Rect GetBounds(const Pair2D& pair);
Rect GetBounds(const PointList& pointsList);

// --- polygons (outer rings only; holes are the polygon's own business)

int GetQuad(const Vector2D& axis, const Vector2D& vert);
bool PointInPoly(const Vector2D& point, const Polygon2D& poly);
bool PointInPoly(const Vector2D& point, const PointList& ring);
// Crossings in ring order, starting with the closing edge (last point to first).
PointList GetListLineIntersectPoly(const Pair2D& line, const Polygon2D& poly);
// The same crossings appended to out, for callers that keep a list between calls.
void AppendLineIntersectPoly(const Pair2D& line, const Polygon2D& poly, PointList& out);
bool LineIntersectPoly(const Pair2D& line, const Polygon2D& poly);
bool PolyIntersectPoly(const Polygon2D& polyA, const Polygon2D& polyB);
// True when polyB lies inside polyA without touching its boundary.
bool PolyInPoly(const Polygon2D& polyA, const Polygon2D& polyB);

} // namespace Math2D

} // namespace crease
