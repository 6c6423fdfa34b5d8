#include "slicing/LinearSlicer.h"
#include "slicing/LineSplit.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/GameExtension.h"
#include "geometry/Math2D.h"
#include "geometry/Tolerances.h"
#include "geometry/Vector2DList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/vec2.hpp>
#include <utility>
#include <vector>

namespace crease {

namespace {

bool BoundsOverlap(const Rect& a, const Rect& b)
{
    return a.xMax() > b.xMin() && b.xMax() > a.xMin() && a.yMax() > b.yMin() && b.yMax() > a.yMin();
}

// The rest of Math2D::IntersectSegments for a segment from (px, py) along (rx, ry), once its
// terms (the determinant and the numerators of t along that segment and u along the other,
// formed as it forms them) have passed the plain-miss test: nearly parallel segments do not
// cross, both parameters lie within -0.0001 and 1.0001, and the crossing is taken along the
// segment.
bool FinishCrossing(double px, double py, double rx, double ry, double de, double tn, double un, Vector2D& out)
{
    if (std::fabs(de) < 0.0001)
        return false;
    const double t = tn / de;
    const double u = un / de;
    if (!(u >= -0.0001 && u <= 1.0001 && t >= -0.0001 && t <= 1.0001))
        return false;
    out.Set(px + rx * t, py + ry * t);
    return true;
}

// The crossings of edges a -> b with one line, as Math2D::GetPointLineIntersectLine(edge, line)
// finds them, with the edges that plainly miss the line turned away first. That test accepts a
// crossing only between -0.0001 and 1.0001 along both segments; each parameter is num / de, and
// with num and de formed as the test forms them it lies outside whenever |num| >= 2 |de|, or num
// and de differ in sign with |num| >= 0.001 |de|. The walks meet most edges of a ring this way,
// and the full test divides twice and makes a point.
class EdgeCrossings {
public:
    explicit EdgeCrossings(const Pair2D& line)
        : ax(line.A->x), ay(line.A->y), sx(line.B->x - line.A->x), sy(line.B->y - line.A->y) {}

    Ref<Vector2D> Of(const Ref<Vector2D>& a, const Ref<Vector2D>& b) const
    {
        const double rx = b->x - a->x;
        const double ry = b->y - a->y;
        const double de = sy * rx - sx * ry;
        const double dx = a->x - ax;
        const double dy = a->y - ay;
        const double limit = std::fabs(de);
        const auto outside = [&](double num) {
            return std::fabs(num) >= 2.0 * limit || ((num < 0.0) != (de < 0.0) && std::fabs(num) >= 0.001 * limit);
        };
        const double tn = sx * dy - sy * dx;
        const double un = rx * dy - ry * dx;
        if (outside(tn) || outside(un)) [[likely]]
            return nullptr;
        Vector2D q;
        if (!FinishCrossing(a->x, a->y, rx, ry, de, tn, un, q))
            return nullptr;
        return Vector2D::New(q);
    }

private:
    const double ax, ay, sx, sy;
};

// The source polygon's rings as plain numbers, for the tests of the whole line that come before
// any cut moves a point: where the line crosses the rings and which stretches between crossings
// run through material. Each test gives the answer of the geometry query it stands for, from the
// same arithmetic; what the table saves is following every point's handle, working out every
// edge's deltas once per test, and the full arithmetic of edges that cannot change the answer.
class Outline {
public:
    // False when a hole has holes of its own, which the point-in-polygon rule would look into and
    // Contains does not. bounds: the polygon's, as GetBounds gives them.
    bool Build(const Polygon2D& polygon, const Rect& bounds)
    {
        std::size_t total = polygon.pointsList.size();
        bool flat = true;
        for (const Ref<Polygon2D>& hole : polygon.holesList) {
            total += hole->pointsList.size();
            flat = flat && hole->holesList.empty();
        }
        edges.resize(total);
        rings.clear();
        filled = 0;
        // The outer ring's coordinates are within the single-precision bounds, give or take their
        // rounding (not finite bounds leave nothing to pass over); the holes' are looked at.
        magnitude = 2.0 * (std::fabs(static_cast<double>(bounds.x)) + std::fabs(static_cast<double>(bounds.y)) +
                           bounds.width + bounds.height);
        AddRing(polygon.pointsList);
        for (const Ref<Polygon2D>& hole : polygon.holesList) {
            for (const Ref<Vector2D>& p : hole->pointsList)
                magnitude = std::max(magnitude, std::max(std::fabs(p->x), std::fabs(p->y)));
            AddRing(hole->pointsList);
        }
        rings.push_back(total);
        return flat;
    }

