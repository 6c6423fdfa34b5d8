/*
 * Tests open polylines against rings, segments and themselves by trying segment pairs one after
 * another. A list of fewer than two points has no segment and so meets nothing. The Polygon2D
 * members extend the single-ring test to the holes, and the ring re-walk turns the first crossing
 * into a new point list.
 */
#include "geometry/Polyline2D.h"

#include "geometry/Math2D.h"

namespace crease {

namespace {

// Calls visit(start, end) for each open segment of the polyline; stops when visit returns true.
template <typename Visit>
bool ForEachSegment(const PointList& slice, Visit&& visit)
{
    // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap on an empty list.
    for (std::size_t i = 0; i + 1 < slice.size(); ++i)
        if (visit(slice[i], slice[i + 1]))
            return true;
    return false;
}

bool SegmentMeetsRing(const Vector2D& a, const Vector2D& b, const PointList& ring)
{
    const std::size_t n = ring.size();
    Vector2D q;
    // Edge i ends at vertex i. Adding n before subtracting keeps the unsigned index from wrapping:
    // with n = 4, i = 0 gives 3, the closing edge from 3 to 0.
    for (std::size_t i = 0; i < n; ++i)
        if (Math2D::IntersectSegments(a, b, *ring[(i + n - 1) % n], *ring[i], q))
            return true;
    return false;
}

} // namespace

bool Math2D::SliceIntersectItself(const PointList& slice)
{
    Vector2D q;
    for (std::size_t i = 0; i + 1 < slice.size(); ++i) {
        for (std::size_t j = i + 1; j + 1 < slice.size(); ++j) {
            const Ref<Vector2D>& a0 = slice[i];
            const Ref<Vector2D>& a1 = slice[i + 1];
            const Ref<Vector2D>& b0 = slice[j];
            const Ref<Vector2D>& b1 = slice[j + 1];
            // Neighbours touch at their joint, which would otherwise count as a crossing. The
            // match is by address, so distinct points with equal coordinates are still tested.
            if (a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1)
                continue;
            if (IntersectSegments(*a0, *a1, *b0, *b1, q))
                return true;
        }
    }
    return false;
}

bool Math2D::SliceIntersectPoly(const PointList& slice, const Polygon2D& poly)
{
    return ForEachSegment(slice, [&](const Ref<Vector2D>& a, const Ref<Vector2D>& b) {
        return SegmentMeetsRing(*a, *b, poly.pointsList);
    });
}

bool Math2D::LineIntersectSlice(const Pair2D& pairA, const PointList& sliceB)
{
    Vector2D q;
    return ForEachSegment(sliceB, [&](const Ref<Vector2D>& a, const Ref<Vector2D>& b) {
        return IntersectSegments(*pairA.A, *pairA.B, *a, *b, q);
    });
}

PointList Math2D::GetListLineIntersectSlice(const Pair2D& pair, const PointList& slice, bool isDebug)
{
    PointList result;
    ForEachSegment(slice, [&](const Ref<Vector2D>& a, const Ref<Vector2D>& b) {
        if (Ref<Vector2D> q = GetPointLineIntersectLine(Pair2D(a, b), pair, isDebug))
            result.push_back(std::move(q));
        // Returning false keeps the walk going, so later segments are tried after a hit.
        return false;
    });
    return result;
}

PointList Vector2DList::GetListStartingIntersectSlice(const PointList& pointsList, const PointList& slice)
{
    const std::size_t n = pointsList.size();
    if (n == 0)
        return {};
    // The first crossing along the polyline: segment by segment, the nearest to its start.
    Ref<Vector2D> crossing;
    std::size_t edgeEnd = 0;
    // Stops after the first segment that meets the ring, but tries all ring edges for that
    // segment, since a later edge may be crossed nearer its start.
    for (std::size_t s = 0; s + 1 < slice.size() && !crossing; ++s) {
        double best = 0.0;
        Vector2D q;
        for (std::size_t i = 0; i < n; ++i) {
            if (!Math2D::IntersectSegments(*slice[s], *slice[s + 1], *pointsList[(i + n - 1) % n], *pointsList[i], q))
                continue;
            const double d = Vector2D::Distance(*slice[s], q);
            // On equal distances the strict comparison keeps the lower edge index.
            if (!crossing || d < best) {
                crossing = Vector2D::New(q);
                edgeEnd = i;
                best = d;
            }
        }
    }
    if (!crossing)
        return {};
    PointList result;
    result.reserve(n + 2);
    result.push_back(crossing);
    // Starts at the vertex the crossed edge leads to. With n = 4 and a crossing on the edge from 1
    // to 2, edgeEnd is 2 and the result is crossing, 2, 3, 0, 1, copy.
    for (std::size_t k = 0; k < n; ++k)
        result.push_back(pointsList[(edgeEnd + k) % n]);
    result.push_back(crossing->Copy());
    return result;
}

bool Polygon2D::SliceIntersectPoly(const PointList& slice) const
{
    if (Math2D::SliceIntersectPoly(slice, *this))
        return true;
    for (const Ref<Polygon2D>& hole : holesList)
        if (Math2D::SliceIntersectPoly(slice, *hole))
            return true;
    return false;
}

PolygonList Polygon2D::GetListSliceIntersectHoles(const PointList& slice) const
{
    PolygonList result;
    // Pushes the hole's own handle, so callers can find it in holesList by identity.
    for (const Ref<Polygon2D>& hole : holesList)
        if (Math2D::SliceIntersectPoly(slice, *hole))
            result.push_back(hole);
    return result;
}

} // namespace crease
