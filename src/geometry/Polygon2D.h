#pragma once

#include "geometry/FreeList.h"
#include "geometry/Pair2D.h"
#include "geometry/Rect.h"
#include "geometry/Ref.h"
#include "geometry/Tolerances.h"
#include "geometry/Vector2D.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crease {

class Polygon2D;
using PolygonList = std::vector<Ref<Polygon2D>>;

// An outer ring (implicitly closed) plus hole polygons. Polygons, like points, are shared objects
// with identity (a hole is found, compared and removed as that very polygon), held through
// Ref<Polygon2D>. Points normally enter through AddPoint, which snaps them to the half-unit grid
// and refuses near-duplicates; the slicers also edit the lists directly.
class Polygon2D final : public RefCounted, public FreeListed<Polygon2D> {
public:
    static constexpr int defaultCircleVerticesCount = 25;

    PointList pointsList;
    PolygonList holesList;

    Polygon2D() = default;
    // Holds the given point objects as they are (no snapping).
    explicit Polygon2D(PointList polygonPointsList, PolygonList holes = {})
        : pointsList(std::move(polygonPointsList)), holesList(std::move(holes)) {}
    // New lists over the same point and hole objects.
    Polygon2D(const Polygon2D& polygon) = default;
    Polygon2D& operator=(const Polygon2D&) = default;
    // The holes go first, as the members' own destruction order has it; the ring's list is kept
    // for the next polygon (SpareLists).
    ~Polygon2D()
    {
        holesList.clear();
        SpareLists<PointList>::Keep(pointsList);
    }

    template <typename... Args>
    static Ref<Polygon2D> New(Args&&... args) { return MakeRef<Polygon2D>(std::forward<Args>(args)...); }

    // --- editing
    // The grid snap AddPoint applies to each coordinate: within 0.005 of a multiple of 0.5
    // (judged on the doubled single-precision value) becomes that multiple.
    static double SnapCoordinate(double value) { return OnHalfGrid(value) ? value : SnapOffGrid(value); }
    // Whether SnapCoordinate leaves value as it is because it lies on the grid: most points do,
    // and a value whose double is a whole number up to 2^24 comes back unchanged (it and its half
    // are exact in single precision); the test needs no rounding call. False for larger values,
    // which take the full rule.
    static bool OnHalfGrid(double value)
    {
        const double twice = value * 2.0;
        return std::fabs(twice) <= 16777216.0 && static_cast<double>(static_cast<std::int32_t>(twice)) == twice;
    }
    // The duplicate rule: points closer than tolerance::duplicate are one point.
    static bool IsDuplicate(const Vector2D& a, const Vector2D& b)
    {
        const double limit = tolerance::duplicate;
        // The distance is at least the difference on either axis, so most points need no root.
        if (std::fabs(a.x - b.x) >= limit || std::fabs(a.y - b.y) >= limit)
            return false;
        return Vector2D::Distance(a, b) < limit;
    }
    // Snaps point in place (even when it is then refused), refuses it when it lies within 0.01 of
    // any point of the ring, else inserts it at index (-1 appends).
    void AddPoint(const Ref<Vector2D>& point, int index = -1);
    void AddPoint(glm::vec2 point);
    void AddPoint(float pointX, float pointY);
    void AddPoints(const PointList& points);
    void AddHole(Ref<Polygon2D> poly) { holesList.push_back(std::move(poly)); }

    // --- transformations (new polygons built through AddPoint)
    Ref<Polygon2D> ToWorldSpace(const glm::mat4& localToWorld) const;
    Ref<Polygon2D> ToLocalSpace(const glm::mat4& localToWorld) const;
    // About center ((0, 0) when null), in single-precision polar coordinates.
    Ref<Polygon2D> ToScale(glm::vec2 scale, const Vector2D* center = nullptr) const;
    Ref<Polygon2D> ToRotation(float rotation, const Vector2D* center = nullptr) const;
    // Moves this polygon's own points; the result holds the same points.
    Ref<Polygon2D> ToOffset(const Vector2D& pos);
    Ref<Polygon2D> MirrorPolygon(const Pair2D& line) const;

    // --- orientation, measures and tests
    // Clockwise in a y-up frame: sum of (B.x - A.x)(B.y + A.y) over the closed edges above 0.
    bool IsClockwise() const;
    // Makes the ring and every hole clockwise in place, reversing the lists (same objects).
    void Normalize();
    Ref<Polygon2D> Reverse() const;
    double GetArea() const;
    Rect GetBounds() const;
    void GetBoudary(float& bot, float& left, float& top, float& right) const;
    Ref<Polygon2D> GetBoudaryPolygon() const;
    bool CheckPolygonIsLeftSideOfLine(const Pair2D& line) const;
    Polygon2D& OptimizePointList();
    std::string ToString(std::string_view format = "") const;

    // --- queries
    // The first hole holding point, or null.
    Ref<Polygon2D> PointInHole(const Vector2D& point) const;
    // Inside the outer ring and in no hole.
    bool PointInPoly(const Vector2D& point) const;
    // Crossings with the outer ring, then with each hole's ring, each in ring order.
    PointList GetListLineIntersectPoly(const Pair2D& line) const;
    PolygonList LineIntersectHoles(const Pair2D& pair) const;
    bool PolyInPoly(const Polygon2D& poly) const;
    // (2, i) on vertex i, (1, i) on the edge from vertex i, (0, -1) elsewhere.
    std::pair<int, int> CheckPointInEdgePolygon(const Vector2D& point) const;
    bool CheckPolygonInsidePolygon(const PointList& ring) const;
    // Polyline queries (Polyline2D.cpp): whether the polyline crosses the outer ring or a hole,
    // and the holes it crosses, in order.
    bool SliceIntersectPoly(const PointList& slice) const;
    PolygonList GetListSliceIntersectHoles(const PointList& slice) const;

private:
    static double SnapOffGrid(double value);
    Ref<Polygon2D> Transformed(const glm::mat4& matrix) const;
};

} // namespace crease