    // Math2D::AppendLineIntersectPoly for ring k (0 the outer ring, then the holes), whose
    // points are those of the table: Math2D::IntersectSegments of the line and each edge.
    void AppendCrossings(std::size_t k, const Pair2D& line, PointList& out) const
    {
        const Vector2D& a = *line.A;
        const Vector2D& b = *line.B;
        const double rx = b.x - a.x;
        const double ry = b.y - a.y;
        const std::size_t begin = rings[k];
        const std::size_t n = rings[k + 1] - begin;
        Vector2D q;
        for (std::size_t i = 0; i < n; ++i) {
            const Edge& e = edges[begin + i];
            const double de = e.dy * rx - e.dx * ry;
            const double dx = a.x - e.ax;
            const double dy = a.y - e.ay;
            const double tn = e.dx * dy - e.dy * dx;
            const double un = rx * dy - ry * dx;
            if (PlainlyOutside(tn, de) || PlainlyOutside(un, de)) [[likely]]
                continue;
            if (FinishCrossing(a.x, a.y, rx, ry, de, tn, un, q))
                out.push_back(Vector2D::New(q));
        }
    }

    // Polygon2D::PointInPoly: in the outer ring and in no hole.
    bool Contains(const Vector2D& point) const
    {
        for (std::size_t k = 1; k + 1 < rings.size(); ++k)
            if (InRing(k, point))
                return false;
        return InRing(0, point);
    }

    // Whether point lies on an edge of the outer ring or of a hole, to within rounding.
    bool OnEdge(const Vector2D& point) const
    {
        const double scale = 1.0 + std::fabs(point.x) + std::fabs(point.y);
        const double tolerance = 1e-9 * scale;
        const double limit = tolerance * tolerance;
        // The test below holds only within 2 tolerances of the edge's box, give or take a
        // rounding far below the other half tolerance and the second term; edges whose box is
        // farther are passed over.
        const double reach = 2.5 * tolerance + 1e-14 * (scale + magnitude);
        const double left = point.x - reach, right = point.x + reach;
        const double below = point.y - reach, above = point.y + reach;
        for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
            const std::size_t begin = rings[k];
            const std::size_t n = rings[k + 1] - begin;
            for (std::size_t i = 0; i < n; ++i) {
                const Edge& e = edges[begin + i];
                if (e.xMin > right || e.xMax < left || e.yMin > above || e.yMax < below) [[likely]]
                    continue;
                // A repeated point makes an edge of no length, which every point would pass the
                // tests below for; its place is the end of the edges beside it, which test it.
                if (e.length2 == 0.0)
                    continue;
                const double px = point.x - e.ax, py = point.y - e.ay;
                // Off the edge's line (the cross product is the distance times the length) or
                // beyond its ends; only the edges that pass both tests cost a root.
                const double cross = e.dx * py - e.dy * px;
                if (cross * cross > limit * e.length2)
                    continue;
                const double along = e.dx * px + e.dy * py;
                const double ends = tolerance * std::sqrt(e.length2);
                if (along >= -ends && along <= e.length2 + ends)
                    return true;
            }
        }
        return false;
    }

private:
    // Edge i of a ring runs from point i - 1 to point i, edge 0 being the closing one. The box
    // spans its ends; it is the whole plane for an edge whose tests the box cannot stand for:
    // points that are not finite, and lengths too short or too long for the rounding bound (a
    // point of no length is on the outline wherever the point tested is). A length within the
    // bounds also means that all four coordinates are finite.
    struct Edge {
        double ax, ay;
        double dx, dy, length2;
        double xMin, xMax, yMin, yMax;
    };

    void AddRing(const PointList& ring)
    {
        std::size_t at = filled;
        const std::size_t n = ring.size();
        rings.push_back(at);
        filled += n;
        if (n == 0)
            return;
        double ax = ring[n - 1]->x, ay = ring[n - 1]->y;
        for (std::size_t i = 0; i < n; ++i) {
            const double bx = ring[i]->x, by = ring[i]->y;
            Edge& e = edges[at++];
            e.ax = ax;
            e.ay = ay;
            e.dx = bx - ax;
            e.dy = by - ay;
            e.length2 = e.dx * e.dx + e.dy * e.dy;
            if (e.length2 >= 1e-200 && e.length2 <= 1e300) [[likely]] {
                e.xMin = std::min(ax, bx);
                e.xMax = std::max(ax, bx);
                e.yMin = std::min(ay, by);
                e.yMax = std::max(ay, by);
            } else {
                e.xMin = -INFINITY;
                e.xMax = INFINITY;
                e.yMin = -INFINITY;
                e.yMax = INFINITY;
            }
            ax = bx;
            ay = by;
        }
    }

    // The end of edge i of ring k: the start of the next edge.
    const Edge& Next(std::size_t k, std::size_t i) const
    {
        return edges[i + 1 == rings[k + 1] ? rings[k] : i + 1];
    }

