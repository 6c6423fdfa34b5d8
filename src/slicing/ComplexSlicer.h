#pragma once

#include "geometry/Polygon2D.h"
#include "geometry/Tolerances.h"
#include "geometry/Vector2D.h"
#include "slicing/ComplexCollision.h"
#include "slicing/Slice2D.h"
#include "slicing/SliceType.h"

namespace crease {

// Cuts a polygon with holes along a polyline. The polyline's stretches through the paper, from one
// crossing of the outline or a hole to the next, are applied one after another: a stretch from
// outline to outline cuts a piece in two, one from the outline into a hole opens the hole to the
// outside, one from a hole back into it frees the paper it encloses, and one from hole to hole
// joins the two holes. Like the linear slicer it normalises the polygon in place, and the pieces
// are made of the polygon's own vertex objects and of the polyline's points.
class ComplexSlicer {
public:
    // How far a stretch is lengthened at both ends before it is applied.
    static constexpr float precision = tolerance::cutReach;

    // Pieces of polygon cut along slice, in result.polygons; none when nothing was cut.
    static Slice2D Slice(const Ref<Polygon2D>& polygon, const PointList& slice, SliceType complexSliceType,
                         bool ignoreInside);
    // One cut along a stretch whose ends lie outside the paper.
    static Slice2D SingleSlice(const Ref<Polygon2D>& polygon, const PointList& slice, SliceType complexSliceType,
                               bool ignoreInside);
    // A stretch that reaches no hole: the two sides of it.
    static Slice2D SliceWithoutHoles(const Ref<Polygon2D>& polygon, const PointList& slice,
                                     ComplexCollision& collisionSlice);
    // A stretch that reaches hole: from the outline into it (one polygon, the hole opened), or from
    // it back into it (the paper the stretch encloses, and the rest around the grown hole).
    static Slice2D SliceWithOneHole(const Ref<Polygon2D>& polygon, const PointList& slice,
                                    ComplexCollision& collisionSlice, const Ref<Polygon2D>& hole,
                                    SliceType complexSliceType);
    // A stretch from one hole into another, which joins them.
    static Slice2D SliceWithTwoHoles(const Ref<Polygon2D>& polygon, const PointList& slice,
                                     ComplexCollision& collisionSlice, const Ref<Polygon2D>& holeA,
                                     const Ref<Polygon2D>& holeB, SliceType complexSliceType);
    // A closed polyline lying wholly inside the paper, for the two non-regular types: the polygon
    // with a hole along it, and for FillSlicedHole also the paper it encloses. None otherwise.
    static Slice2D SlicePolygonInside(const Ref<Polygon2D>& polygon, const PointList& slice,
                                      SliceType complexSliceType);
};

} // namespace crease
