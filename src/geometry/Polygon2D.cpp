/*
 * Builds, transforms and measures polygons made of one ring of shared points plus a list of holes.
 * Points enter through AddPoint, which snaps them and drops near duplicates, so a transformed copy
 * can have fewer points than its source. Transforming, scaling and rotating create new points and
 * recurse into the holes, whereas ToOffset moves the existing points. Winding and area both come
 * from a sum over the closed ring's edges.
 */
#include "geometry/Polygon2D.h"

#include "geometry/GameExtension.h"
#include "geometry/Math2D.h"
#include "geometry/Tolerances.h"

#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace crease {

double Polygon2D::SnapOffGrid(double value)
{
    // Doubling makes half units whole numbers, so rounding finds the nearest multiple of 0.5. For
    // 1.5001 the doubled value is 3.0002 and the result is 1.5 if the gap of 0.0002 is below
    // gridSnap; otherwise value returns unchanged.
    const float s = 2.0f * static_cast<float>(value);
    const float r = std::nearbyint(s);
    if (std::fabs(r - s) < tolerance::gridSnap)
        return static_cast<double>(r * 0.5f);
    return value;
}

void Polygon2D::AddPoint(const Ref<Vector2D>& point, int index)
{
    // The caller's point itself is changed, even when it is then dropped as a duplicate. Snapping
    // first means duplicates are judged by the coordinates that would be stored.
    point->x = SnapCoordinate(point->x);
    point->y = SnapCoordinate(point->y);
    if (!pointsList.empty() && GameExtension::ContainsWithThreshold(pointsList, *point, tolerance::duplicate))
        return;
    assert(index >= -1 && index <= static_cast<int>(pointsList.size()) && "AddPoint index outside the ring");
    // -1 appends; any other index inserts before the point now at that position.
    if (index == -1)
        pointsList.push_back(point);
    else
        pointsList.insert(pointsList.begin() + index, point);
}

void Polygon2D::AddPoint(glm::vec2 point) { AddPoint(Vector2D::New(point), -1); }

void Polygon2D::AddPoint(float pointX, float pointY) { AddPoint(Vector2D::New(pointX, pointY), -1); }

void Polygon2D::AddPoints(const PointList& points)
{
    for (const Ref<Vector2D>& p : points)
        AddPoint(p, -1);
}

Ref<Polygon2D> Polygon2D::Transformed(const glm::mat4& matrix) const
{
    Ref<Polygon2D> result = New();
    for (const Ref<Vector2D>& p : pointsList) {
        const glm::vec4 q = matrix * glm::vec4(p->ToVector2(), 0.0f, 1.0f);
        result->AddPoint(q.x, q.y);
    }
    for (const Ref<Polygon2D>& hole : holesList)
        result->AddHole(hole->Transformed(matrix));
    return result;
}

Ref<Polygon2D> Polygon2D::ToWorldSpace(const glm::mat4& localToWorld) const { return Transformed(localToWorld); }

Ref<Polygon2D> Polygon2D::ToLocalSpace(const glm::mat4& localToWorld) const
{
    // The inverse undoes ToWorldSpace up to rounding and snapping, and requires an invertible
    // matrix.
    return Transformed(glm::inverse(localToWorld));
}

Ref<Polygon2D> Polygon2D::ToScale(glm::vec2 scale, const Vector2D* center) const
{
    const Vector2D origin = center ? *center : Vector2D(0.0, 0.0);
    const glm::vec2 c = origin.ToVector2();
    Ref<Polygon2D> result = New();
    for (const Ref<Vector2D>& p : pointsList) {
        const float d = static_cast<float>(Vector2D::Distance(*p, origin));
        const float theta = static_cast<float>(Vector2D::Atan2(*p, origin));
        // Distance and angle give back the offset from the origin, which is then scaled per axis.
        // With origin (1,0) and scale (2,1), the point (3,0) has offset 2 and lands at 2 * 2 + 1 =
        // 5.
        result->AddPoint(scale.x * (std::cos(theta) * d) + c.x, scale.y * (std::sin(theta) * d) + c.y);
    }
    for (const Ref<Polygon2D>& hole : holesList)
        result->AddHole(hole->ToScale(scale, &origin));
    return result;
}

Ref<Polygon2D> Polygon2D::ToRotation(float rotation, const Vector2D* center) const
{
    const Vector2D origin = center ? *center : Vector2D(0.0, 0.0);
    const glm::vec2 c = origin.ToVector2();
    Ref<Polygon2D> result = New();
    for (const Ref<Vector2D>& p : pointsList) {
        const float d = static_cast<float>(Vector2D::Distance(*p, origin));
        // rotation is in radians, positive turning from +x towards +y.
        const float theta = static_cast<float>(Vector2D::Atan2(*p, origin)) + rotation;
        result->AddPoint(std::cos(theta) * d + c.x, std::sin(theta) * d + c.y);
    }
    for (const Ref<Polygon2D>& hole : holesList)
        result->AddHole(hole->ToRotation(rotation, &origin));
    return result;
}

