#include "geometry/EdgeTable.h"

#include "geometry/SegmentCrossing.h"
#include "geometry/Tolerances.h"

#include <algorithm>
#include <cmath>

namespace crease {

bool EdgeTable::Build(const Polygon2D& polygon, const Rect& bounds, bool snap)
{
    std::size_t total = polygon.pointsList.size();
    bool flat = true;
    for (const Ref<Polygon2D>& hole : polygon.holesList) {
        total += hole->pointsList.size();
        flat = flat && hole->holesList.empty();
    }
    edges.resize(total);
    rings.clear();
    areas.clear();
    filled = 0;
    moved = false;
    // The outer ring's coordinates are within the single-precision bounds, give or take their
    // rounding and the snap (not finite bounds leave nothing to pass over); the holes' are looked
    // at.
    magnitude = 2.0 * (std::fabs(static_cast<double>(bounds.x)) + std::fabs(static_cast<double>(bounds.y)) +
                       bounds.width + bounds.height) + 1.0;
    AddRing(polygon.pointsList, snap);
    for (const Ref<Polygon2D>& hole : polygon.holesList) {
        AddRing(hole->pointsList, snap);
        for (const Ref<Vector2D>& p : hole->pointsList)
            magnitude = std::max(magnitude, std::max(std::fabs(p->x), std::fabs(p->y)));
    }
    rings.push_back(total);
    return flat;
}

double EdgeTable::Area() const
{
    if (areas.empty())
        return 0.0;
    double area = std::fabs(areas[0]);
    for (std::size_t k = 1; k < areas.size(); ++k)
        area -= std::fabs(areas[k]);
    return area;
}

void EdgeTable::AddRing(const PointList& ring, bool snap)
{
    std::size_t at = filled;
    const std::size_t n = ring.size();
    rings.push_back(at);
    filled += n;
    // Snapped first, in a pass of its own: most points are on the grid, which
    // Polygon2D::OnHalfGrid shows without a rounding call.
    if (snap) {
        for (const Ref<Vector2D>& p : ring) {
            Vector2D& v = *p;
            if (Polygon2D::OnHalfGrid(v.x) && Polygon2D::OnHalfGrid(v.y)) [[likely]]
                continue;
            const double x = Polygon2D::SnapCoordinate(v.x), y = Polygon2D::SnapCoordinate(v.y);
            moved = moved || x != v.x || y != v.y;
            v.x = x;
            v.y = y;
        }
    }
    double sum = 0.0;
    if (n != 0) {
        double ax = ring[n - 1]->x, ay = ring[n - 1]->y;
        for (std::size_t i = 0; i < n; ++i) {
            const double bx = ring[i]->x, by = ring[i]->y;
            Edge& e = edges[at++];
            e.ax = ax;
            e.ay = ay;
            e.dx = bx - ax;
            e.dy = by - ay;
            sum += 0.5 * e.dx * (by + ay);
            e.length2 = e.dx * e.dx + e.dy * e.dy;
            if (BoxStandsFor(e.length2)) [[likely]] {
                e.xMin = std::min(ax, bx);
                e.xMax = std::max(ax, bx);
                e.yMin = std::min(ay, by);
                e.yMax = std::max(ay, by);
            } else {
                e.xMin = -INFINITY;
                e.xMax = INFINITY;
                e.yMin = -INFINITY;
                e.yMax = INFINITY;
            }
            ax = bx;
            ay = by;
        }
    }
    areas.push_back(sum);
}

void EdgeTable::AppendCrossings(std::size_t k, const Pair2D& line, PointList& out) const
{
    const Vector2D& a = *line.A;
    const Vector2D& b = *line.B;
    const double rx = b.x - a.x;
    const double ry = b.y - a.y;
    const std::size_t begin = rings[k];
    const std::size_t n = rings[k + 1] - begin;
    Vector2D q;
    for (std::size_t i = 0; i < n; ++i) {
        const Edge& e = edges[begin + i];
        const double de = e.dy * rx - e.dx * ry;
        const double dx = a.x - e.ax;
        const double dy = a.y - e.ay;
        const double tn = e.dx * dy - e.dy * dx;
        const double un = rx * dy - ry * dx;
        if (segment::PlainlyOutside(tn, de) || segment::PlainlyOutside(un, de)) [[likely]]
            continue;
        if (segment::Finish(a.x, a.y, rx, ry, de, tn, un, q))
            out.push_back(Vector2D::New(q));
    }
}

bool EdgeTable::Contains(const Vector2D& point) const
{
    for (std::size_t k = 1; k + 1 < rings.size(); ++k)
        if (InRing(k, point))
            return false;
    return InRing(0, point);
}

bool EdgeTable::OnEdge(const Vector2D& point) const
{
    const double scale = 1.0 + std::fabs(point.x) + std::fabs(point.y);
    const double onLine = tolerance::onLineRelative * scale;
    const double limit = onLine * onLine;
    // The test below holds only within 2 times onLine of the edge's box, give or take a rounding
    // far below the other half and the second term; edges whose box is farther are passed over.
    const double reach = 2.5 * onLine + 1e-14 * (scale + magnitude);
    const double left = point.x - reach, right = point.x + reach;
    const double below = point.y - reach, above = point.y + reach;
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
        const std::size_t begin = rings[k];
        const std::size_t n = rings[k + 1] - begin;
        for (std::size_t i = 0; i < n; ++i) {
            const Edge& e = edges[begin + i];
            if (e.xMin > right || e.xMax < left || e.yMin > above || e.yMax < below) [[likely]]
                continue;
            // A repeated point makes an edge of no length, which every point would pass the tests
            // below for; its place is the end of the edges beside it, which test it.
            if (e.length2 == 0.0)
                continue;
            const double px = point.x - e.ax, py = point.y - e.ay;
            // Off the edge's line (the cross product is the distance times the length) or beyond
            // its ends; only the edges that pass both tests cost a root.
            const double cross = e.dx * py - e.dy * px;
            if (cross * cross > limit * e.length2)
                continue;
            const double along = e.dx * px + e.dy * py;
            const double ends = onLine * std::sqrt(e.length2);
            if (along >= -ends && along <= e.length2 + ends)
                return true;
        }
    }
    return false;
}

