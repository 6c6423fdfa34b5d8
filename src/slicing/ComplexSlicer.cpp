// Sections: ring building and crossing helpers, the checks a stretch must pass, Slice and
// SingleSlice, SliceWithoutHoles (the outline walk and its fallback split), the hole cases, and the
// inside cut of the non-regular types.
#include "slicing/ComplexSlicer.h"

#include "core/Log.h"
#include "geometry/GameExtension.h"
#include "geometry/Math2D.h"
#include "geometry/Polyline2D.h"
#include "geometry/Tolerances.h"
#include "geometry/Vector2DList.h"
#include "slicing/LineSplit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace crease {

namespace {

bool BoundsOverlap(const Rect& a, const Rect& b)
{
    return a.xMax() > b.xMin() && b.xMax() > a.xMin() && a.yMax() > b.yMin() && b.yMax() > a.yMin();
}

PointList Reversed(const PointList& list) { return PointList(list.rbegin(), list.rend()); }

PointList Copies(const PointList& list)
{
    PointList result;
    result.reserve(list.size());
    for (const Ref<Vector2D>& p : list)
        result.push_back(p->Copy());
    return result;
}

// The rings of the hole cases run along the cut and back, so a point and its copy come to lie at
// one place. They are built with AddPoint's snapping, but a point is refused only when it lies
// within reach of its neighbour in the ring, not of any point of it: the whole-ring rule would
// drop the way back along the cut and join its ends straight across the paper.
void AddToRing(Polygon2D& ring, const Ref<Vector2D>& point)
{
    point->x = Polygon2D::SnapCoordinate(point->x);
    point->y = Polygon2D::SnapCoordinate(point->y);
    if (!ring.pointsList.empty() && Polygon2D::IsDuplicate(*ring.pointsList.back(), *point))
        return;
    ring.pointsList.push_back(point);
}

void AddToRing(Polygon2D& ring, const PointList& points)
{
    for (const Ref<Vector2D>& p : points)
        AddToRing(ring, p);
}

void CloseRing(Polygon2D& ring)
{
    while (ring.pointsList.size() > 1 && Polygon2D::IsDuplicate(*ring.pointsList.front(), *ring.pointsList.back()))
        ring.pointsList.pop_back();
}

// Where the polyline first meets the closed ring, along the polyline.
struct RingCrossing {
    Ref<Vector2D> point;
    // The ring index the crossed edge ends at (the edge runs from the point before it).
    std::size_t edgeEnd = 0;
    // Distance from the crossed edge's start.
    double along = 0.0;
};

RingCrossing FirstCrossing(const PointList& ring, const PointList& slice)
{
    RingCrossing found;
    const std::size_t n = ring.size();
    for (std::size_t s = 0; s + 1 < slice.size() && !found.point; ++s) {
        double best = 0.0;
        Vector2D q;
        for (std::size_t i = 0; i < n; ++i) {
            const Vector2D& start = *ring[(i + n - 1) % n];
            if (!Math2D::IntersectSegments(*slice[s], *slice[s + 1], start, *ring[i], q))
                continue;
            const double d = Vector2D::Distance(*slice[s], q);
            if (!found.point || d < best) {
                found = {Vector2D::New(q), i, Vector2D::Distance(start, q)};
                best = d;
            }
        }
    }
    return found;
}

// Orders the stretch and its collision so that the end lying in hole comes last; false when
// neither end lies in it.
bool HoleEndLast(const Polygon2D& hole, PointList& slice, ComplexCollision& collision)
{
    if (Math2D::PointInPoly(*slice.back(), hole))
        return true;
    if (!Math2D::PointInPoly(*slice.front(), hole))
        return false;
    slice = Reversed(slice);
    collision.Reverse();
    return true;
}

// A path through a vertex is found at the end of the edge before it and again at the start of
// the edge after it; the second finding is the same crossing and must not switch pieces again.
bool FoundAtEnd(const Ref<Vector2D>& hit, const Pair2D& edge, const PointList* previousEdgeFindings)
{
    if (!previousEdgeFindings || Vector2D::Distance(*edge.A, *hit) > tolerance::sameCrossing)
        return false;
    for (const Ref<Vector2D>& p : *previousEdgeFindings)
        if (Vector2D::Distance(*edge.A, *p) <= tolerance::sameCrossing)
            return true;
    return false;
}

// Whether the polyline turns back along itself somewhere (within the game's 1 degree of
// collinearity): its two segments there overlap, which the crossing test between segments that
// share an end cannot see, and the stretch would cut a slit of no width.
bool TurnsBack(const PointList& slice)
{
    // A repeated point makes no segment of its own: the turn is between its neighbours.
    PointList distinct;
    for (const Ref<Vector2D>& p : slice)
        if (distinct.empty() || Vector2D::Distance(*distinct.back(), *p) > 0.00001)
            distinct.push_back(p);
    for (std::size_t i = 0; i + 2 < distinct.size(); ++i)
        if ((*distinct[i + 1] - *distinct[i]).Angle(*distinct[i + 2] - *distinct[i + 1]) > 180.0f - tolerance::straightDegrees)
            return true;
    return false;
}

// Whether every segment of the path runs through the paper rather than along the outline. A
// stretch found on a polygon is applied to every piece cut from it, and on a piece it can run
// along an edge that an earlier stretch made: that is no cut, and the steps of a cut would hand
// the piece's corners to the wrong sides.
bool PathThroughPaper(const Polygon2D& polygon, const PointList& path)
{
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vector2D mid((path[i]->x + path[i + 1]->x) * 0.5, (path[i]->y + path[i + 1]->y) * 0.5);
        if (!polygon.PointInPoly(mid) || polygon.CheckPointInEdgePolygon(mid).first != 0)
            return false;
    }
    return true;
}

