#include "slicing/LinearSlicer.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/GameExtension.h"
#include "geometry/Math2D.h"
#include "geometry/Vector2DList.h"

#include <algorithm>
#include <cassert>
#include <glm/vec2.hpp>
#include <utility>
#include <vector>

namespace crease {

namespace {

bool BoundsOverlap(const Rect& a, const Rect& b)
{
    return a.xMax() > b.xMin() && b.xMax() > a.xMin() && a.yMax() > b.yMin() && b.yMax() > a.yMin();
}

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
    RingBuilder() { probe.pointsList.reserve(1); }
    RingBuilder(const RingBuilder&) = delete;
    RingBuilder& operator=(const RingBuilder&) = delete;

    void Add(Polygon2D& ring, const Ref<Vector2D>& point)
    {
        if (!IsDuplicate(ring.pointsList.empty() ? nullptr : ring.pointsList.back(), point))
            ring.pointsList.push_back(point);
    }
    void Close(Polygon2D& ring)
    {
        if (ring.pointsList.size() > 1 && IsDuplicate(ring.pointsList.front(), ring.pointsList.back()))
            ring.pointsList.pop_back();
    }
    // Appends ringPoints re-walked from a cut (Vector2DList::GetListStartingIntersectLine), from
    // the first crossing round to where the walk comes back to it, that return point included;
    // the walk's tail, which repeats the other crossings, is left out.
    void AddWalkFromCut(Polygon2D& ring, const PointList& ringPoints, const PointList& walk)
    {
        if (walk.empty())
            return;
        // Every vertex comes once and every crossing twice, the second time in the tail.
        assert(walk.size() > ringPoints.size() && (walk.size() - ringPoints.size()) % 2 == 0);
        const std::size_t length = ringPoints.size() + (walk.size() - ringPoints.size()) / 2 + 1;
        for (std::size_t i = 0; i < length; ++i)
            Add(ring, walk[i]);
    }

private:
    // Snaps point in place, as AddPoint does, and tells whether it lies within reach of neighbour.
    bool IsDuplicate(const Ref<Vector2D>& neighbour, const Ref<Vector2D>& point)
    {
        probe.pointsList.clear();
        if (neighbour)
            probe.pointsList.push_back(neighbour);
        probe.AddPoint(point, -1);
        const bool duplicate = probe.pointsList.back() != point;
        probe.pointsList.clear();
        return duplicate;
    }

    Polygon2D probe;
};

} // namespace

Slice2D LinearSlicer::Slice(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside)
{
    Slice2D result = Slice2D::Create(slice);
    if (!BoundsOverlap(Math2D::GetBounds(slice), polygon->GetBounds()))
        return result;

    polygon->Normalize();
    PointList crossings = polygon->GetListLineIntersectPoly(slice);
    if (crossings.size() < 2)
        return result;
    crossings = Vector2DList::GetListSortedToPoint(crossings, *slice.A);

    // The stretches of the line that run through material, between consecutive crossings.
    std::vector<std::pair<Ref<Vector2D>, Ref<Vector2D>>> chords;
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        const Vector2D& a = *crossings[k];
        const Vector2D& b = *crossings[k + 1];
        if (a.x == b.x && a.y == b.y)
            continue;
        if (polygon->PointInPoly(Vector2D((a.x + b.x) * 0.5, (a.y + b.y) * 0.5)))
            chords.emplace_back(crossings[k], crossings[k + 1]);
    }

    result.AddPolygon(polygon);
    for (const auto& [a, b] : chords) {
        result.AddCollision(a);
        result.AddCollision(b);

        // Lengthened so that both ends lie just outside the material the chord runs through.
        Ref<Vector2D> a2 = a->Copy();
        Ref<Vector2D> b2 = b->Copy();
        const double theta = Vector2D::Atan2(*a2, *b2);
        a2->Push(theta, precision);
        b2->Push(theta, -precision);
        const Pair2D extended(a2, b2);

        const PolygonList pieces = result.polygons;
        for (const Ref<Polygon2D>& piece : pieces) {
            Slice2D cut = SingleSlice(piece, extended, ignoreInside);
            if (cut.polygons.empty())
                continue;
            result.AddSlice(extended);
            for (Ref<Polygon2D>& made : cut.polygons)
                result.AddPolygon(std::move(made));
            result.RemovePolygon(piece);
        }
    }
    result.RemovePolygon(polygon);
    return result;
}

Slice2D LinearSlicer::SingleSlice(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside)
{
    Slice2D result = Slice2D::Create(slice);
    if (Vector2D::Distance(*slice.A, *slice.B) < 0.001) {
        Log::Warning("<color=FFFF00FF>Kerfmill: Slice is too short</color>");
        return result;
    }
    if (!ignoreInside) {
        const bool inA = polygon->PointInPoly(*slice.A);
        const bool inB = polygon->PointInPoly(*slice.B);
        if (inA || inB) {
            Log::Info(Format("<color=FFFF00FF>In Poly:{0} {1}</color>", inA, inB));
            Log::Warning("<color=FFFF00FF>Kerfmill: Incorrect Split: Code 1</color>");
            return result;
        }
    }

    Ref<Polygon2D> holeA = polygon->PointInHole(*slice.A);
    Ref<Polygon2D> holeB = polygon->PointInHole(*slice.B);
    int holes = (holeA ? 1 : 0) + (holeB ? 1 : 0);
    if (holes == 2 && holeA == holeB)
        holes = 1;
    switch (holes) {
    case 0:
        return SliceWithoutHoles(polygon, slice);
    case 1:
        return SliceWithOneHole(polygon, slice, holeA, holeB);
    default:
        return SliceWithTwoHoles(polygon, slice, holeA, holeB);
    }
}

