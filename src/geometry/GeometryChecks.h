#pragma once

#include "geometry/Polygon2D.h"
#include "geometry/Vector2D.h"

#include <string>

namespace crease {

// Invariant checkers for tests and debug builds, run after operations that could break them.
// Each returns "" when the invariant holds, else a sentence naming the offending entry.

// No missing point and no point object twice in the ring.
std::string CheckRing(const PointList& ring);
// CheckRing on the outer ring and on every hole, recursively; no missing hole, no hole object
// twice and no polygon among its own holes.
std::string CheckPolygon(const Polygon2D& polygon);

} // namespace crease
