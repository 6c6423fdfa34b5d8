#pragma once

// What a linear slice keeps between its cuts and between calls: where the cuts put their pieces,
// what it knows of each piece, and the lists and spare polygons it reuses. Not part of the slicing
// layer's interface.

#include "geometry/EdgeTable.h"
#include "geometry/Polygon2D.h"
#include "geometry/Rect.h"
#include "slicing/RingBuilder.h"

#include <glm/vec2.hpp>

#include <vector>

namespace crease::linear {

// Where a cut puts its pieces, and, when the slice keeps count, whether each piece's outer ring is
// snapped throughout: every point of it has been through the grid snap in this slice, so snapping
// it again would not move it, and its bounds stay as they are.
struct Output {
    PolygonList& pieces;
    std::vector<char>* snapped = nullptr;

    void Add(Ref<Polygon2D> piece, bool ringSnapped)
    {
        pieces.push_back(std::move(piece));
        if (snapped)
            snapped->push_back(ringSnapped);
    }
};

// What a slice knows of a piece it holds: whether its outer ring is snapped throughout, and its
// bounds once they have been worked out for a ring that no longer moves.
struct Known {
    const Polygon2D* piece;
    bool snapped;
    bool bounded;
    Rect bounds;
};

// Lists kept between calls, so that a cut allocates only what it returns. Every list that holds
// handles is emptied before the call that filled it returns.
struct Scratch {
    PointList crossings;               // the line's crossings with the polygon, sorted
    PolygonList before;                // the pieces a chord is tried on
    PolygonList made;                  // what one cut of a piece made
    std::vector<char> madeSnapped;     // and whether each of those is snapped throughout
    std::vector<Known> known;          // the pieces of the slice under way
    PolygonList removed;               // the pieces a chord cut, until nothing else holds them
    std::vector<EdgeCrossing> walk;    // the crossings of one ring walk
    std::vector<glm::vec2> seen;       // the crossings already counted in a walk
    PolygonList spares;                // emptied polygons that no one else holds, for new pieces
    EdgeTable outline;                 // the source polygon, for the tests of the whole line
};

Scratch& TheScratch();
// A new empty polygon: one the slicer made and dropped again before returning it to anyone (an
// opened ring that the next chord cut, the parts of a refused cut) is taken back and reused, its
// list keeping the room it had.
Ref<Polygon2D> NewPolygon();
// Takes back a polygon that the slicer made and that nothing else holds any more.
void Recycle(Ref<Polygon2D>&& polygon);

} // namespace crease::linear
