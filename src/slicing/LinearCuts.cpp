#include "slicing/LinearCuts.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/GameExtension.h"
#include "geometry/Math2D.h"
#include "geometry/Tolerances.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace crease::linear {

void CutOnce(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside, Output out, bool ringSnapped)
{
    if (Vector2D::Distance(*slice.A, *slice.B) < tolerance::tooShort) {
        Log::Warning(LogId::SliceTooShort);
        return;
    }
    if (!ignoreInside) {
        const bool inA = polygon->PointInPoly(*slice.A);
        const bool inB = polygon->PointInPoly(*slice.B);
        if (inA || inB) {
            Log::Info(LogId::SliceEndsInside, inA, inB);
            Log::Warning(LogId::SliceIncorrectSplit);
            return;
        }
    }

    Ref<Polygon2D> holeA = polygon->PointInHole(*slice.A);
    Ref<Polygon2D> holeB = polygon->PointInHole(*slice.B);
    int holes = (holeA ? 1 : 0) + (holeB ? 1 : 0);
    if (holes == 2 && holeA == holeB)
        holes = 1;
    switch (holes) {
    case 0:
        CutWithoutHoles(*polygon, slice, out, ringSnapped);
        break;
    case 1:
        CutWithOneHole(*polygon, slice, holeA, holeB, out, ringSnapped);
        break;
    default:
        CutWithTwoHoles(*polygon, slice, holeA, holeB, out, ringSnapped);
        break;
    }
}

void CutWithoutHoles(const Polygon2D& polygon, const Pair2D& slice, Output out, bool ringSnapped)
{
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        if (Math2D::LineIntersectPoly(slice, *hole))
            return;

    const PointList& ring = polygon.pointsList;
    const std::size_t n = ring.size();
    Scratch& scratch = TheScratch();
    // First the walk's crossings and its snapping, in the order of a walk that builds the parts as
    // it goes (an edge's crossing is computed from its start snapped and its end not yet); the
    // parts are built only for a cut that makes them, which most pieces a chord is tried on are
    // not. Snapping a point twice leaves it where the first snap put it.
    std::vector<EdgeCrossing>& crossings = scratch.walk;
    std::vector<glm::vec2>& seen = scratch.seen;
    crossings.clear();
    seen.clear();
    const EdgeCrossings edges(slice);
    for (std::size_t i = 0; i < n; ++i) {
        // The closed edges, the closing one (last point, first point) first.
        Ref<Vector2D> q = edges.Of(ring[i == 0 ? n - 1 : i - 1], ring[i]);
        // A crossing at a vertex is found on both edges that meet there; it counts once.
        // Compared where the snap puts it: a crossing beside a vertex just off the grid is found
        // on both edges there, and only the snap brings the two findings together.
        if (q) {
            RingBuilder::Snap(*q);
            if (!GameExtension::ContainsWithThreshold(seen, q->ToVector2(), static_cast<float>(tolerance::sameCrossing))) {
                seen.push_back(q->ToVector2());
                crossings.push_back({i, std::move(q)});
            }
        }
        if (!ringSnapped)
            RingBuilder::Snap(*ring[i]);
    }
    const std::size_t count = crossings.size();
    if (count != 2) {
        crossings.clear();
        if (count == 3)
            Log::Warning(LogId::SliceThreeCrossings);
        return;
    }

    Ref<Polygon2D> parts[2] = {NewPolygon(), NewPolygon()};
    // Neither part can hold more than the ring and both crossings.
    parts[0]->pointsList.reserve(n + 2);
    parts[1]->pointsList.reserve(n + 2);
    int current = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (next < count && crossings[next].edge == i) {
            const Ref<Vector2D>& q = crossings[next++].point;
            RingBuilder::AddSnapped(*parts[0], q);
            RingBuilder::AddSnapped(*parts[1], q);
            current = 1 - current;
        }
        RingBuilder::AddSnapped(*parts[current], ring[i]);
    }
    crossings.clear();
    RingBuilder::Close(*parts[0]);
    RingBuilder::Close(*parts[1]);

    PolygonList& pieces = out.pieces;
    const std::size_t first = pieces.size();
    if (parts[0]->pointsList.size() > 2)
        out.Add(parts[0], true);
    else
        Recycle(std::move(parts[0]));
    if (parts[1]->pointsList.size() >= 3)
        out.Add(parts[1], true);
    else
        Recycle(std::move(parts[1]));
    for (std::size_t k = first; k < pieces.size(); ++k)
        for (const Ref<Polygon2D>& hole : polygon.holesList)
            if (pieces[k]->PolyInPoly(*hole))
                pieces[k]->AddHole(hole);
}

