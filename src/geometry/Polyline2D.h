#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "geometry/Vector2D.h"

// Queries on polylines: open point lists whose segments join consecutive points, without wrapping.
// They sit beside the segment and ring queries of Math2D and Vector2DList.

namespace crease {

namespace Math2D {

// Whether two segments of the polyline cross or touch. Pairs that share an end point object
// (a segment and itself, neighbours, the two ends of a closed loop) are not compared.
bool SliceIntersectItself(const PointList& slice);
// Whether some segment of the polyline crosses or touches a closed edge of poly's outer ring.
bool SliceIntersectPoly(const PointList& slice, const Polygon2D& poly);
// Whether the segment crosses or touches some segment of the polyline.
bool LineIntersectSlice(const Pair2D& pairA, const PointList& sliceB);
// Where pair meets the polyline's segments, in polyline order; each point lies on the polyline
// segment it was found on.
PointList GetListLineIntersectSlice(const Pair2D& pair, const PointList& slice, bool isDebug = false);

} // namespace Math2D

namespace Vector2DList {

// The closed ring re-walked from the first place where the polyline meets it (first along the
// polyline): that crossing, every vertex once in ring order, and a new point at the crossing
// again, so a ring built from two such walks joined by a slit holds no point object twice.
// Empty when the polyline misses the ring.
PointList GetListStartingIntersectSlice(const PointList& pointsList, const PointList& slice);

} // namespace Vector2DList

} // namespace crease