double RingArea(const PointList& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vector2D& a = *ring[(i + ring.size() - 1) % ring.size()];
        const Vector2D& b = *ring[i];
        sum += 0.5 * (b.x - a.x) * (b.y + a.y);
    }
    return std::fabs(sum);
}

double RingPerimeter(const PointList& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i)
        sum += Vector2D::Distance(*ring[i], *ring[(i + 1) % ring.size()]);
    return sum;
}

// Whether the two sides of a cut cover the polygon's outer ring: within 0.01 times every
// perimeter involved, the most that the snapping rules can move an area (docs/slicing.md).
bool SplitAddsUp(const Polygon2D& polygon, const Polygon2D& sideA, const Polygon2D& sideB)
{
    if (sideA.pointsList.size() < 3 || sideB.pointsList.size() < 3)
        return false;
    const double tolerance =
        0.01 * (RingPerimeter(polygon.pointsList) + RingPerimeter(sideA.pointsList) + RingPerimeter(sideB.pointsList));
    return std::fabs(RingArea(sideA.pointsList) + RingArea(sideB.pointsList) - RingArea(polygon.pointsList)) <= tolerance;
}

// The edge of the closed ring nearest to point: the index it ends at, and how far along it the
// point's foot lies.
RingCrossing NearestEdge(const PointList& ring, const Vector2D& point)
{
    RingCrossing found;
    double best = 0.0;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2D& a = *ring[(i + n - 1) % n];
        const Vector2D& b = *ring[i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0.0 ? std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(point.x - (a.x + t * dx), point.y - (a.y + t * dy));
        if (i == 0 || d < best) {
            best = d;
            found = {nullptr, i, t * std::sqrt(length2)};
        }
    }
    return found;
}

// The ring split by a path that enters at entry and leaves at exit: sideA runs from the exit
// round to the entry and along the path, sideB from the entry round to the exit and back.
bool SplitRingAlongPath(const PointList& ring, const PointList& path, const Vector2D& entry, const Vector2D& exit,
                        Polygon2D& sideA, Polygon2D& sideB)
{
    const std::size_t n = ring.size();
    if (n < 3 || path.empty())
        return false;
    const RingCrossing in = NearestEdge(ring, entry);
    const RingCrossing out = NearestEdge(ring, exit);
    std::size_t between = (out.edgeEnd + n - in.edgeEnd) % n;
    if (in.edgeEnd == out.edgeEnd && out.along < in.along)
        between = n;
    for (std::size_t k = 0; k < between; ++k)
        AddToRing(sideB, ring[(in.edgeEnd + k) % n]);
    AddToRing(sideB, Reversed(path));
    CloseRing(sideB);
    for (std::size_t k = 0; k < n - between; ++k)
        AddToRing(sideA, ring[(out.edgeEnd + k) % n]);
    AddToRing(sideA, path);
    CloseRing(sideA);
    return true;
}

void AddContainedHoles(Polygon2D& piece, const PolygonList& holes)
{
    for (const Ref<Polygon2D>& hole : holes)
        if (piece.PolyInPoly(*hole))
            piece.AddHole(hole);
}

} // namespace