Slice2D LinearSlicer::SliceWithoutHoles(const Ref<Polygon2D>& polygon, const Pair2D& slice)
{
    Slice2D result = Slice2D::Create(slice);
    if (!polygon->LineIntersectHoles(slice).empty())
        return result;

    Ref<Polygon2D> pieces[2] = {Polygon2D::New(), Polygon2D::New()};
    RingBuilder builder;
    int current = 0;
    std::vector<glm::vec2> seen;
    int count = 0;
    for (const Pair2D& edge : Pair2D::GetList(polygon->pointsList, true)) {
        Ref<Vector2D> q = Math2D::GetPointLineIntersectLine(edge, slice, false);
        // A crossing at a vertex is found on both edges that meet there; it counts once.
        if (q && !GameExtension::ContainsWithThreshold(seen, q->ToVector2(), 0.001f)) {
            builder.Add(*pieces[0], q);
            builder.Add(*pieces[1], q);
            seen.push_back(q->ToVector2());
            current = 1 - current;
            ++count;
        }
        builder.Add(*pieces[current], edge.B);
    }
    builder.Close(*pieces[0]);
    builder.Close(*pieces[1]);

    if (count == 2) {
        if (pieces[0]->pointsList.size() > 2)
            result.AddPolygon(pieces[0]);
        if (pieces[1]->pointsList.size() >= 3)
            result.AddPolygon(pieces[1]);
        for (const Ref<Polygon2D>& piece : result.polygons)
            for (const Ref<Polygon2D>& hole : polygon->holesList)
                if (piece->PolyInPoly(*hole))
                    piece->AddHole(hole);
        return result;
    }
    if (count == 3)
        Log::Warning("Kerfmill: Linear Slice with 3 points");
    return result;
}

Slice2D LinearSlicer::SliceWithOneHole(const Ref<Polygon2D>& polygon, const Pair2D& slice,
                                       const Ref<Polygon2D>& holeA, const Ref<Polygon2D>& holeB)
{
    Slice2D result = Slice2D::Create(slice);
    if (holeA == holeB) {
        // Both ends in one hole: the chord cuts off the material that the hole wraps around.
        Ref<Polygon2D> outer = Polygon2D::New(polygon->pointsList);
        Ref<Polygon2D> parts[2] = {Polygon2D::New(), Polygon2D::New()};
        RingBuilder builder;
        int current = 0;
        for (const Pair2D& edge : Pair2D::GetList(holeA->pointsList, true)) {
            if (Ref<Vector2D> q = Math2D::GetPointLineIntersectLine(slice, edge, false)) {
                builder.Add(*parts[0], q);
                builder.Add(*parts[1], q);
                current = 1 - current;
            }
            builder.Add(*parts[current], edge.B);
        }
        builder.Close(*parts[0]);
        builder.Close(*parts[1]);
        if (parts[0]->pointsList.size() < 3 || parts[1]->pointsList.size() < 3)
            return result;
        const bool firstIsPiece = parts[0]->GetArea() <= parts[1]->GetArea();
        const Ref<Polygon2D>& piece = parts[firstIsPiece ? 0 : 1];
        const Ref<Polygon2D>& hole = parts[firstIsPiece ? 1 : 0];
        // The polygon's other holes stay: with the piece when they lie in it, else with outer;
        // the cut hole's place in the list goes to its larger part.
        for (const Ref<Polygon2D>& other : polygon->holesList) {
            if (other == holeA)
                outer->AddHole(hole);
            else if (Math2D::PolyInPoly(*piece, *other))
                piece->AddHole(other);
            else
                outer->AddHole(other);
        }
        result.AddPolygon(piece);
        result.AddPolygon(outer);
        return result;
    }

    // One end in the hole, the other outside: the cut opens the hole to the outside.
    const Ref<Polygon2D>& hole = holeA ? holeA : holeB;
    std::reverse(hole->pointsList.begin(), hole->pointsList.end());
    Ref<Polygon2D> opened = Polygon2D::New();
    RingBuilder builder;
    builder.AddWalkFromCut(*opened, polygon->pointsList, Vector2DList::GetListStartingIntersectLine(polygon->pointsList, slice));
    builder.AddWalkFromCut(*opened, hole->pointsList, Vector2DList::GetListStartingIntersectLine(hole->pointsList, slice));
    for (const Ref<Polygon2D>& other : polygon->holesList)
        if (other != hole)
            opened->AddHole(other);
    result.AddPolygon(opened);
    return result;
}

Slice2D LinearSlicer::SliceWithTwoHoles(const Ref<Polygon2D>& polygon, const Pair2D& slice,
                                        const Ref<Polygon2D>& holeA, const Ref<Polygon2D>& holeB)
{
    Slice2D result = Slice2D::Create(slice);
    if (holeA == holeB) {
        Log::Warning("Kerfmill: Incorrect Split 2: Cannot Split Into Same Hole");
        return result;
    }
    Ref<Polygon2D> merged = Polygon2D::New();
    RingBuilder builder;
    builder.AddWalkFromCut(*merged, holeA->pointsList, Vector2DList::GetListStartingIntersectLine(holeA->pointsList, slice));
    builder.AddWalkFromCut(*merged, holeB->pointsList, Vector2DList::GetListStartingIntersectLine(holeB->pointsList, slice));
    Ref<Polygon2D> outer = Polygon2D::New(polygon->pointsList);
    for (const Ref<Polygon2D>& other : polygon->holesList)
        if (other != holeA && other != holeB)
            outer->AddHole(other);
    outer->AddHole(merged);
    result.AddPolygon(outer);
    return result;
}

} // namespace crease