    // Math2D::PointInPoly on ring k. Its quadrant walk round the point is a closed walk round the
    // four quadrants (a jump to the opposite quadrant goes through the one its crossing of the
    // horizontal decides), so it passes between quadrants 1 and 2, below the point, as often on
    // balance as between any other two: the winding of 4 is a balance of 1 there. Only edges
    // with one end on each side of the vertical through the point (by the quadrants' x test) can
    // pass there; the others are passed over.
    bool InRing(std::size_t k, const Vector2D& point) const
    {
        const std::size_t begin = rings[k];
        const std::size_t n = rings[k + 1] - begin;
        if (n < 3)
            return false;
        const auto quad = [&](double x, double y) {
            if (x >= point.x)
                return y >= point.y ? 3 : 2;
            return y < point.y ? 1 : 4;
        };
        int balance = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Edge& e = edges[begin + i];
            if (!(e.xMin < point.x && e.xMax >= point.x)) [[likely]]
                continue;
            const double prevX = e.ax, prevY = e.ay;
            const Edge& next = Next(k, begin + i);
            const double curX = next.ax, curY = next.ay;
            const int from = quad(prevX, prevY);
            const int to = quad(curX, curY);
            if (from == 1 && to == 2) {
                ++balance;
            } else if (from == 2 && to == 1) {
                --balance;
            } else if ((from == 1 && to == 3) || (from == 3 && to == 1) || (from == 2 && to == 4) ||
                       (from == 4 && to == 2)) {
                // Where the walk's jump crosses the horizontal, as Math2D::PointInPoly works it out.
                const double x = curX - (curY - point.y) * (prevX - curX) / (prevY - curY);
                const bool leftOfPoint = x < point.x;
                if (from == 1 && to == 3 && !leftOfPoint)
                    ++balance; // 1, 2, 3
                else if (from == 3 && to == 1 && !leftOfPoint)
                    --balance; // 3, 2, 1
                else if (from == 2 && to == 4 && leftOfPoint)
                    --balance; // 2, 1, 4
                else if (from == 4 && to == 2 && leftOfPoint)
                    ++balance; // 4, 1, 2
            }
        }
        return std::abs(balance) == 1;
    }

    // Math2D's test of num / de lying plainly outside -0.0001 to 1.0001.
    static bool PlainlyOutside(double num, double de)
    {
        const double limit = std::fabs(de);
        return std::fabs(num) >= 2.0 * limit || ((num < 0.0) != (de < 0.0) && std::fabs(num) >= 0.001 * limit);
    }

    std::vector<Edge> edges;         // the edges of all rings
    std::vector<std::size_t> rings;  // where each ring starts, and the end of the last
    std::size_t filled = 0;          // the edges written so far
    double magnitude = 0.0;          // at least the largest coordinate of the rings
};

// False only when no edge of a polygon with bounds a can meet a chord with bounds b: the segment test accepts crossings up to
// 0.0001 of either segment's length beyond its ends, and the bounds are rounded to single
// precision; both are far inside the margin here.
bool MayMeet(const Rect& a, const Rect& b)
{
    const double extent = static_cast<double>(a.width) + a.height + b.width + b.height;
    const double magnitude = std::fabs(a.x) + std::fabs(a.y) + std::fabs(b.x) + std::fabs(b.y) + extent;
    const double margin = 0.001 * extent + 1e-5 * (magnitude + 1.0);
    return a.xMax() + margin >= b.xMin() && b.xMax() + margin >= a.xMin() && a.yMax() + margin >= b.yMin() &&
           b.yMax() + margin >= a.yMin();
}

// A crossing of a walk: the edge it lies on (edge i runs from point i - 1 to point i, edge 0 being
// the closing one) and the new point.
struct EdgeCrossing {
    std::size_t edge;
    Ref<Vector2D> point;
};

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
    Outline outline;                   // the source polygon, for the tests of the whole line
};

Scratch& TheScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

// A new empty polygon: one the slicer made and dropped again before returning it to anyone (an
// opened ring that the next chord cut, the parts of a refused cut) is taken back and reused, its
// list keeping the room it had.
Ref<Polygon2D> NewPolygon()
{
    PolygonList& spares = TheScratch().spares;
    if (spares.empty())
        return Polygon2D::New();
    Ref<Polygon2D> polygon = std::move(spares.back());
    spares.pop_back();
    return polygon;
}

// Takes back a polygon that the slicer made and that nothing else holds any more.
void Recycle(Ref<Polygon2D>&& polygon)
{
    constexpr std::size_t keep = 8;
    constexpr std::size_t largest = 1024;
    PolygonList& spares = TheScratch().spares;
    if (polygon->RefCount() != 1 || spares.size() >= keep || polygon->pointsList.capacity() > largest) {
        polygon = nullptr;
        return;
    }
    polygon->pointsList.clear();
    polygon->holesList.clear();
    spares.push_back(std::move(polygon));
}

