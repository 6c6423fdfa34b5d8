#include "geometry/Vector2DList.h"

#include "geometry/Math2D.h"

namespace crease {

PointList Vector2DList::GetListSortedToPoint(const PointList& pointsList, const Vector2D& point)
{
    PointList result = pointsList;
    SortToPoint(result, point);
    return result;
}

void Vector2DList::SortToPoint(PointList& points, const Vector2D& point)
{
    // The order of picking the nearest point again and again, the first one on equal distances:
    // a stable sort by distance. Only points closer than 1e10 are ever picked that way; the
    // farther (and NaN) ones follow in list order. Lists are short, so insertion into a small
    // buffer of distances.
    const std::size_t n = points.size();
    constexpr std::size_t inline_size = 32;
    double inlineDistances[inline_size];
    std::vector<double> heapDistances;
    double* distance = inlineDistances;
    if (n > inline_size) {
        heapDistances.resize(n);
        distance = heapDistances.data();
    }
    const auto before = [](double d, double e) { return d < 1e10 && !(e < 1e10 && e <= d); };
    for (std::size_t i = 0; i < n; ++i) {
        const double d = Vector2D::Distance(point, *points[i]);
        std::size_t j = i;
        if (j > 0 && before(d, distance[j - 1])) {
            Ref<Vector2D> moving = std::move(points[i]);
            do {
                distance[j] = distance[j - 1];
                points[j] = std::move(points[j - 1]);
                --j;
            } while (j > 0 && before(d, distance[j - 1]));
            points[j] = std::move(moving);
        }
        distance[j] = d;
    }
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
