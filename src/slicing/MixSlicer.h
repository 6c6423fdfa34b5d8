#pragma once

#include "geometry/Polygon2D.h"
#include "geometry/Vector2D.h"
#include "slicing/Slice2D.h"

namespace crease {

// Cuts a polygon along a polyline drawn across it: the polyline is split into the stretches that
// cut through the polygon, each is lengthened well past the outline, and a single-segment stretch
// goes to the linear slicer, a longer one to the polyline slicer. Every decision is traced to the
// log.
class MixSlicer {
public:
    // How far each stretch is lengthened at both ends.
    static constexpr float STRETCH_EXTENSION = 100.0f;

    // result.polygons holds the pieces, or the polygon itself when nothing was cut; the other
    // lists are empty. The caller's points are left where they are.
    static Slice2D Slice(const Ref<Polygon2D>& polygon, const PointList& slicerArr);
};

} // namespace crease