Slice2D ComplexSlicer::Slice(const Ref<Polygon2D>& polygon, const PointList& slice, SliceType complexSliceType,
                             bool ignoreInside)
{
    Slice2D result = Slice2D::Create(slice);
    if (slice.size() < 2)
        return result;
    polygon->Normalize();
    if (!BoundsOverlap(Math2D::GetBounds(slice), polygon->GetBounds()))
        return result;

    if (complexSliceType != SliceType::Regular) {
        Slice2D inside = SlicePolygonInside(polygon, slice, complexSliceType);
        if (!inside.polygons.empty())
            return inside;
    }

    // The stretches through the paper, each from one crossing to the next.
    std::vector<PointList> stretches;
    bool inside = polygon->PointInPoly(*slice.front());
    PointList current;
    for (std::size_t i = 0; i + 1 < slice.size(); ++i) {
        const Pair2D segment(slice[i], slice[i + 1]);
        PointList kept;
        for (const Ref<Vector2D>& x :
             Vector2DList::GetListSortedToPoint(polygon->GetListLineIntersectPoly(segment), *segment.A))
            if (!GameExtension::ContainsWithThreshold(kept, *x, tolerance::sameCrossingSingle))
                kept.push_back(x);
        for (const Ref<Vector2D>& x : kept) {
            if (!inside) {
                current = {x};
            } else {
                current.push_back(x);
                stretches.push_back(current);
            }
            inside = !inside;
        }
        if (inside)
            current.push_back(segment.B);
    }

    result.AddPolygon(polygon);
    for (PointList& stretch : stretches) {
        if (stretch.size() < 2)
            continue;
        for (const Ref<Vector2D>& p : stretch)
            result.AddCollision(p);
        // Lengthened so that both ends lie just outside the paper the stretch runs through.
        const std::size_t n = stretch.size();
        stretch[0]->Push(Vector2D::Atan2(*stretch[0], *stretch[1]), precision);
        stretch[n - 1]->Push(Vector2D::Atan2(*stretch[n - 1], *stretch[n - 2]), precision);

        const PolygonList pieces = result.polygons;
        for (const Ref<Polygon2D>& piece : pieces) {
            Slice2D cut = SingleSlice(piece, stretch, complexSliceType, ignoreInside);
            // A cut whose pieces do not hold the piece's paper (a stretch through a hole whose
            // rings the walks joined the wrong way) is not made.
            if (cut.polygons.empty() || !PiecesAddUp(*piece, cut.polygons))
                continue;
            for (PointList& made : cut.slices)
                result.AddSlice(std::move(made));
            for (Ref<Polygon2D>& made : cut.polygons)
                result.AddPolygon(std::move(made));
            result.RemovePolygon(piece);
        }
    }
    result.RemovePolygon(polygon);
    for (std::size_t i = result.polygons.size(); i-- > 0;)
        if (result.polygons[i]->pointsList.size() < 3)
            result.polygons.erase(result.polygons.begin() + static_cast<std::ptrdiff_t>(i));
    return result;
}

Slice2D ComplexSlicer::SingleSlice(const Ref<Polygon2D>& polygon, const PointList& slice, SliceType complexSliceType,
                                   bool ignoreInside)
{
    Slice2D result = Slice2D::Create(slice);
    if (slice.size() < 2)
        return result;
    if (complexSliceType == SliceType::Regular && (Math2D::SliceIntersectItself(slice) || TurnsBack(slice))) {
        Log::Warning(LogId::SliceCrossesItself);
        return result;
    }
    if (!ignoreInside && (polygon->PointInPoly(*slice.front()) || polygon->PointInPoly(*slice.back()))) {
        Log::Warning(LogId::SliceIncorrectSplit);
        return result;
    }

    const PointList copy = slice;
    ComplexCollision collision(*polygon, copy);
    if (collision.error) {
        Log::Warning(LogId::SliceUnexpectedError);
        return result;
    }
    const PolygonList holes = polygon->GetListSliceIntersectHoles(copy);
    switch (holes.size()) {
    case 0:
        if (collision.collisionCount != 2 || !PathThroughPaper(*polygon, collision.GetPointsInsidePlus()))
            return result;
        return SliceWithoutHoles(polygon, copy, collision);
    case 1:
        return SliceWithOneHole(polygon, copy, collision, holes[0], complexSliceType);
    case 2:
        return SliceWithTwoHoles(polygon, copy, collision, holes[0], holes[1], complexSliceType);
    default:
        Log::Info(LogId::SliceManyHoles);
        return result;
    }
}

