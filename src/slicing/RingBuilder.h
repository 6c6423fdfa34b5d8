#pragma once

// The slicer's ring building and edge walks, shared by the linear cuts; not part of the slicing
// layer's interface.

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "geometry/SegmentCrossing.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace crease::linear {

// A crossing of a walk: the edge it lies on (edge i runs from point i - 1 to point i, edge 0 being
// the closing one) and the new point.
struct EdgeCrossing {
    std::size_t edge;
    Ref<Vector2D> point;
};

// The crossings of edges a -> b with one line, as Math2D::IntersectSegments(edge, line) finds
// them (segment::Cross), with the line's terms formed once for the whole walk.
class EdgeCrossings {
public:
    explicit EdgeCrossings(const Pair2D& line)
        : ax(line.A->x), ay(line.A->y), sx(line.B->x - line.A->x), sy(line.B->y - line.A->y) {}

    Ref<Vector2D> Of(const Ref<Vector2D>& a, const Ref<Vector2D>& b) const
    {
        const double rx = b->x - a->x;
        const double ry = b->y - a->y;
        const double de = sy * rx - sx * ry;
        const double dx = a->x - ax;
        const double dy = a->y - ay;
        const double tn = sx * dy - sy * dx;
        const double un = rx * dy - ry * dx;
        if (segment::PlainlyOutside(tn, de) || segment::PlainlyOutside(un, de)) [[likely]]
            return nullptr;
        Vector2D q;
        if (!segment::Finish(a->x, a->y, rx, ry, de, tn, un, q))
            return nullptr;
        return Vector2D::New(q);
    }

private:
    const double ax, ay, sx, sy;
};

// Builds the rings of the pieces point by point with the snapping and the duplicate rule of
// AddPoint, the rule tested against the point's neighbours in the ring (the one before it, and the
// first point when the ring closes) rather than against the whole ring. The two agree on every
// ring whose points are apart, which is what AddPoint makes. They differ on the rings with a slit
// that a cut from the outline into a hole (or from hole to hole) leaves for the next chord of the
// line: the slit runs along the cut and back, each of its ends being two points at one place, and
// the whole-ring rule would drop the second of each, joining its neighbours straight across the
// paper and losing the triangles between.
class RingBuilder {
public:
    // Snaps point in place and appends it unless it lies within reach of the ring's last point.
    static void Add(Polygon2D& ring, const Ref<Vector2D>& point)
    {
        Snap(*point);
        AddSnapped(ring, point);
    }
    // The same for a point snapped already (snapping again would not move it).
    static void AddSnapped(Polygon2D& ring, const Ref<Vector2D>& point)
    {
        if (ring.pointsList.empty() || !Near(*ring.pointsList.back(), *point))
            ring.pointsList.push_back(point);
    }
    static void Close(Polygon2D& ring)
    {
        if (ring.pointsList.size() > 1) {
            Snap(*ring.pointsList.back());
            if (Near(*ring.pointsList.front(), *ring.pointsList.back()))
                ring.pointsList.pop_back();
        }
    }
    // Appends ringPoints re-walked from where line first crosses it, as
    // Vector2DList::GetListStartingIntersectLine walks it, up to where the walk comes back to that
    // crossing, the return point included; the walk's tail, which repeats the other crossings, is
    // left out. Each edge's crossing is computed once, before any point is snapped. False when
    // line does not cross the ring. pointsSnapped: ringPoints are snapped throughout already.
    // walk: a list to work in.
    static bool AddWalkFromCut(Polygon2D& ring, const PointList& ringPoints, const Pair2D& line, bool pointsSnapped,
                               std::vector<EdgeCrossing>& walk)
    {
        const std::size_t n = ringPoints.size();
        std::vector<EdgeCrossing>& crossings = walk;
        crossings.clear();
        const EdgeCrossings edges(line);
        for (std::size_t i = 0; i < n; ++i)
            if (Ref<Vector2D> q = edges.Of(ringPoints[i == 0 ? n - 1 : i - 1], ringPoints[i]))
                crossings.push_back({i, std::move(q)});
        if (crossings.empty())
            return false;
        // From the first crossing round to it again: the edges after it (the later crossings lie
        // on these), then the edges up to it, on which no other crossing lies.
        const std::size_t first = crossings.front().edge;
        Ref<Vector2D> back = crossings.front().point->Copy();
        Add(ring, crossings.front().point);
        std::size_t next = 1;
        const auto addPoint = [&](const Ref<Vector2D>& point) {
            if (pointsSnapped)
                AddSnapped(ring, point);
            else
                Add(ring, point);
        };
        for (std::size_t i = first + 1; i < n; ++i) {
            addPoint(ringPoints[i - 1]);
            if (next < crossings.size() && crossings[next].edge == i)
                Add(ring, crossings[next++].point);
        }
        for (std::size_t i = 0; i <= first; ++i)
            addPoint(ringPoints[i == 0 ? n - 1 : i - 1]);
        Add(ring, back);
        crossings.clear();
        return true;
    }

    // The grid snap of Polygon2D::AddPoint, in place.
    static void Snap(Vector2D& point)
    {
        point.x = Polygon2D::SnapCoordinate(point.x);
        point.y = Polygon2D::SnapCoordinate(point.y);
    }

private:
    static bool Near(const Vector2D& neighbour, const Vector2D& point) { return Polygon2D::IsDuplicate(neighbour, point); }
};

} // namespace crease::linear
