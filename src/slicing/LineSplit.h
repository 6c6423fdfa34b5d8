#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"

namespace crease {

// The pieces of a polygon on either side of the whole line through line.A and line.B, worked out
// from which side of the line each vertex lies on rather than from chords: a line along an edge,
// through a vertex or touching a hole's corner cuts like any other. The linear slicer turns to it
// when its own cut of a line that spans the polygon loses paper or cuts nothing where there is
// paper on both sides.
//
// Pieces are clockwise and hold the polygon's own vertex objects; a crossing is one new point,
// snapped to the half-unit grid, shared by the pieces on both sides; rings are built with the
// slicer's duplicate rule (a point within 0.01 of its ring neighbour is dropped). A hole goes to
// the piece that holds it; one that the line crosses or runs along becomes part of the outlines.
// Empty when the line leaves all of the paper on one side, or when the pieces would not add up
// to the polygon.
PolygonList SplitAlongLine(const Polygon2D& polygon, const Pair2D& line);

// Whether the pieces of a cut hold the polygon's paper: their areas add up to the polygon's,
// within what the grid snap and the duplicate rule can move (docs/slicing.md, "The paper kept").
bool PiecesAddUp(const Polygon2D& polygon, const PolygonList& pieces);
// The same with the polygon's area known.
bool PiecesAddUp(const Polygon2D& polygon, const PolygonList& pieces, double area);

} // namespace crease