Slice2D ComplexSlicer::SliceWithoutHoles(const Ref<Polygon2D>& polygon, const PointList& slice,
                                         ComplexCollision& collisionSlice)
{
    using GameExtension::ListVector2DToString;
    ComplexCollision& c = collisionSlice;
    Log::Info(LogId::SliceWithoutHoles, polygon->ToString(""), ListVector2DToString(slice, ""));
    Slice2D result = Slice2D::Create(slice);
    Ref<Polygon2D> pieceA = Polygon2D::New();
    Ref<Polygon2D> pieceB = Polygon2D::New();
    const PointList kept = c.GetPointsInsidePlus();
    Ref<Polygon2D> current = pieceA;
    auto name = [&] { return current == pieceA ? std::string("A ") : std::string("B "); };
    // Which way the path runs depends on which of its ends the crossing is nearer to.
    auto orient = [&](const Vector2D& x) {
        if (c.First() && Vector2D::Distance(x, *c.Last()) < Vector2D::Distance(x, *c.First()))
            c.Reverse();
    };
    // A point's place along the outline: its vertex, half past the vertex whose edge it is on, or
    // far away. A ring that a cut into a hole has opened runs twice through the places along the
    // slit, so its own vertices are placed by identity and the path's ends by the edge they were
    // found on, never by the first ring place that their coordinates match.
    std::vector<std::pair<Ref<Vector2D>, double>> pathEnds;
    auto weight = [&](const Ref<Vector2D>& p) {
        for (const auto& [end, w] : pathEnds)
            if (end == p)
                return w;
        if (const int index = IndexOf(polygon->pointsList, p); index >= 0)
            return static_cast<double>(index);
        const auto [kind, index] = polygon->CheckPointInEdgePolygon(*p);
        if (kind == 2)
            return static_cast<double>(index);
        if (kind == 1)
            return index + 0.5;
        return 100.0;
    };

    const std::vector<Pair2D> edges = Pair2D::GetList(polygon->pointsList, true);
    std::vector<PointList> found;
    for (const Pair2D& e : edges)
        found.push_back(Math2D::GetListLineIntersectSlice(e, slice, false));
    // The path's first point belongs to the edge it was added on, its last to the other crossed edge.
    auto placeEnds = [&](const PointList& path, std::size_t firstEdge, std::size_t lastEdge) {
        pathEnds.clear();
        pathEnds.emplace_back(path.front(), ((firstEdge + edges.size() - 1) % edges.size()) + 0.5);
        pathEnds.emplace_back(path.back(), ((lastEdge + edges.size() - 1) % edges.size()) + 0.5);
    };
    auto otherEdge = [&](std::size_t k) {
        for (std::size_t m = 0; m < found.size(); ++m)
            if (m != k && !found[m].empty())
                return m;
        return k;
    };
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const Pair2D& e = edges[k];
        const PointList& x = found[k];
        Log::Info(LogId::SliceWithoutHolesEdge, e.ToString(""), ListVector2DToString(x, ""));
        if (x.size() == 2) {
            const Ref<Vector2D>& hit =
                Vector2D::Distance(*x[1], *e.A) < Vector2D::Distance(*x[0], *e.A) ? x[1] : x[0];
            if (!c.GetPointsInsidePlus().empty()) {
                orient(*hit);
                const PointList path = c.GetPointsInsidePlus();
                placeEnds(path, k, k);
                current->AddPoints(path);
                Log::Info(LogId::SliceAddPath, name(), ListVector2DToString(path, ""), current->ToString(""));
            }
            current = pieceA;
            if (const PointList path = c.GetPointsInsidePlus(); !path.empty())
                pieceB->AddPoints(path);
        } else if (x.size() == 1 && !FoundAtEnd(x[0], e, k > 0 ? &found[k - 1] : nullptr)) {
            const Ref<Vector2D>& hit = x[0];
            if (!c.GetPointsInsidePlus().empty()) {
                Log::Info(LogId::SliceCollision, ListVector2DToString(c.GetPointsInsidePlus(), ""));
                orient(*hit);
                const PointList path = c.GetPointsInsidePlus();
                Log::Info(LogId::SliceCollision, ListVector2DToString(path, ""));
                const std::string before = current->ToString("");
                placeEnds(path, k, otherEdge(k));
                current->AddPoints(path);
                Log::Info(LogId::SliceAddCollisionPath, name(), before, current->ToString(""));
            }
            if (!(k + 1 == edges.size() && Vector2D::Distance(*e.A, *hit) <= tolerance::sameCrossing))
                current = current == pieceA ? pieceB : pieceA;
        }

        if (current->pointsList.empty()) {
            current->AddPoint(e.B, -1);
        } else {
            const double wB = weight(e.B);
            const double wFirst = weight(current->pointsList.front());
            const double wLast = weight(current->pointsList.back());
            if (std::abs(wFirst - wB) < std::abs(wLast - wB))
                current->AddPoint(e.B, 0);
            else
                current->AddPoint(e.B, -1);
        }
    }

    // The walk above decides where each corner goes by where it lies along the outline, which a
    // thin bite or a ring that passes one place twice can mislead. When its pieces do not add up
    // to the polygon, the polygon is split at the two crossings instead; when that fails too,
    // nothing is cut.
    if (!SplitAddsUp(*polygon, *pieceA, *pieceB)) {
        pieceA = Polygon2D::New();
        pieceB = Polygon2D::New();
        if (!c.First() || !SplitRingAlongPath(polygon->pointsList, c.GetPointsInsidePlus(), *c.First(), *c.Last(),
                                              *pieceA, *pieceB) ||
            !SplitAddsUp(*polygon, *pieceA, *pieceB))
            return result;
    }
    for (const Ref<Polygon2D>& piece : {pieceA, pieceB}) {
        result.AddPolygon(piece);
        AddContainedHoles(*piece, polygon->holesList);
    }
    result.AddSlice(kept);
    return result;
}