// Builds the rings of the pieces point by point with the snapping and the duplicate rule of
// AddPoint, the rule tested against the point's neighbours in the ring (the one before it, and the
// first point when the ring closes) rather than against the whole ring. The two agree on every
// ring whose points are apart, which is what AddPoint makes. They differ on the rings with a slit
// that a cut from the outline into a hole (or from hole to hole) leaves for the next chord of the
// line: the slit runs along the cut and back, each of its ends being two points at one place, and
// the whole-ring rule would drop the second of each, joining its neighbours straight across the
// paper and losing the triangles between.
class RingBuilder {
public:
    // Snaps point in place and appends it unless it lies within reach of the ring's last point.
    static void Add(Polygon2D& ring, const Ref<Vector2D>& point)
    {
        Snap(*point);
        AddSnapped(ring, point);
    }
    // The same for a point snapped already (snapping again would not move it).
    static void AddSnapped(Polygon2D& ring, const Ref<Vector2D>& point)
    {
        if (ring.pointsList.empty() || !Near(*ring.pointsList.back(), *point))
            ring.pointsList.push_back(point);
    }
    static void Close(Polygon2D& ring)
    {
        if (ring.pointsList.size() > 1) {
            Snap(*ring.pointsList.back());
            if (Near(*ring.pointsList.front(), *ring.pointsList.back()))
                ring.pointsList.pop_back();
        }
    }
    // Appends ringPoints re-walked from where line first crosses it, as
    // Vector2DList::GetListStartingIntersectLine walks it, up to where the walk comes back to that
    // crossing, the return point included; the walk's tail, which repeats the other crossings, is
    // left out. Each edge's crossing is computed once, before any point is snapped. False when
    // line does not cross the ring. pointsSnapped: ringPoints are snapped throughout already.
    static bool AddWalkFromCut(Polygon2D& ring, const PointList& ringPoints, const Pair2D& line, bool pointsSnapped)
    {
        const std::size_t n = ringPoints.size();
        std::vector<EdgeCrossing>& crossings = TheScratch().walk;
        crossings.clear();
        const EdgeCrossings edges(line);
        for (std::size_t i = 0; i < n; ++i)
            if (Ref<Vector2D> q = edges.Of(ringPoints[i == 0 ? n - 1 : i - 1], ringPoints[i]))
                crossings.push_back({i, std::move(q)});
        if (crossings.empty())
            return false;
        // From the first crossing round to it again: the edges after it (the later crossings lie
        // on these), then the edges up to it, on which no other crossing lies.
        const std::size_t first = crossings.front().edge;
        Ref<Vector2D> back = crossings.front().point->Copy();
        Add(ring, crossings.front().point);
        std::size_t next = 1;
        const auto addPoint = [&](const Ref<Vector2D>& point) {
            if (pointsSnapped)
                AddSnapped(ring, point);
            else
                Add(ring, point);
        };
        for (std::size_t i = first + 1; i < n; ++i) {
            addPoint(ringPoints[i - 1]);
            if (next < crossings.size() && crossings[next].edge == i)
                Add(ring, crossings[next++].point);
        }
        for (std::size_t i = 0; i <= first; ++i)
            addPoint(ringPoints[i == 0 ? n - 1 : i - 1]);
        Add(ring, back);
        crossings.clear();
        return true;
    }

    // The grid snap of Polygon2D::AddPoint, in place: the doubled coordinate, in single
    // precision, within 0.01 of a whole number goes to it.
    static void Snap(Vector2D& point)
    {
        point.x = SnapToGrid(point.x);
        point.y = SnapToGrid(point.y);
    }

private:
    // The duplicate distance of Polygon2D::AddPoint, written out here because the slicer adds every
    // point of every piece and the cut must stay linear in the ring's length.
    static bool Near(const Vector2D& neighbour, const Vector2D& point)
    {
        const double limit = 0.01f;
        // The distance is at least the difference on either axis, so most points need no root.
        if (std::fabs(neighbour.x - point.x) >= limit || std::fabs(neighbour.y - point.y) >= limit)
            return false;
        return Vector2D::Distance(neighbour, point) < limit;
    }
    static double SnapToGrid(double value)
    {
        // Most points are on the grid already, and a value whose double is a whole number up to
        // 2^24 comes back unchanged (it and its half are exact in single precision); that test
        // needs no rounding call. Larger or off-grid values take the full rule.
        const double twice = value * 2.0;
        if (std::fabs(twice) <= 16777216.0 && static_cast<double>(static_cast<std::int32_t>(twice)) == twice)
            return value;
        const float s = 2.0f * static_cast<float>(value);
        const float r = std::rint(s); // ties to even
        return std::fabs(r - s) < 0.01f ? static_cast<double>(r * 0.5f) : value;
    }
};

