#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "geometry/Rect.h"
#include "geometry/Vector2D.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace crease {

// A polygon's rings as plain numbers (start, deltas, squared length, box of every edge), for the
// queries that a cut asks many times of one polygon: where a line crosses the rings, whether a
// point lies in the paper, whether it lies on the outline. Each gives the answer of the query it
// stands for (Math2D::AppendLineIntersectPoly, Polygon2D::PointInPoly, a point on an edge to
// within rounding) from the same arithmetic; what the table saves is following every point's
// handle and working out every edge's deltas again for every query.
// The quadrant of (x, y) round an axis point, as Math2D::GetQuad numbers them.
inline int Quadrant(double axisX, double axisY, double x, double y)
{
    if (x >= axisX)
        return y >= axisY ? 3 : 2;
    return y < axisY ? 1 : 4;
}

class EdgeTable {
public:
    // Reads the polygon's outer ring and holes. snap: each point is first snapped to the grid in
    // place (Polygon2D::SnapCoordinate). False when a hole has holes of its own, which the
    // point-in-polygon rule would look into and Contains does not. bounds: the polygon's, as
    // GetBounds gives them (before the snap: it moves no coordinate by more than 0.005).
    bool Build(const Polygon2D& polygon, const Rect& bounds, bool snap);
    // Whether Build's snap moved a point.
    bool Moved() const { return moved; }
    // The polygon's area as Polygon2D::GetArea works it out, from the table.
    double Area() const;

    // Math2D::AppendLineIntersectPoly for ring k (0 the outer ring, then the holes).
    void AppendCrossings(std::size_t k, const Pair2D& line, PointList& out) const;
    // Polygon2D::PointInPoly: in the outer ring and in no hole.
    bool Contains(const Vector2D& point) const;
    // Whether point lies on an edge of the outer ring or of a hole, to within rounding.
    bool OnEdge(const Vector2D& point) const;

    // The point-in-polygon rule of Math2D::PointInPoly, for the table and for a ring of points
    // alike. Its quadrant walk round the point is a closed walk round the four quadrants (a jump
    // to the opposite quadrant goes through the one its crossing of the horizontal decides), so
    // it passes between quadrants 1 and 2, below the point, as often on balance as between any
    // other two: the winding of 4 is a balance of 1 there. Only edges with one end on each side of
    // the vertical through the point (by the quadrants' x test) can pass there, so callers hand
    // Step only those (and edges whose box they cannot trust); Step adds one edge, start to end.
    struct Balance {
        const Vector2D& point;
        int balance = 0;
        void Step(double prevX, double prevY, double curX, double curY);
        bool Inside() const { return std::abs(balance) == 1; }
    };
    // Whether an edge of this squared length may be passed over by its box in the point tests:
    // not when its points are not finite, nor when it is too short or too long for the rounding
    // bound (a length within the bounds also means that all four coordinates are finite).
    static bool BoxStandsFor(double length2) { return length2 >= 1e-200 && length2 <= 1e300; }

private:
    // Edge i of a ring runs from point i - 1 to point i, edge 0 being the closing one. The box
    // spans its ends; it is the whole plane for an edge whose tests the box cannot stand for
    // (BoxStandsFor; a point of no length is on the outline wherever the point tested is).
    struct Edge {
        double ax, ay;
        double dx, dy, length2;
        double xMin, xMax, yMin, yMax;
    };

    void AddRing(const PointList& ring, bool snap);
    // The end of edge i of ring k: the start of the next edge.
    const Edge& Next(std::size_t k, std::size_t i) const { return edges[i + 1 == rings[k + 1] ? rings[k] : i + 1]; }
    bool InRing(std::size_t k, const Vector2D& point) const;

    std::vector<Edge> edges;         // the edges of all rings
    std::vector<std::size_t> rings;  // where each ring starts, and the end of the last
    std::vector<double> areas;       // each ring's shoelace sum
    std::size_t filled = 0;          // the edges written so far
    double magnitude = 0.0;          // at least the largest coordinate of the rings
    bool moved = false;
};

} // namespace crease
