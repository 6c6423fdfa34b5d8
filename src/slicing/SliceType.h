#pragma once

namespace crease {

// What a polyline cut does. Regular cuts through the paper from outside to outside; the other two
// take a closed polyline that lies inside the paper: SliceHole cuts a hole out and drops the paper
// that was there, FillSlicedHole keeps that paper as a piece of its own.
enum class SliceType : int {
    Regular = 0,
    SliceHole = 1,
    FillSlicedHole = 2,
};

} // namespace crease