// The cuts write their pieces to an output; the public functions wrap them in a Slice2D.
// ringSnapped: the polygon's outer ring is snapped throughout already.
void CutOnce(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside, Output out, bool ringSnapped);
void CutWithoutHoles(const Polygon2D& polygon, const Pair2D& slice, Output out, bool ringSnapped);
void CutWithOneHole(const Polygon2D& polygon, const Pair2D& slice, const Ref<Polygon2D>& holeA,
                    const Ref<Polygon2D>& holeB, Output out, bool ringSnapped);
void CutWithTwoHoles(const Polygon2D& polygon, const Pair2D& slice, const Ref<Polygon2D>& holeA,
                     const Ref<Polygon2D>& holeB, Output out, bool ringSnapped);

void CutOnce(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside, Output out, bool ringSnapped)
{
    if (Vector2D::Distance(*slice.A, *slice.B) < 0.001) {
        Log::Warning("<color=FFFF00FF>Kerfmill: Slice is too short</color>");
        return;
    }
    if (!ignoreInside) {
        const bool inA = polygon->PointInPoly(*slice.A);
        const bool inB = polygon->PointInPoly(*slice.B);
        if (inA || inB) {
            Log::Info(Format("<color=FFFF00FF>In Poly:{0} {1}</color>", inA, inB));
            Log::Warning("<color=FFFF00FF>Kerfmill: Incorrect Split: Code 1</color>");
            return;
        }
    }

    Ref<Polygon2D> holeA = polygon->PointInHole(*slice.A);
    Ref<Polygon2D> holeB = polygon->PointInHole(*slice.B);
    int holes = (holeA ? 1 : 0) + (holeB ? 1 : 0);
    if (holes == 2 && holeA == holeB)
        holes = 1;
    switch (holes) {
    case 0:
        CutWithoutHoles(*polygon, slice, out, ringSnapped);
        break;
    case 1:
        CutWithOneHole(*polygon, slice, holeA, holeB, out, ringSnapped);
        break;
    default:
        CutWithTwoHoles(*polygon, slice, holeA, holeB, out, ringSnapped);
        break;
    }
}

void CutWithoutHoles(const Polygon2D& polygon, const Pair2D& slice, Output out, bool ringSnapped)
{
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        if (Math2D::LineIntersectPoly(slice, *hole))
            return;

    const PointList& ring = polygon.pointsList;
    const std::size_t n = ring.size();
    Scratch& scratch = TheScratch();
    // First the walk's crossings and its snapping, in the order of a walk that builds the parts as
    // it goes (an edge's crossing is computed from its start snapped and its end not yet); the
    // parts are built only for a cut that makes them, which most pieces a chord is tried on are
    // not. Snapping a point twice leaves it where the first snap put it.
    std::vector<EdgeCrossing>& crossings = scratch.walk;
    std::vector<glm::vec2>& seen = scratch.seen;
    crossings.clear();
    seen.clear();
    const EdgeCrossings edges(slice);
    for (std::size_t i = 0; i < n; ++i) {
        // The closed edges, the closing one (last point, first point) first.
        Ref<Vector2D> q = edges.Of(ring[i == 0 ? n - 1 : i - 1], ring[i]);
        // A crossing at a vertex is found on both edges that meet there; it counts once.
        // Compared where the snap puts it: a crossing beside a vertex just off the grid is found
        // on both edges there, and only the snap brings the two findings together.
        if (q) {
            RingBuilder::Snap(*q);
            if (!GameExtension::ContainsWithThreshold(seen, q->ToVector2(), 0.001f)) {
                seen.push_back(q->ToVector2());
                crossings.push_back({i, std::move(q)});
            }
        }
        if (!ringSnapped)
            RingBuilder::Snap(*ring[i]);
    }
    const std::size_t count = crossings.size();
    if (count != 2) {
        crossings.clear();
        if (count == 3)
            Log::Warning("Kerfmill: Linear Slice with 3 points");
        return;
    }

    Ref<Polygon2D> parts[2] = {NewPolygon(), NewPolygon()};
    // Neither part can hold more than the ring and both crossings.
    parts[0]->pointsList.reserve(n + 2);
    parts[1]->pointsList.reserve(n + 2);
    int current = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (next < count && crossings[next].edge == i) {
            const Ref<Vector2D>& q = crossings[next++].point;
            RingBuilder::AddSnapped(*parts[0], q);
            RingBuilder::AddSnapped(*parts[1], q);
            current = 1 - current;
        }
        RingBuilder::AddSnapped(*parts[current], ring[i]);
    }
    crossings.clear();
    RingBuilder::Close(*parts[0]);
    RingBuilder::Close(*parts[1]);

    PolygonList& pieces = out.pieces;
    const std::size_t first = pieces.size();
    if (parts[0]->pointsList.size() > 2)
        out.Add(parts[0], true);
    else
        Recycle(std::move(parts[0]));
    if (parts[1]->pointsList.size() >= 3)
        out.Add(parts[1], true);
    else
        Recycle(std::move(parts[1]));
    for (std::size_t k = first; k < pieces.size(); ++k)
        for (const Ref<Polygon2D>& hole : polygon.holesList)
            if (pieces[k]->PolyInPoly(*hole))
                pieces[k]->AddHole(hole);
}

