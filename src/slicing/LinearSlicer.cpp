// The slice along a whole line: its crossings with the polygon, the stretches through paper
// (chords), each applied as a cut to the pieces in its reach (LinearCuts.cpp), and the check that
// the pieces hold the polygon's paper.
#include "slicing/LinearSlicer.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/EdgeTable.h"
#include "geometry/Math2D.h"
#include "geometry/Tolerances.h"
#include "geometry/Vector2DList.h"
#include "slicing/LineSplit.h"
#include "slicing/LinearCuts.h"
#include "slicing/SliceScratch.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace crease {

using namespace linear;

namespace {

bool BoundsOverlap(const Rect& a, const Rect& b)
{
    return a.xMax() > b.xMin() && b.xMax() > a.xMin() && a.yMax() > b.yMin() && b.yMax() > a.yMin();
}

// False only when no edge of a polygon with bounds a can meet a chord with bounds b: the segment test accepts crossings up to
// 0.0001 of either segment's length beyond its ends, and the bounds are rounded to single
// precision; both are far inside the margin here.
bool MayMeet(const Rect& a, const Rect& b)
{
    const double extent = static_cast<double>(a.width) + a.height + b.width + b.height;
    const double magnitude = std::fabs(a.x) + std::fabs(a.y) + std::fabs(b.x) + std::fabs(b.y) + extent;
    const double margin = 0.001 * extent + 1e-5 * (magnitude + 1.0);
    return a.xMax() + margin >= b.xMin() && b.xMax() + margin >= a.xMin() && a.yMax() + margin >= b.yMin() &&
           b.yMax() + margin >= a.yMin();
}

// Snaps the holes of holes, which the edge table does not read.
void SnapInnerRings(const Polygon2D& polygon)
{
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        for (const Ref<Polygon2D>& inner : hole->holesList) {
            for (const Ref<Vector2D>& p : inner->pointsList)
                RingBuilder::Snap(*p);
            SnapInnerRings(*inner);
        }
}

// Whether a piece has paper on both sides of the line, farther than the duplicate distance.
bool Straddles(const Polygon2D& piece, const Pair2D& line)
{
    const double dx = line.B->x - line.A->x, dy = line.B->y - line.A->y;
    // Compared squared: s against the distance times the line's length.
    const double reach = static_cast<double>(tolerance::duplicate);
    const double limit = reach * reach * (dx * dx + dy * dy);
    bool left = false, right = false;
    for (const Ref<Vector2D>& p : piece.pointsList) {
        const double s = dx * (p->y - line.A->y) - dy * (p->x - line.A->x);
        if (s * s > limit) {
            left = left || s > 0.0;
            right = right || s < 0.0;
        }
    }
    return left && right;
}

// A line that spans the polygon (both ends beyond its bounds) is cut again by the sides of its
// vertices when its chords lost paper, left a piece across the line (a chord that cut nothing),
// or made no cut where there is paper on both sides (a vertex or an edge of a hole on the line
// stops the chords there). A cut that loses paper and cannot be made that way is no cut.
void KeepThePaper(const Polygon2D& polygon, double area, const Pair2D& slice, const Rect& bounds, bool everyChordCut,
                  Slice2D& result)
{
    const double margin = static_cast<double>(tolerance::duplicate);
    const auto outside = [&](const Vector2D& p) {
        return p.x < bounds.xMin() - margin || p.x > bounds.xMax() + margin || p.y < bounds.yMin() - margin ||
               p.y > bounds.yMax() + margin;
    };
    const bool spans = outside(*slice.A) && outside(*slice.B);
    const bool addsUp = PiecesAddUp(polygon, result.polygons, area);
    if (!result.polygons.empty() && addsUp &&
        (!spans || everyChordCut ||
         std::none_of(result.polygons.begin(), result.polygons.end(),
                      [&](const Ref<Polygon2D>& piece) { return Straddles(*piece, slice); })))
        return;
    PolygonList pieces;
    if (spans)
        pieces = SplitAlongLine(polygon, slice);
    if (pieces.empty() && result.polygons.empty())
        return;
    if (pieces.empty() && PiecesAddUp(polygon, result.polygons, area))
        return; // a piece across the line, but all of the paper: the cut as the chords made it
    result.polygons = std::move(pieces);
    result.slices.clear();
    if (!result.polygons.empty())
        result.AddSlice(slice);
}

} // namespace

