#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Vector2D.h"

namespace crease {

// Functions on point lists. A namespace so the slicing layer can add its polyline variants.
namespace Vector2DList {

// The same point objects by increasing distance from point; equal distances keep list order.
PointList GetListSortedToPoint(const PointList& pointsList, const Vector2D& point);
// The same order, in place.
void SortToPoint(PointList& points, const Vector2D& point);
// The ring re-walked from its first crossing with line, crossings inserted. The tail repeats the
// first crossing and every later one: AddPoints drops them again. Empty when line misses the ring.
PointList GetListStartingIntersectLine(const PointList& pointsList, const Pair2D& line);

} // namespace Vector2DList

} // namespace crease