void CutWithOneHole(const Polygon2D& polygon, const Pair2D& slice, const Ref<Polygon2D>& holeA,
                    const Ref<Polygon2D>& holeB, Output out, bool ringSnapped)
{
    if (holeA == holeB) {
        // Both ends in one hole: the chord cuts off the material that the hole wraps around.
        Ref<Polygon2D> parts[2] = {NewPolygon(), NewPolygon()};
        int current = 0;
        int count = 0;
        const PointList& ring = holeA->pointsList;
        const std::size_t n = ring.size();
        Vector2D crossing;
        for (std::size_t i = 0; i < n; ++i) {
            // The hole's closed edges, the closing one first; the crossing is found along the chord.
            if (Math2D::IntersectSegments(*slice.A, *slice.B, *ring[i == 0 ? n - 1 : i - 1], *ring[i], crossing)) {
                const Ref<Vector2D> q = Vector2D::New(crossing);
                RingBuilder::Add(*parts[0], q);
                RingBuilder::Add(*parts[1], q);
                current = 1 - current;
                ++count;
            }
            RingBuilder::Add(*parts[current], ring[i]);
        }
        RingBuilder::Close(*parts[0]);
        RingBuilder::Close(*parts[1]);
        // Only a chord that meets the hole's outline twice splits it in two; met once (a vertex
        // snapped to the grid on the way can move an edge out of the chord's reach) or more often,
        // the parts would not be pieces of this polygon.
        if (count != 2 || parts[0]->pointsList.size() < 3 || parts[1]->pointsList.size() < 3) {
            Recycle(std::move(parts[0]));
            Recycle(std::move(parts[1]));
            return;
        }
        const bool firstIsPiece = parts[0]->GetArea() <= parts[1]->GetArea();
        const Ref<Polygon2D>& piece = parts[firstIsPiece ? 0 : 1];
        const Ref<Polygon2D>& hole = parts[firstIsPiece ? 1 : 0];
        Ref<Polygon2D> outer = NewPolygon();
        outer->pointsList = polygon.pointsList;
        // The polygon's other holes stay: with the piece when they lie in it, else with outer;
        // the cut hole's place in the list goes to its larger part.
        for (const Ref<Polygon2D>& other : polygon.holesList) {
            if (other == holeA)
                outer->AddHole(hole);
            else if (Math2D::PolyInPoly(*piece, *other))
                piece->AddHole(other);
            else
                outer->AddHole(other);
        }
        out.Add(piece, true);
        out.Add(std::move(outer), ringSnapped);
        return;
    }

    // One end in the hole, the other outside: the cut opens the hole to the outside.
    const Ref<Polygon2D>& hole = holeA ? holeA : holeB;
    std::reverse(hole->pointsList.begin(), hole->pointsList.end());
    Ref<Polygon2D> opened = NewPolygon();
    opened->pointsList.reserve(polygon.pointsList.size() + hole->pointsList.size() + 6);
    // A cut that misses one of the rings it should join (its ends too close to tell apart, or an
    // edge moved out of its reach by the grid snapping of an earlier cut) would leave a piece
    // without that ring: refused, as any cut that cannot be made.
    const bool joined = RingBuilder::AddWalkFromCut(*opened, polygon.pointsList, slice, ringSnapped) &&
                        RingBuilder::AddWalkFromCut(*opened, hole->pointsList, slice, false);
    if (!joined || opened->pointsList.size() < 3) {
        std::reverse(hole->pointsList.begin(), hole->pointsList.end());
        Recycle(std::move(opened));
        return;
    }
    for (const Ref<Polygon2D>& other : polygon.holesList)
        if (other != hole)
            opened->AddHole(other);
    out.Add(std::move(opened), true);
}

void CutWithTwoHoles(const Polygon2D& polygon, const Pair2D& slice, const Ref<Polygon2D>& holeA,
                     const Ref<Polygon2D>& holeB, Output out, bool ringSnapped)
{
    if (holeA == holeB) {
        Log::Warning("Kerfmill: Incorrect Split 2: Cannot Split Into Same Hole");
        return;
    }
    Ref<Polygon2D> merged = NewPolygon();
    merged->pointsList.reserve(holeA->pointsList.size() + holeB->pointsList.size() + 6);
    const bool joined = RingBuilder::AddWalkFromCut(*merged, holeA->pointsList, slice, false) &&
                        RingBuilder::AddWalkFromCut(*merged, holeB->pointsList, slice, false);
    if (!joined || merged->pointsList.size() < 3) {
        Recycle(std::move(merged));
        return;
    }
    Ref<Polygon2D> outer = NewPolygon();
    outer->pointsList = polygon.pointsList;
    for (const Ref<Polygon2D>& other : polygon.holesList)
        if (other != holeA && other != holeB)
            outer->AddHole(other);
    outer->AddHole(std::move(merged));
    out.Add(std::move(outer), ringSnapped);
}