Slice2D ComplexSlicer::SliceWithOneHole(const Ref<Polygon2D>& polygon, const PointList& slice,
                                        ComplexCollision& collisionSlice, const Ref<Polygon2D>& hole,
                                        SliceType complexSliceType)
{
    (void)complexSliceType;
    Slice2D result = Slice2D::Create(slice);
    PointList stretch = slice;
    const bool holeAtEnd = HoleEndLast(*hole, stretch, collisionSlice);
    if (!holeAtEnd)
        return result;
    const PointList path = collisionSlice.GetPointsInsidePlus();

    if (Math2D::PointInPoly(*stretch.front(), *hole)) {
        // From the hole back into it: the stretch and one side of the hole's ring enclose paper,
        // which comes free; the other side and the stretch are the grown hole around it.
        const PointList& ring = hole->pointsList;
        const std::size_t n = ring.size();
        const RingCrossing a = FirstCrossing(ring, stretch);
        const RingCrossing b = FirstCrossing(ring, Reversed(stretch));
        if (!a.point || !b.point)
            return result;
        // Ring vertices met walking forward from a before b is reached.
        std::size_t between = (b.edgeEnd + n - a.edgeEnd) % n;
        if (a.edgeEnd == b.edgeEnd && b.along < a.along)
            between = n;
        Ref<Polygon2D> parts[2] = {Polygon2D::New(), Polygon2D::New()};
        AddToRing(*parts[0], a.point);
        for (std::size_t k = 0; k < between; ++k)
            AddToRing(*parts[0], ring[(a.edgeEnd + k) % n]);
        AddToRing(*parts[0], b.point);
        AddToRing(*parts[0], Reversed(path));
        CloseRing(*parts[0]);
        AddToRing(*parts[1], b.point->Copy());
        for (std::size_t k = 0; k < n - between; ++k)
            AddToRing(*parts[1], ring[(b.edgeEnd + k) % n]);
        AddToRing(*parts[1], a.point->Copy());
        AddToRing(*parts[1], Copies(path));
        CloseRing(*parts[1]);
        if (parts[0]->pointsList.size() < 3 || parts[1]->pointsList.size() < 3)
            return result;
        // The freed paper lies inside the grown hole, so it is the smaller of the two.
        const bool firstIsPiece = parts[0]->GetArea() <= parts[1]->GetArea();
        const Ref<Polygon2D>& piece = parts[firstIsPiece ? 0 : 1];
        const Ref<Polygon2D>& grown = parts[firstIsPiece ? 1 : 0];
        piece->Normalize();
        grown->Normalize();
        Ref<Polygon2D> outer = Polygon2D::New(polygon->pointsList);
        for (const Ref<Polygon2D>& other : polygon->holesList) {
            if (other == hole)
                outer->AddHole(grown);
            else if (Math2D::PolyInPoly(*piece, *other))
                piece->AddHole(other);
            else
                outer->AddHole(other);
        }
        result.AddPolygon(piece);
        result.AddPolygon(outer);
        return result;
    }

    // From the outline into the hole: one polygon whose ring runs round the outline, along the
    // stretch, round the hole the other way and back along the stretch.
    const PointList outerWalk = Vector2DList::GetListStartingIntersectSlice(polygon->pointsList, stretch);
    const PointList holeWalk = Vector2DList::GetListStartingIntersectSlice(Reversed(hole->pointsList), Reversed(stretch));
    if (outerWalk.empty() || holeWalk.empty())
        return result;
    Ref<Polygon2D> opened = Polygon2D::New();
    AddToRing(*opened, outerWalk);
    AddToRing(*opened, path);
    AddToRing(*opened, holeWalk);
    AddToRing(*opened, Copies(Reversed(path)));
    CloseRing(*opened);
    if (opened->pointsList.size() < 3)
        return result;
    for (const Ref<Polygon2D>& other : polygon->holesList)
        if (other != hole)
            opened->AddHole(other);
    result.AddPolygon(opened);
    return result;
}

