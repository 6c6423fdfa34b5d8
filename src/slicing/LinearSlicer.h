#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "geometry/Tolerances.h"
#include "slicing/Slice2D.h"

namespace crease {

// Cuts a polygon with holes along a straight segment. The segment's stretches through material
// (chords) are applied one after another, each cutting a piece in two, opening a hole to the
// outside or joining two holes. Slicing normalises the polygon in place, and the points of the
// pieces are the polygon's own vertex objects, snapped to the half-unit grid as they are added.
class LinearSlicer {
public:
    // How far every chord is lengthened at both ends before it is applied.
    static constexpr float precision = tolerance::cutReach;

    // Pieces of polygon on either side of slice, in result.polygons; none when nothing was cut.
    static Slice2D Slice(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside);
    // One cut along a chord whose ends lie outside the material.
    static Slice2D SingleSlice(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside);
    // A cut whose ends are in no hole: two pieces, or none.
    static Slice2D SliceWithoutHoles(const Ref<Polygon2D>& polygon, const Pair2D& slice);
    // A cut with one end (or both) in one hole; the other of holeA and holeB may be null.
    static Slice2D SliceWithOneHole(const Ref<Polygon2D>& polygon, const Pair2D& slice,
                                    const Ref<Polygon2D>& holeA, const Ref<Polygon2D>& holeB);
    // A cut from one hole into another, which joins them.
    static Slice2D SliceWithTwoHoles(const Ref<Polygon2D>& polygon, const Pair2D& slice,
                                     const Ref<Polygon2D>& holeA, const Ref<Polygon2D>& holeB);
};

} // namespace crease