void SnapRings(Polygon2D& polygon)
{
    for (const Ref<Vector2D>& p : polygon.pointsList)
        RingBuilder::Snap(*p);
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        SnapRings(*hole);
}

// Whether a piece has paper on both sides of the line, farther than the duplicate distance.
bool Straddles(const Polygon2D& piece, const Pair2D& line)
{
    const double dx = line.B->x - line.A->x, dy = line.B->y - line.A->y;
    const double reach = static_cast<double>(tolerance::duplicate) * std::hypot(dx, dy);
    bool left = false, right = false;
    for (const Ref<Vector2D>& p : piece.pointsList) {
        const double s = dx * (p->y - line.A->y) - dy * (p->x - line.A->x);
        left = left || s > reach;
        right = right || s < -reach;
    }
    return left && right;
}

// A line that spans the polygon (both ends beyond its bounds) is cut again by the sides of its
// vertices when its chords lost paper, left a piece across the line, or made no cut where there
// is paper on both sides (a vertex or an edge of a hole on the line stops the chords there). A
// cut that loses paper and cannot be made that way is no cut.
void KeepThePaper(const Polygon2D& polygon, const Pair2D& slice, const Rect& bounds, Slice2D& result)
{
    const double margin = static_cast<double>(tolerance::duplicate);
    const auto outside = [&](const Vector2D& p) {
        return p.x < bounds.xMin() - margin || p.x > bounds.xMax() + margin || p.y < bounds.yMin() - margin ||
               p.y > bounds.yMax() + margin;
    };
    const bool spans = outside(*slice.A) && outside(*slice.B);
    if (!result.polygons.empty() && PiecesAddUp(polygon, result.polygons) &&
        (!spans || std::none_of(result.polygons.begin(), result.polygons.end(),
                                [&](const Ref<Polygon2D>& piece) { return Straddles(*piece, slice); })))
        return;
    PolygonList pieces;
    if (spans)
        pieces = SplitAlongLine(polygon, slice);
    if (pieces.empty() && result.polygons.empty())
        return;
    if (pieces.empty() && PiecesAddUp(polygon, result.polygons))
        return; // a piece across the line, but all of the paper: the cut as the chords made it
    result.polygons = std::move(pieces);
    result.slices.clear();
    if (!result.polygons.empty())
        result.AddSlice(slice);
}

} // namespace

