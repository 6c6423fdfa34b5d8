#pragma once

// The distances and angles below which the geometry treats things as the same. They are part of
// the game's behaviour (which cuts are made, where pieces' points land), so every rule that uses
// one names it here instead of writing the number again.
namespace crease::tolerance {

// Points closer than this are one point: AddPoint refuses a point this near another of the ring,
// and the slicers' rings refuse one this near its neighbour.
inline constexpr float duplicate = 0.01f;
// The grid snap: a doubled coordinate (in single precision) within this of a whole number goes to
// it, so a coordinate within half of it of the half-unit grid lands on the grid.
inline constexpr float gridSnap = 0.01f;
// Segments meet only when the crossing lies no farther than this fraction of either segment's
// length beyond its ends.
inline constexpr double segmentEnds = 0.0001;
// Segments whose cross product of directions is below this are parallel and do not meet.
inline constexpr double parallel = 0.0001;
// Crossings of one line with a ring closer than this are one crossing (a line through a vertex
// meets both edges there); the polyline cuts compare in single precision.
inline constexpr double sameCrossing = 0.001;
inline constexpr float sameCrossingSingle = 0.001f;
// How far a polyline cut's stretch ends are moved outside and inside the paper.
inline constexpr float stretchEndPush = 0.001f;
// How far a chord or a stretch of a polyline is lengthened at both ends before it cuts, so that
// its ends lie just outside the paper; a cut shorter than `tooShort` is refused.
inline constexpr float cutReach = 0.0001f;
inline constexpr double tooShort = 0.001;
// A point this near (relative to the size of the coordinates) to a line lies on it.
inline constexpr double onLineRelative = 1e-9;
// A mirrored coordinate within this of a whole number goes to it (Pair2D::Reflect), so that a
// fold lays grid points back on the grid.
inline constexpr float mirrorSnap = 0.001f;
// A single-precision vector no longer than this has no direction: it normalises to (0, 0).
inline constexpr float zeroLength = 0.00001f;
// Corners straighter than this many degrees are straightened away, and a polyline turning back
// by more than 180 minus this turns back along itself.
inline constexpr float straightDegrees = 1.0f;

} // namespace crease::tolerance