void CutWithOneHole(const Polygon2D& polygon, const Pair2D& slice, const Ref<Polygon2D>& holeA,
                    const Ref<Polygon2D>& holeB, Output out, bool ringSnapped)
{
    if (holeA == holeB) {
        // Both ends in one hole: the chord cuts off the material that the hole wraps around.
        Ref<Polygon2D> parts[2] = {NewPolygon(), NewPolygon()};
        int current = 0;
        int count = 0;
        const PointList& ring = holeA->pointsList;
        const std::size_t n = ring.size();
        Vector2D crossing;
        for (std::size_t i = 0; i < n; ++i) {
            // The hole's closed edges, the closing one first; the crossing is found along the chord.
            if (Math2D::IntersectSegments(*slice.A, *slice.B, *ring[i == 0 ? n - 1 : i - 1], *ring[i], crossing)) {
                const Ref<Vector2D> q = Vector2D::New(crossing);
                RingBuilder::Add(*parts[0], q);
                RingBuilder::Add(*parts[1], q);
                current = 1 - current;
                ++count;
            }
            RingBuilder::Add(*parts[current], ring[i]);
        }
        RingBuilder::Close(*parts[0]);
        RingBuilder::Close(*parts[1]);
        // Only a chord that meets the hole's outline twice splits it in two; met once (a vertex
        // snapped to the grid on the way can move an edge out of the chord's reach) or more often,
        // the parts would not be pieces of this polygon.
        if (count != 2 || parts[0]->pointsList.size() < 3 || parts[1]->pointsList.size() < 3) {
            Recycle(std::move(parts[0]));
            Recycle(std::move(parts[1]));
            return;
        }
        const bool firstIsPiece = parts[0]->GetArea() <= parts[1]->GetArea();
        const Ref<Polygon2D>& piece = parts[firstIsPiece ? 0 : 1];
        const Ref<Polygon2D>& hole = parts[firstIsPiece ? 1 : 0];
        Ref<Polygon2D> outer = NewPolygon();
        outer->pointsList = polygon.pointsList;
        // The polygon's other holes stay: with the piece when they lie in it, else with outer;
        // the cut hole's place in the list goes to its larger part.
        for (const Ref<Polygon2D>& other : polygon.holesList) {
            if (other == holeA)
                outer->AddHole(hole);
            else if (Math2D::PolyInPoly(*piece, *other))
                piece->AddHole(other);
            else
                outer->AddHole(other);
        }
        out.Add(piece, true);
        out.Add(std::move(outer), ringSnapped);
        return;
    }

    // One end in the hole, the other outside: the cut opens the hole to the outside.
    const Ref<Polygon2D>& hole = holeA ? holeA : holeB;
    std::reverse(hole->pointsList.begin(), hole->pointsList.end());
    Ref<Polygon2D> opened = NewPolygon();
    opened->pointsList.reserve(polygon.pointsList.size() + hole->pointsList.size() + 6);
    // A cut that misses one of the rings it should join (its ends too close to tell apart, or an
    // edge moved out of its reach by the grid snapping of an earlier cut) would leave a piece
    // without that ring: refused, as any cut that cannot be made.
    const bool joined = RingBuilder::AddWalkFromCut(*opened, polygon.pointsList, slice, ringSnapped, TheScratch().walk) &&
                        RingBuilder::AddWalkFromCut(*opened, hole->pointsList, slice, ringSnapped, TheScratch().walk);
    if (!joined || opened->pointsList.size() < 3) {
        std::reverse(hole->pointsList.begin(), hole->pointsList.end());
        Recycle(std::move(opened));
        return;
    }
    for (const Ref<Polygon2D>& other : polygon.holesList)
        if (other != hole)
            opened->AddHole(other);
    out.Add(std::move(opened), true);
}

void CutWithTwoHoles(const Polygon2D& polygon, const Pair2D& slice, const Ref<Polygon2D>& holeA,
                     const Ref<Polygon2D>& holeB, Output out, bool ringSnapped)
{
    if (holeA == holeB) {
        Log::Warning(LogId::SliceSameHole);
        return;
    }
    Ref<Polygon2D> merged = NewPolygon();
    merged->pointsList.reserve(holeA->pointsList.size() + holeB->pointsList.size() + 6);
    const bool joined = RingBuilder::AddWalkFromCut(*merged, holeA->pointsList, slice, ringSnapped, TheScratch().walk) &&
                        RingBuilder::AddWalkFromCut(*merged, holeB->pointsList, slice, ringSnapped, TheScratch().walk);
    if (!joined || merged->pointsList.size() < 3) {
        Recycle(std::move(merged));
        return;
    }
    Ref<Polygon2D> outer = NewPolygon();
    outer->pointsList = polygon.pointsList;
    for (const Ref<Polygon2D>& other : polygon.holesList)
        if (other != holeA && other != holeB)
            outer->AddHole(other);
    outer->AddHole(std::move(merged));
    out.Add(std::move(outer), ringSnapped);
}

} // namespace crease::linear