Slice2D ComplexSlicer::SliceWithTwoHoles(const Ref<Polygon2D>& polygon, const PointList& slice,
                                         ComplexCollision& collisionSlice, const Ref<Polygon2D>& holeA,
                                         const Ref<Polygon2D>& holeB, SliceType complexSliceType)
{
    (void)complexSliceType;
    Slice2D result = Slice2D::Create(slice);
    if (holeA == holeB) {
        Log::Warning(LogId::SliceSameHole);
        return result;
    }
    // The stretch must run from one of the holes into the other.
    Ref<Polygon2D> first = holeA;
    Ref<Polygon2D> last = holeB;
    if (!Math2D::PointInPoly(*slice.front(), *first))
        std::swap(first, last);
    if (!Math2D::PointInPoly(*slice.front(), *first) || !Math2D::PointInPoly(*slice.back(), *last))
        return result;

    const PointList path = collisionSlice.GetPointsInsidePlus();
    const PointList walkFirst = Vector2DList::GetListStartingIntersectSlice(first->pointsList, slice);
    const PointList walkLast = Vector2DList::GetListStartingIntersectSlice(last->pointsList, Reversed(slice));
    if (walkFirst.empty() || walkLast.empty())
        return result;
    // Both holes walked the same way round, joined along the stretch.
    Ref<Polygon2D> merged = Polygon2D::New();
    AddToRing(*merged, walkFirst);
    AddToRing(*merged, path);
    AddToRing(*merged, walkLast);
    AddToRing(*merged, Copies(Reversed(path)));
    CloseRing(*merged);
    if (merged->pointsList.size() < 3)
        return result;
    Ref<Polygon2D> outer = Polygon2D::New(polygon->pointsList);
    for (const Ref<Polygon2D>& other : polygon->holesList)
        if (other != holeA && other != holeB)
            outer->AddHole(other);
    outer->AddHole(merged);
    result.AddPolygon(outer);
    return result;
}

Slice2D ComplexSlicer::SlicePolygonInside(const Ref<Polygon2D>& polygon, const PointList& slice,
                                          SliceType complexSliceType)
{
    Slice2D result = Slice2D::Create(slice);
    if (complexSliceType == SliceType::Regular)
        return result;
    // The polyline is read as a closed ring; a last point on the first one closes it.
    PointList ring = slice;
    if (ring.size() > 1 && Polygon2D::IsDuplicate(*ring.front(), *ring.back()))
        ring.pop_back();
    if (ring.size() < 3)
        return result;
    for (const Ref<Vector2D>& p : ring)
        if (!polygon->PointInPoly(*p))
            return result;
    PointList closed = ring;
    closed.push_back(ring.front());
    if (polygon->SliceIntersectPoly(closed) || Math2D::SliceIntersectItself(closed))
        return result;

    Ref<Polygon2D> piece = Polygon2D::New();
    piece->AddPoints(ring);
    if (piece->pointsList.size() < 3)
        return result;
    piece->Normalize();
    Ref<Polygon2D> outer = Polygon2D::New(polygon->pointsList);
    for (const Ref<Polygon2D>& other : polygon->holesList) {
        if (Math2D::PolyInPoly(*piece, *other))
            piece->AddHole(other);
        else
            outer->AddHole(other);
    }
    outer->AddHole(Polygon2D::New(piece->pointsList));
    result.AddPolygon(outer);
    if (complexSliceType == SliceType::FillSlicedHole)
        result.AddPolygon(piece);
    return result;
}

} // namespace crease
