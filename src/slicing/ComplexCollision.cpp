/*
 * Walks the polyline segment by segment, tracking whether it is inside the paper, and records
 * crossings and inside vertices in order. From those records the constructor derives the pushed
 * ends in outside and inside, and then the edges met by the probe polyline. The path getters
 * rebuild their lists from the records and these ends, so Reverse has to turn both round together.
 */
#include "slicing/ComplexCollision.h"

#include "geometry/GameExtension.h"
#include "geometry/Polyline2D.h"
#include "geometry/Tolerances.h"

#include <algorithm>

namespace crease {

namespace {

// The ends are moved by the single-precision 0.001, as a double.
const double PUSH = static_cast<double>(tolerance::stretchEndPush);

// Works on a copy because Push moves the point itself, and the original is shared with the records
// or the caller's polyline. With from at (2, 0), a point at (5, 0) becomes about (5.001, 0).
Ref<Vector2D> PushedAway(const Vector2D& point, const Vector2D& from)
{
    Ref<Vector2D> moved = point.Copy();
    moved->Push(Vector2D::Atan2(point, from), PUSH);
    return moved;
}

Ref<Vector2D> PushedTowards(const Vector2D& point, const Vector2D& to)
{
    Ref<Vector2D> moved = point.Copy();
    moved->Push(Vector2D::Atan2(to, point), PUSH);
    return moved;
}

} // namespace

ComplexCollision::ComplexCollision(const Polygon2D& polygon, const PointList& slice)
    : outside(Pair2D::Zero()), inside(Pair2D::Zero())
{
    // The polyline is taken to start outside the paper. For one that enters in its first segment,
    // bends at b and leaves in its second, the records are crossing, b, crossing, and
    // collisionCount is 2.
    bool isInside = false;
    for (std::size_t i = 0; i + 1 < slice.size(); ++i) {
        const Pair2D segment(slice[i], slice[i + 1]);
        PointList kept;
        // A crossing at a corner can be found on both edges that meet there; counted twice, it
        // would look like an entry and an exit.
        for (const Ref<Vector2D>& x : polygon.GetListLineIntersectPoly(segment))
            if (!GameExtension::ContainsWithThreshold(kept, *x, tolerance::sameCrossingSingle))
                kept.push_back(x);

        // Two crossings cancel out, so isInside stays as it was; a single one flips it.
        if (kept.size() == 2) {
            collisionCount += 2;
            // Nearer to the segment's start first; on a tie the second found first.
            const bool firstNearer = Vector2D::Distance(*kept[0], *segment.A) < Vector2D::Distance(*kept[1], *segment.A);
            collisionSlice.push_back({firstNearer ? kept[0] : kept[1], CollisionType::Intersection});
            collisionSlice.push_back({firstNearer ? kept[1] : kept[0], CollisionType::Intersection});
        } else if (kept.size() == 1) {
            collisionCount += 1;
            collisionSlice.push_back({kept[0], CollisionType::Intersection});
            isInside = !isInside;
        } else if (kept.size() > 2) {
            // Nothing is recorded for such a segment and isInside is not updated, so the records
            // cannot be relied on once error is set.
            error = true;
        }
        if (isInside)
            collisionSlice.push_back({segment.B, CollisionType::Inside});
    }

    const PointList insidePoints = GetPointsInside();
    if (insidePoints.empty()) {
        if (slice.size() >= 2) {
            // The polyline's ends stand for its crossings, which they lie just beyond. A stretch
            // found on a polygon and applied to a piece cut from it can reach far past the piece:
            // then the piece's own crossings bound the cut.
            const bool farEnds = collisionSlice.size() >= 2 &&
                                 (Vector2D::Distance(*slice.front(), *First()) > tolerance::sameCrossing ||
                                  Vector2D::Distance(*slice.back(), *Last()) > tolerance::sameCrossing);
            // These references stay valid after the temporaries from First() and Last() are gone,
            // because collisionSlice holds the same points.
            const Vector2D& f = farEnds ? *First() : *slice.front();
            const Vector2D& l = farEnds ? *Last() : *slice.back();
            outside = Pair2D(PushedAway(f, l), PushedAway(l, f));
            inside = Pair2D(PushedTowards(f, l), PushedTowards(l, f));
        }
    } else {
        // An inside vertex is recorded only after a crossing, so First() and Last() are not null
        // here.
        const Vector2D& i1 = *insidePoints.front();
        const Vector2D& in = *insidePoints.back();
        const Vector2D& c1 = *First();
        const Vector2D& cn = *Last();
        outside = Pair2D(PushedAway(c1, i1), PushedAway(cn, in));
        inside = Pair2D(PushedTowards(c1, i1), PushedTowards(cn, in));
    }

    // Needs outside to be set already: the probe's ends are the pushed ones, so that it passes
    // over the outline instead of stopping on it.
    const PointList probe = GetSlicePoints();
    auto collect = [&](const Polygon2D& ring) {
        for (const Pair2D& edge : Pair2D::GetList(ring.pointsList, true))
            if (Math2D::LineIntersectSlice(edge, probe))
                polygonCollisionPairs.push_back(edge);
    };
    collect(polygon);
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        collect(*hole);
}

Ref<Vector2D> ComplexCollision::First() const
{
    return collisionSlice.empty() ? nullptr : collisionSlice.front().vector;
}

Ref<Vector2D> ComplexCollision::Last() const
{
    return collisionSlice.empty() ? nullptr : collisionSlice.back().vector;
}

PointList ComplexCollision::GetPoints() const
{
    PointList result;
    result.reserve(collisionSlice.size());
    for (const Point& p : collisionSlice)
        result.push_back(p.vector);
    return result;
}

PointList ComplexCollision::GetPointsInside()
{
    PointList result;
    for (const Point& p : collisionSlice)
        if (p.collision == CollisionType::Inside)
            result.push_back(p.vector);
    points = result;
    return result;
}

PointList ComplexCollision::GetSlicePoints()
{
    PointList result{outside.A};
    for (const Ref<Vector2D>& p : GetPointsInside())
        result.push_back(p);
    result.push_back(outside.B);
    return result;
}

PointList ComplexCollision::GetPointsInsidePlus()
{
    PointList all{inside.A};
    for (const Ref<Vector2D>& p : GetPointsInside())
        all.push_back(p);
    all.push_back(inside.B);
    PointList result;
    result.reserve(all.size());
    // Each point is compared with its direct successor, kept or not, and the last one stays.
    // Points at 0, 0.006, 0.012 and 1 along a line leave 0.012 and 1, so a close run shrinks to
    // its final point and inside.A itself can go.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (i + 1 == all.size() || Vector2D::Distance(*all[i], *all[i + 1]) >= 0.01)
            result.push_back(all[i]);
    return result;
}

// Swapping the ends keeps A beside First(). The points member keeps its old order until
// GetPointsInside runs again.
void ComplexCollision::Reverse()
{
    std::reverse(collisionSlice.begin(), collisionSlice.end());
    std::swap(outside.A, outside.B);
    std::swap(inside.A, inside.B);
    calculated = false;
}

} // namespace crease
