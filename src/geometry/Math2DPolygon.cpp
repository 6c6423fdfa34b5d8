/*
 * Answers containment and crossing questions for polygon rings, where a ring is a list of shared
 * points whose last point connects back to the first. The static Math2D functions look at outer
 * rings only, while the Polygon2D methods combine them with the holes in holesList. Polygon
 * containment is built from two simpler tests, point in ring and segment against segment. The two
 * Check methods add distance and angle tolerances for points on or near the border.
 */
#include "geometry/EdgeTable.h"
#include "geometry/Math2D.h"
#include "geometry/Polygon2D.h"
#include "geometry/Tolerances.h"

#include <algorithm>

#include <cstdlib>

namespace crease {

int Math2D::GetQuad(const Vector2D& axis, const Vector2D& vert) { return Quadrant(axis.x, axis.y, vert.x, vert.y); }

bool Math2D::PointInPoly(const Vector2D& point, const PointList& ring)
{
    const std::size_t n = ring.size();
    if (n < 3)
        return false;
    // The rule and the edge filter of the slicers' edge table (EdgeTable::Balance), on the points.
    EdgeTable::Balance walk{point};
    // previous trails i by one, starting at the last point, so the closing edge is walked first.
    for (std::size_t i = 0, previous = n - 1; i < n; previous = i++) {
        const Vector2D& a = *ring[previous];
        const Vector2D& b = *ring[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        const bool boxed = EdgeTable::BoxStandsFor(length2);
        // The x range is open at its low end and closed at its high end, so a corner shared by two
        // edges is not taken twice. For point.x = 2, an edge from x 0 to 2 passes and its
        // neighbour from 2 to 4 is skipped. Edges for which BoxStandsFor is false go to Step
        // whatever their range.
        if (boxed && !(std::min(a.x, b.x) < point.x && std::max(a.x, b.x) >= point.x)) [[likely]]
            continue;
        walk.Step(a.x, a.y, b.x, b.y);
    }
    return walk.Inside();
}

bool Math2D::PointInPoly(const Vector2D& point, const Polygon2D& poly) { return PointInPoly(point, poly.pointsList); }

namespace {

// Calls visit(edgeStart, edgeEnd) for the closed ring's edges, the closing edge first; stops when
// visit returns true.
template <typename Visit>
bool ForEachClosedEdge(const PointList& ring, Visit&& visit)
{
    // From the closing edge on, without an index division per edge.
    const std::size_t n = ring.size();
    // On an empty ring n - 1 wraps around, but the loop body never runs, so the value is not used
    // as an index.
    for (std::size_t i = 0, previous = n - 1; i < n; previous = i++)
        if (visit(*ring[previous], *ring[i]))
            return true;
    return false;
}

} // namespace

PointList Math2D::GetListLineIntersectPoly(const Pair2D& line, const Polygon2D& poly)
{
    PointList result;
    AppendLineIntersectPoly(line, poly, result);
    return result;
}

// Appends hits in ring order, closing edge first, not sorted along the line. Existing entries of
// out are kept, which lets Polygon2D collect the outer ring and its holes in one list.
void Math2D::AppendLineIntersectPoly(const Pair2D& line, const Polygon2D& poly, PointList& out)
{
    const PointList& ring = poly.pointsList;
    const std::size_t n = ring.size();
    const Vector2D& a = *line.A;
    const Vector2D& b = *line.B;
    Vector2D q;
    for (std::size_t i = 0; i < n; ++i)
        if (IntersectSegments(a, b, *ring[i == 0 ? n - 1 : i - 1], *ring[i], q))
            out.push_back(Vector2D::New(q));
}

bool Math2D::LineIntersectPoly(const Pair2D& line, const Polygon2D& poly)
{
    Vector2D q;
    return ForEachClosedEdge(poly.pointsList,
                             [&](const Vector2D& a, const Vector2D& b) { return IntersectSegments(*line.A, *line.B, a, b, q); });
}

bool Math2D::PolyIntersectPoly(const Polygon2D& polyA, const Polygon2D& polyB)
{
    Vector2D q;
    return ForEachClosedEdge(polyA.pointsList, [&](const Vector2D& a0, const Vector2D& a1) {
        // A hit in the inner walk returns true to the outer one, so both stop at the first
        // crossing.
        return ForEachClosedEdge(polyB.pointsList,
                                 [&](const Vector2D& b0, const Vector2D& b1) { return IntersectSegments(a0, a1, b0, b1, q); });
    });
}

// True when polyB lies inside polyA. The vertex test alone is not enough: with a concave polyA,
// both ends of an edge can be inside while the edge cuts across a notch, hence the crossing test
// after it. An empty polyB passes both.
bool Math2D::PolyInPoly(const Polygon2D& polyA, const Polygon2D& polyB)
{
    const bool someVertexOutside = ForEachClosedEdge(
        polyB.pointsList, [&](const Vector2D& start, const Vector2D&) { return !PointInPoly(start, polyA.pointsList); });
    if (someVertexOutside)
        return false;
    return !PolyIntersectPoly(polyA, polyB);
}

Ref<Polygon2D> Polygon2D::PointInHole(const Vector2D& point) const
{
    for (const Ref<Polygon2D>& hole : holesList)
        if (hole->PointInPoly(point))
            return hole;
    return nullptr;
}

bool Polygon2D::PointInPoly(const Vector2D& point) const
{
    // A hole answers through this same method, so a point in a hole's own hole is not in that
    // hole.
    if (PointInHole(point))
        return false;
    return Math2D::PointInPoly(point, pointsList);
}

PointList Polygon2D::GetListLineIntersectPoly(const Pair2D& line) const
{
    PointList result;
    Math2D::AppendLineIntersectPoly(line, *this, result);
    for (const Ref<Polygon2D>& hole : holesList)
        Math2D::AppendLineIntersectPoly(line, *hole, result);
    return result;
}

PolygonList Polygon2D::LineIntersectHoles(const Pair2D& pair) const
{
    PolygonList result;
    for (const Ref<Polygon2D>& hole : holesList)
        if (Math2D::LineIntersectPoly(pair, *hole))
            result.push_back(hole);
    return result;
}

bool Polygon2D::PolyInPoly(const Polygon2D& poly) const
{
    for (const Ref<Polygon2D>& hole : holesList)
        if (Math2D::PolyIntersectPoly(poly, *hole))
            return false;
    return Math2D::PolyInPoly(*this, poly);
}

// Returns {2, vertex index} near a corner, {1, index of the edge's start} along an edge, and {0,
// -1} otherwise. Both corners of an edge are tried before the edge itself. With an edge 0 from
// (0,0) to (4,0), the point (1,0) has angle 0 and distance 1 < 4, giving {1, 0}.
std::pair<int, int> Polygon2D::CheckPointInEdgePolygon(const Vector2D& point) const
{
    const int n = static_cast<int>(pointsList.size());
    for (int i = 0; i < n; ++i) {
        const Vector2D& pi = *pointsList[i];
        const int j = (i + 1) % n;
        const Vector2D& pj = *pointsList[j];
        if (Vector2D::Distance(point, pi) < tolerance::sameCrossing)
            return {2, i};
        if (Vector2D::Distance(point, pj) < tolerance::sameCrossing)
            return {2, j};
        if ((pj - pi).Angle(point - pi) < 1.0f && Vector2D::Distance(point, pi) < Vector2D::Distance(pj, pi))
            return {1, i};
    }
    return {0, -1};
}

bool Polygon2D::CheckPolygonInsidePolygon(const PointList& ring) const
{
    const std::size_t n = ring.size();
    for (const Ref<Vector2D>& v : pointsList) {
        if (Math2D::PointInPoly(*v, ring))
            continue;
        bool nearOrOn = false;
        for (std::size_t i = 0; i < n && !nearOrOn; ++i) {
            const Vector2D& start = *ring[(i + n - 1) % n];
            const Vector2D& end = *ring[i];
            // The path start, v, end must bend by less than one degree, which also rules out
            // points beyond the ends. From (0,0) to (4,0), v = (2,0.01) bends about 0.57 degrees
            // and passes; (2,0.02) bends about 1.15 and fails.
            nearOrOn = Vector2D::Distance(*v, end) < static_cast<double>(tolerance::duplicate) ||
                       (*v - start).Angle(end - *v) < 1.0f;
        }
        if (!nearOrOn)
            return false;
    }
    return true;
}

} // namespace crease