Slice2D LinearSlicer::Slice(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside)
{
    Slice2D result = Slice2D::Create(slice);
    const Rect bounds = polygon->GetBounds();
    if (!BoundsOverlap(Math2D::GetBounds(slice), bounds))
        return result;

    polygon->Normalize();
    Scratch& scratch = TheScratch();
    // The crossings of GetListLineIntersectPoly (outer ring, then the holes), in the order of
    // GetListSortedToPoint, in a list kept between calls.
    PointList& crossings = scratch.crossings;
    crossings.clear();
    EdgeTable& outline = scratch.outline;
    // Snapped before anything is measured on it: chords found on the rings as given and cut on
    // the rings as the walks snap them miss each other when a corner lies just off the grid.
    const bool flat = outline.Build(*polygon, bounds, true);
    if (!flat)
        SnapInnerRings(*polygon);
    const Rect snappedBounds = outline.Moved() ? polygon->GetBounds() : bounds;
    for (std::size_t k = 0; k <= polygon->holesList.size(); ++k)
        outline.AppendCrossings(k, slice, crossings);
    if (crossings.size() < 2) {
        crossings.clear();
        KeepThePaper(*polygon, outline.Area(), slice, snappedBounds, false, result);
        return result;
    }
    Vector2DList::SortToPoint(crossings, *slice.A);

    // The stretches of the line that run through material, between consecutive crossings; their
    // ends are the collisions, two by two.
    PointList& chords = result.collisions;
    chords.reserve(crossings.size());
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        const Vector2D& a = *crossings[k];
        const Vector2D& b = *crossings[k + 1];
        if (a.x == b.x && a.y == b.y)
            continue;
        const Vector2D middle((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
        // A stretch along an edge (the line running along a side of a hole, or of a notch) holds
        // no paper, although the point-in-polygon rule counts some edges as inside: cutting
        // along it would make a piece of the hole.
        const bool inside = flat ? outline.Contains(middle) : polygon->PointInPoly(middle);
        if (inside && !outline.OnEdge(middle)) {
            chords.push_back(crossings[k]);
            chords.push_back(crossings[k + 1]);
        }
    }
    crossings.clear();

    result.polygons.reserve(chords.size() / 2 + 2);
    result.slices.reserve(chords.size() / 2);
    result.AddPolygon(polygon);
    PolygonList& before = scratch.before;
    PolygonList& made = scratch.made;
    std::vector<char>& madeSnapped = scratch.madeSnapped;
    PolygonList& removed = scratch.removed;
    // Every piece the slice holds has an entry, made when the piece came (a later piece at the
    // address of a dropped one takes its entry over). The polygon's bounds, worked out above,
    // hold until a cut walks its ring.
    std::vector<Known>& known = scratch.known;
    known.clear();
    known.push_back({polygon.Get(), true, true, snappedBounds});
    const auto find = [&](const Polygon2D* piece) -> Known& {
        return *std::find_if(known.begin(), known.end(), [&](const Known& k) { return k.piece == piece; });
    };
    const auto enter = [&](const Polygon2D* piece, bool snapped) {
        const auto it = std::find_if(known.begin(), known.end(), [&](const Known& k) { return k.piece == piece; });
        if (it == known.end())
            known.push_back({piece, snapped, false, {}});
        else
            *it = {piece, snapped, false, {}};
    };
    const double reach = precision;
    // A chord that cuts no piece leaves the paper along it whole, a piece across the line.
    bool everyChordCut = true;
    for (std::size_t k = 0; k < chords.size(); k += 2) {
        bool cut = false;
        // Lengthened so that both ends lie just outside the material the chord runs through
        // (Vector2D::Push on both ends, the direction's sine and cosine taken once).
        Ref<Vector2D> a = chords[k]->Copy();
        Ref<Vector2D> b = chords[k + 1]->Copy();
        const double theta = Vector2D::Atan2(*a, *b);
        const double cosine = std::cos(theta);
        const double sine = std::sin(theta);
        a->x += cosine * reach;
        a->y += sine * reach;
        b->x += cosine * -reach;
        b->y += sine * -reach;
        const Pair2D extended(a, b);

        // A piece out of the chord's reach would give nothing, and walking it would not change
        // it either: it is a piece of an earlier cut, whose points were snapped when it was made
        // (the polygon itself and the pieces sharing its outline are always in reach).
        const bool tooShort = Vector2D::Distance(*a, *b) < tolerance::tooShort;
        const Rect chordBounds = Math2D::GetBounds(extended);
        before = result.polygons;
        for (const Ref<Polygon2D>& piece : before) {
            Known& pieceKnown = find(piece.Get());
            if (!tooShort) {
                if (!pieceKnown.bounded && pieceKnown.snapped) {
                    pieceKnown.bounds = piece->GetBounds();
                    pieceKnown.bounded = true;
                }
                if (!MayMeet(pieceKnown.bounded ? pieceKnown.bounds : piece->GetBounds(), chordBounds))
                    continue;
            }
            const bool snapped = pieceKnown.snapped;
            made.clear();
            madeSnapped.clear();
            CutOnce(piece, extended, ignoreInside, Output{made, &madeSnapped}, snapped);
            if (made.empty())
                continue;
            result.AddSlice(extended);
            cut = true;
            for (std::size_t m = 0; m < made.size(); ++m) {
                enter(made[m].Get(), madeSnapped[m] != 0);
                result.AddPolygon(std::move(made[m]));
            }
            result.RemovePolygon(piece);
            removed.push_back(piece);
        }
        before.clear();
        everyChordCut = everyChordCut && cut;
        // A walk of the polygon's ring may have moved it.
        if (k == 0)
            find(polygon.Get()).bounded = false;
        // A piece that a later chord cut again was never seen outside: its polygon serves again.
        for (Ref<Polygon2D>& p : removed)
            Recycle(std::move(p));
        removed.clear();
    }
    made.clear();
    known.clear();
    result.RemovePolygon(polygon);
    KeepThePaper(*polygon, outline.Area(), slice, snappedBounds, everyChordCut, result);
    return result;
}

Slice2D LinearSlicer::SingleSlice(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside)
{
    Slice2D result = Slice2D::Create(slice);
    CutOnce(polygon, slice, ignoreInside, Output{result.polygons}, false);
    return result;
}

Slice2D LinearSlicer::SliceWithoutHoles(const Ref<Polygon2D>& polygon, const Pair2D& slice)
{
    Slice2D result = Slice2D::Create(slice);
    CutWithoutHoles(*polygon, slice, Output{result.polygons}, false);
    return result;
}

Slice2D LinearSlicer::SliceWithOneHole(const Ref<Polygon2D>& polygon, const Pair2D& slice,
                                       const Ref<Polygon2D>& holeA, const Ref<Polygon2D>& holeB)
{
    Slice2D result = Slice2D::Create(slice);
    CutWithOneHole(*polygon, slice, holeA, holeB, Output{result.polygons}, false);
    return result;
}

Slice2D LinearSlicer::SliceWithTwoHoles(const Ref<Polygon2D>& polygon, const Pair2D& slice,
                                        const Ref<Polygon2D>& holeA, const Ref<Polygon2D>& holeB)
{
    Slice2D result = Slice2D::Create(slice);
    CutWithTwoHoles(*polygon, slice, holeA, holeB, Output{result.polygons}, false);
    return result;
}

} // namespace crease
