#include "geometry/Vector2DList.h"

#include "geometry/Math2D.h"

namespace crease {

PointList Vector2DList::GetListSortedToPoint(const PointList& pointsList, const Vector2D& point)
{
    PointList rest = pointsList;
    PointList result;
    result.reserve(rest.size());
    while (!rest.empty()) {
        double best = 1e10;
        std::size_t bestIndex = rest.size();
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const double d = Vector2D::Distance(point, *rest[i]);
            if (d < best) {
                best = d;
                bestIndex = i;
            }
        }
        // Only points closer than 1e10 are ever selected; rather than loop forever on a farther
        // (or NaN) point, such points follow in list order.
        if (bestIndex == rest.size())
            bestIndex = 0;
        result.push_back(rest[bestIndex]);
        // Removal is by identity, the first occurrence of that object.
        Remove(rest, result.back());
    }
    return result;
}

PointList Vector2DList::GetListStartingIntersectLine(const PointList& pointsList, const Pair2D& line)
{
    const std::vector<Pair2D> edges = Pair2D::GetList(pointsList, true);
    PointList result;
    bool collecting = false;
    for (const Pair2D& e : edges) {
        if (collecting)
            result.push_back(e.A);
        if (Ref<Vector2D> q = Math2D::GetPointLineIntersectLine(e, line, false)) {
            result.push_back(q);
            collecting = true;
        }
    }
    for (const Pair2D& e : edges) {
        if (collecting)
            result.push_back(e.A);
        if (Ref<Vector2D> q = Math2D::GetPointLineIntersectLine(e, line, false)) {
            result.push_back(q);
            collecting = false;
        }
    }
    return result;
}

} // namespace crease
