#pragma once

// The cuts of the linear slicer along one chord: into two pieces, opening a hole or cutting off
// what a hole wraps, and joining two holes. Not part of the slicing layer's interface.

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "slicing/SliceScratch.h"

namespace crease::linear {

// The cuts write their pieces to an output; the public functions wrap them in a Slice2D.
// ringSnapped: the polygon's outer ring is snapped throughout already.
void CutOnce(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside, Output out, bool ringSnapped);
void CutWithoutHoles(const Polygon2D& polygon, const Pair2D& slice, Output out, bool ringSnapped);
void CutWithOneHole(const Polygon2D& polygon, const Pair2D& slice, const Ref<Polygon2D>& holeA,
                    const Ref<Polygon2D>& holeB, Output out, bool ringSnapped);
void CutWithTwoHoles(const Polygon2D& polygon, const Pair2D& slice, const Ref<Polygon2D>& holeA,
                     const Ref<Polygon2D>& holeB, Output out, bool ringSnapped);

} // namespace crease::linear