void EdgeTable::Balance::Step(double prevX, double prevY, double curX, double curY)
{
    const int from = Quadrant(point.x, point.y, prevX, prevY);
    const int to = Quadrant(point.x, point.y, curX, curY);
    if (from == 1 && to == 2) {
        ++balance;
    } else if (from == 2 && to == 1) {
        --balance;
    } else if ((from == 1 && to == 3) || (from == 3 && to == 1) || (from == 2 && to == 4) || (from == 4 && to == 2)) {
        // Where the walk's jump crosses the horizontal.
        const double x = curX - (curY - point.y) * (prevX - curX) / (prevY - curY);
        const bool leftOfPoint = x < point.x;
        if (from == 1 && to == 3 && !leftOfPoint)
            ++balance; // 1, 2, 3
        else if (from == 3 && to == 1 && !leftOfPoint)
            --balance; // 3, 2, 1
        else if (from == 2 && to == 4 && leftOfPoint)
            --balance; // 2, 1, 4
        else if (from == 4 && to == 2 && leftOfPoint)
            ++balance; // 4, 1, 2
    }
}

bool EdgeTable::InRing(std::size_t k, const Vector2D& point) const
{
    const std::size_t begin = rings[k];
    const std::size_t n = rings[k + 1] - begin;
    if (n < 3)
        return false;
    Balance walk{point};
    for (std::size_t i = 0; i < n; ++i) {
        const Edge& e = edges[begin + i];
        if (!(e.xMin < point.x && e.xMax >= point.x)) [[likely]]
            continue;
        const Edge& next = Next(k, begin + i);
        walk.Step(e.ax, e.ay, next.ax, next.ay);
    }
    return walk.Inside();
}

} // namespace crease
