/*
 * Walks a ring or a polygon tree and describes the first broken rule it meets. Identity is what
 * counts: separate point objects with equal coordinates pass. The recursive walk keeps the
 * polygons above the current one in a path shared by all levels.
 */
#include "geometry/GeometryChecks.h"

#include "core/Format.h"

#include <unordered_set>

namespace crease {

std::string CheckRing(const PointList& ring)
{
    std::unordered_set<const Vector2D*> seen;
    seen.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (!ring[i])
            return Format("point {0} is missing", i);
        if (!seen.insert(ring[i].Get()).second)
            return Format("point {0} {1} repeats an earlier point object at position {2}", i, ring[i]->ToString(),
                          IndexOf(ring, ring[i]));
    }
    return "";
}

namespace {

std::string CheckPolygonWithin(const Polygon2D& polygon, std::unordered_set<const Polygon2D*>& path)
{
    if (std::string ring = CheckRing(polygon.pointsList); !ring.empty())
        return ring;
    path.insert(&polygon);
    std::unordered_set<const Polygon2D*> holes;
    for (std::size_t i = 0; i < polygon.holesList.size(); ++i) {
        const Polygon2D* hole = polygon.holesList[i].Get();
        if (!hole)
            return Format("hole {0} is missing", i);
        if (!holes.insert(hole).second)
            return Format("hole {0} repeats an earlier hole object", i);
        // Tested before going down, since a cycle would otherwise recurse without end.
        if (path.count(hole))
            return Format("hole {0} contains the polygon that holds it", i);
        // Each level adds its prefix, as in "hole 0: hole 2: point 5 is missing".
        if (std::string inner = CheckPolygonWithin(*hole, path); !inner.empty())
            return Format("hole {0}: {1}", i, inner);
    }
    // With only ancestors left in the path, a hole object shared by two branches passes.
    path.erase(&polygon);
    return "";
}

} // namespace

std::string CheckPolygon(const Polygon2D& polygon)
{
    std::unordered_set<const Polygon2D*> path;
    return CheckPolygonWithin(polygon, path);
}

} // namespace crease