// Shifts this polygon's own points, so any other holder of them sees the move. The returned
// polygon is built from the same lists.
Ref<Polygon2D> Polygon2D::ToOffset(const Vector2D& pos)
{
    for (const Ref<Vector2D>& p : pointsList)
        p->Inc(pos);
    for (const Ref<Polygon2D>& hole : holesList)
        hole->ToOffset(pos);
    return New(pointsList, holesList);
}

Ref<Polygon2D> Polygon2D::MirrorPolygon(const Pair2D& line) const
{
    Ref<Polygon2D> result = New();
    // Reflect creates fresh points, so the snapping in AddPoint leaves this polygon untouched. The
    // order is kept, so the winding turns around.
    for (const Ref<Vector2D>& p : pointsList)
        result->AddPoint(line.Reflect(*p), -1);
    return result;
}

namespace {

double OrientationSum(const PointList& ring)
{
    const std::size_t n = ring.size();
    double sum = 0.0;
    for (std::size_t i = 0, previous = n - 1; i < n; previous = i++) {
        const Vector2D& a = *ring[previous];
        const Vector2D& b = *ring[i];
        // Adds up twice the signed area, positive for clockwise with y upwards. The ring (0,0),
        // (0,2), (2,2), (2,0) gets its only non-zero term from the top edge, 2 * (2 + 2) = 8, for
        // an area of 4.
        sum += (b.x - a.x) * (b.y + a.y);
    }
    return sum;
}

} // namespace

bool Polygon2D::IsClockwise() const { return pointsList.size() >= 3 && OrientationSum(pointsList) > 0.0; }

// Brings the outer ring and the holes to the same clockwise winding, reordering the lists in
// place.
void Polygon2D::Normalize()
{
    if (!IsClockwise())
        std::reverse(pointsList.begin(), pointsList.end());
    for (const Ref<Polygon2D>& hole : holesList)
        hole->Normalize();
}

// The new ring refers to the same point objects, and the holes are shared with their winding
// unchanged.
Ref<Polygon2D> Polygon2D::Reverse() const
{
    Ref<Polygon2D> result = New();
    for (auto it = pointsList.rbegin(); it != pointsList.rend(); ++it)
        result->AddPoint(*it, -1);
    result->holesList = holesList;
    return result;
}

double Polygon2D::GetArea() const
{
    const std::size_t n = pointsList.size();
    double sum = 0.0;
    // The closed edges from the closing one on, without an index division per edge (the cuts
    // measure every piece they make).
    for (std::size_t i = 0, previous = n - 1; i < n; previous = i++) {
        const Vector2D& a = *pointsList[previous];
        const Vector2D& b = *pointsList[i];
        sum += 0.5 * (b.x - a.x) * (b.y + a.y);
    }
    // The absolute value makes the area independent of winding. Holes are subtracted with their
    // own holes already taken out: a 4 by 4 square with a 1 by 1 hole gives 15. This relies on
    // holes lying inside the ring without overlapping.
    double area = std::fabs(sum);
    for (const Ref<Polygon2D>& hole : holesList)
        area -= hole->GetArea();
    return area;
}

Rect Polygon2D::GetBounds() const { return Math2D::GetBounds(pointsList); }

void Polygon2D::GetBoudary(float& bot, float& left, float& top, float& right) const
{
    const Rect r = GetBounds();
    bot = r.y;
    left = r.x;
    top = bot + r.height;
    right = left + r.width;
}

Ref<Polygon2D> Polygon2D::GetBoudaryPolygon() const
{
    float bot = 0, left = 0, top = 0, right = 0;
    GetBoudary(bot, left, top, right);
    Ref<Polygon2D> result = New();
    // Corners run clockwise from the lower left. They pass through AddPoint, so they are snapped,
    // and a box with almost no width or height keeps fewer than four.
    result->AddPoint(left, bot);
    result->AddPoint(left, top);
    result->AddPoint(right, top);
    result->AddPoint(right, bot);
    return result;
}

bool Polygon2D::CheckPolygonIsLeftSideOfLine(const Pair2D& line) const
{
    const Vector2D dir = *line.B - *line.A;
    bool result = false;
    for (const Ref<Vector2D>& p : pointsList) {
        // Points within one degree of the line's direction, seen from A, count as on it and decide
        // nothing. If no point is left to decide, the result stays false.
        if (dir.Angle(*p - *line.A) <= 1.0f)
            continue;
        if (line.Side(*p) == -1)
            return false;
        result = true;
    }
    return result;
}

Polygon2D& Polygon2D::OptimizePointList()
{
    for (std::size_t i = 0; i < pointsList.size(); ++i) {
        // The size is read again in each step because erasing shortens the ring. For (0,0), (2,0),
        // (4,0) both directions at the middle point are (2,0), so it is removed.
        const std::size_t n = pointsList.size();
        const Vector2D incoming = *pointsList[i] - *pointsList[(i + n - 1) % n];
        const Vector2D outgoing = *pointsList[(i + 1) % n] - *pointsList[i];
        // The next point slides into position i and is not looked at in this pass.
        if (incoming.Angle(outgoing) < tolerance::straightDegrees)
            pointsList.erase(pointsList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return *this;
}

std::string Polygon2D::ToString(std::string_view format) const
{
    return GameExtension::ListVector2DToString(pointsList, format);
}

} // namespace crease