Slice2D LinearSlicer::Slice(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside)
{
    Slice2D result = Slice2D::Create(slice);
    const Rect bounds = polygon->GetBounds();
    if (!BoundsOverlap(Math2D::GetBounds(slice), bounds))
        return result;

    polygon->Normalize();
    // Snapped before anything is measured on it: chords found on the rings as given and cut on
    // the rings as the walks snap them miss each other when a corner lies just off the grid.
    SnapRings(*polygon);
    Scratch& scratch = TheScratch();
    // The crossings of GetListLineIntersectPoly (outer ring, then the holes), in the order of
    // GetListSortedToPoint, in a list kept between calls.
    PointList& crossings = scratch.crossings;
    crossings.clear();
    Outline& outline = scratch.outline;
    const Rect snappedBounds = polygon->GetBounds();
    const bool flat = outline.Build(*polygon, snappedBounds);
    for (std::size_t k = 0; k <= polygon->holesList.size(); ++k)
        outline.AppendCrossings(k, slice, crossings);
    if (crossings.size() < 2) {
        crossings.clear();
        KeepThePaper(*polygon, slice, snappedBounds, result);
        return result;
    }
    Vector2DList::SortToPoint(crossings, *slice.A);

    // The stretches of the line that run through material, between consecutive crossings; their
    // ends are the collisions, two by two.
    PointList& chords = result.collisions;
    chords.reserve(crossings.size());
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        const Vector2D& a = *crossings[k];
        const Vector2D& b = *crossings[k + 1];
        if (a.x == b.x && a.y == b.y)
            continue;
        const Vector2D middle((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
        // A stretch along an edge (the line running along a side of a hole, or of a notch) holds
        // no paper, although the point-in-polygon rule counts some edges as inside: cutting
        // along it would make a piece of the hole.
        const bool inside = flat ? outline.Contains(middle) : polygon->PointInPoly(middle);
        if (inside && !outline.OnEdge(middle)) {
            chords.push_back(crossings[k]);
            chords.push_back(crossings[k + 1]);
        }
    }
    crossings.clear();

    result.polygons.reserve(chords.size() / 2 + 2);
    result.slices.reserve(chords.size() / 2);
    result.AddPolygon(polygon);
    PolygonList& before = scratch.before;
    PolygonList& made = scratch.made;
    std::vector<char>& madeSnapped = scratch.madeSnapped;
    PolygonList& removed = scratch.removed;
    // Every piece the slice holds has an entry, made when the piece came (a later piece at the
    // address of a dropped one takes its entry over). The polygon's bounds, worked out above,
    // hold until a cut walks its ring.
    std::vector<Known>& known = scratch.known;
    known.clear();
    known.push_back({polygon.Get(), true, true, snappedBounds});
    const auto find = [&](const Polygon2D* piece) -> Known& {
        return *std::find_if(known.begin(), known.end(), [&](const Known& k) { return k.piece == piece; });
    };
    const auto enter = [&](const Polygon2D* piece, bool snapped) {
        const auto it = std::find_if(known.begin(), known.end(), [&](const Known& k) { return k.piece == piece; });
        if (it == known.end())
            known.push_back({piece, snapped, false, {}});
        else
            *it = {piece, snapped, false, {}};
    };
    const double reach = precision;
    for (std::size_t k = 0; k < chords.size(); k += 2) {
        // Lengthened so that both ends lie just outside the material the chord runs through
        // (Vector2D::Push on both ends, the direction's sine and cosine taken once).
        Ref<Vector2D> a = chords[k]->Copy();
        Ref<Vector2D> b = chords[k + 1]->Copy();
        const double theta = Vector2D::Atan2(*a, *b);
        const double cosine = std::cos(theta);
        const double sine = std::sin(theta);
        a->x += cosine * reach;
        a->y += sine * reach;
        b->x += cosine * -reach;
        b->y += sine * -reach;
        const Pair2D extended(a, b);

        // A piece out of the chord's reach would give nothing, and walking it would not change
        // it either: it is a piece of an earlier cut, whose points were snapped when it was made
        // (the polygon itself and the pieces sharing its outline are always in reach).
        const bool tooShort = Vector2D::Distance(*a, *b) < 0.001;
        const Rect chordBounds = Math2D::GetBounds(extended);
        before = result.polygons;
        for (const Ref<Polygon2D>& piece : before) {
            Known& pieceKnown = find(piece.Get());
            if (!tooShort) {
                if (!pieceKnown.bounded && pieceKnown.snapped) {
                    pieceKnown.bounds = piece->GetBounds();
                    pieceKnown.bounded = true;
                }
                if (!MayMeet(pieceKnown.bounded ? pieceKnown.bounds : piece->GetBounds(), chordBounds))
                    continue;
            }
            const bool snapped = pieceKnown.snapped;
            made.clear();
            madeSnapped.clear();
            CutOnce(piece, extended, ignoreInside, Output{made, &madeSnapped}, snapped);
            if (made.empty())
                continue;
            result.AddSlice(extended);
            for (std::size_t m = 0; m < made.size(); ++m) {
                enter(made[m].Get(), madeSnapped[m] != 0);
                result.AddPolygon(std::move(made[m]));
            }
            result.RemovePolygon(piece);
            removed.push_back(piece);
        }
        before.clear();
        // A walk of the polygon's ring may have moved it.
        if (k == 0)
            find(polygon.Get()).bounded = false;
        // A piece that a later chord cut again was never seen outside: its polygon serves again.
        for (Ref<Polygon2D>& p : removed)
            Recycle(std::move(p));
        removed.clear();
    }
    made.clear();
    known.clear();
    result.RemovePolygon(polygon);
    KeepThePaper(*polygon, slice, snappedBounds, result);
    return result;
}

Slice2D LinearSlicer::SingleSlice(const Ref<Polygon2D>& polygon, const Pair2D& slice, bool ignoreInside)
{
    Slice2D result = Slice2D::Create(slice);
    CutOnce(polygon, slice, ignoreInside, Output{result.polygons}, false);
    return result;
}

Slice2D LinearSlicer::SliceWithoutHoles(const Ref<Polygon2D>& polygon, const Pair2D& slice)
{
    Slice2D result = Slice2D::Create(slice);
    CutWithoutHoles(*polygon, slice, Output{result.polygons}, false);
    return result;
}

Slice2D LinearSlicer::SliceWithOneHole(const Ref<Polygon2D>& polygon, const Pair2D& slice,
                                       const Ref<Polygon2D>& holeA, const Ref<Polygon2D>& holeB)
{
    Slice2D result = Slice2D::Create(slice);
    CutWithOneHole(*polygon, slice, holeA, holeB, Output{result.polygons}, false);
    return result;
}

Slice2D LinearSlicer::SliceWithTwoHoles(const Ref<Polygon2D>& polygon, const Pair2D& slice,
                                        const Ref<Polygon2D>& holeA, const Ref<Polygon2D>& holeB)
{
    Slice2D result = Slice2D::Create(slice);
    CutWithTwoHoles(*polygon, slice, holeA, holeB, Output{result.polygons}, false);
    return result;
}

} // namespace crease
