#include "slicing/LineSplit.h"

#include "geometry/Math2D.h"
#include "geometry/Tolerances.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace crease {

namespace {

// A ring point with the side of the line it lies on (+1 left, -1 right, 0 on the line) and its
// place along the line.
struct Node {
    Ref<Vector2D> point;
    int side = 0;
    double along = 0.0;
    double offset = 0.0; // how far from the line
};
using NodeRing = std::vector<Node>;

// A stretch of a ring on one side, from a point on the line through points on that side to the
// next point on the line.
struct Chain {
    std::vector<Ref<Vector2D>> points;
    double start = 0.0;
    double end = 0.0;
};

struct Line {
    double ox, oy, dx, dy; // a point and the unit direction
    double Side(const Vector2D& p) const { return dx * (p.y - oy) - dy * (p.x - ox); }
    double Along(const Vector2D& p) const { return dx * (p.x - ox) + dy * (p.y - oy); }
};

// The ring with the material on its left (the outer ring counter-clockwise, holes clockwise),
// each vertex given its side, and a crossing inserted on every edge that goes from one side to
// the other. A vertex on the line with both neighbours on one side only touches it: it counts as
// on that side, so the ring is not broken there.
NodeRing Label(const PointList& ring, bool counterClockwise, const Line& line, double reach)
{
    PointList ordered(ring);
    // The game keeps every ring clockwise (Normalize); the outline is walked the other way.
    double orientation = 0.0;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const Vector2D& a = *ordered[(i + ordered.size() - 1) % ordered.size()];
        const Vector2D& b = *ordered[i];
        orientation += (b.x - a.x) * (b.y + a.y);
    }
    if ((orientation < 0.0) != counterClockwise)
        std::reverse(ordered.begin(), ordered.end());

    // A repeated point adds nothing to the ring and would make a touch of the line look like a
    // stretch along it.
    ordered.erase(std::unique(ordered.begin(), ordered.end(),
                              [](const Ref<Vector2D>& a, const Ref<Vector2D>& b) { return a->x == b->x && a->y == b->y; }),
                  ordered.end());
    while (ordered.size() > 1 && ordered.front()->x == ordered.back()->x && ordered.front()->y == ordered.back()->y)
        ordered.pop_back();
    const std::size_t n = ordered.size();
    std::vector<double> s(n);
    std::vector<int> side(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = line.Side(*ordered[i]);
        side[i] = std::fabs(s[i]) <= reach ? 0 : (s[i] > 0.0 ? 1 : -1);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (side[i] != 0)
            continue;
        const int before = side[(i + n - 1) % n];
        const int after = side[(i + 1) % n];
        if (before != 0 && before == after)
            side[i] = before;
    }
    NodeRing nodes;
    nodes.reserve(n + 4);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        nodes.push_back({ordered[i], side[i], line.Along(*ordered[i]), std::fabs(s[i])});
        if (side[i] * side[j] < 0) {
            const Vector2D& a = *ordered[i];
            const Vector2D& b = *ordered[j];
            const double f = s[i] / (s[i] - s[j]);
            Ref<Vector2D> q = Vector2D::New(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
            const double along = line.Along(*q);
            q->x = Polygon2D::SnapCoordinate(q->x);
            q->y = Polygon2D::SnapCoordinate(q->y);
            nodes.push_back({std::move(q), 0, along, 0.0});
        }
    }
    return nodes;
}

// The neighbour-only duplicate rule of the slicer's rings.
void Append(PointList& ring, const Ref<Vector2D>& point)
{
    if (ring.empty() || !Polygon2D::IsDuplicate(*ring.back(), *point))
        ring.push_back(point);
}

bool HasSide(const NodeRing& ring, int side)
{
    return std::any_of(ring.begin(), ring.end(), [&](const Node& n) { return n.side == side; });
}

// The pieces left of the line (side +1), or right of it (side -1, the line walked backwards).
// False when the rings cannot be joined into pieces.
bool PiecesOnSide(const NodeRing& outer, const std::vector<NodeRing>& holes, int side, PolygonList& pieces)
{
    const double direction = side; // along the line as the pieces' outlines run on it
    std::vector<Chain> chains;
    std::vector<const NodeRing*> wholeHoles;
    const auto addChains = [&](const NodeRing& ring) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (ring[i].side != 0 || ring[(i + 1) % n].side != side)
                continue;
            Chain chain;
            chain.start = ring[i].along * direction;
            chain.points.push_back(ring[i].point);
            std::size_t j = (i + 1) % n;
            for (std::size_t steps = 0; ring[j].side != 0 && steps < n; ++steps, j = (j + 1) % n)
                chain.points.push_back(ring[j].point);
            if (ring[j].side != 0)
                return false;
            chain.points.push_back(ring[j].point);
            chain.end = ring[j].along * direction;
            chains.push_back(std::move(chain));
        }
        return true;
    };
    if (!HasSide(outer, 0))
        return false; // the outline lies wholly on one side: nothing to cut
    if (!addChains(outer))
        return false;
    for (const NodeRing& hole : holes) {
        if (HasSide(hole, 0)) {
            if (!addChains(hole))
                return false;
        } else if (HasSide(hole, side)) {
            wholeHoles.push_back(&hole);
        }
    }

    // Along the line, each chain's end is followed by the start of the chain that continues the
    // piece's outline: the nearest start at or beyond it.
    const std::size_t count = chains.size();
    std::vector<std::size_t> next(count, count);
    for (std::size_t c = 0; c < count; ++c) {
        double best = INFINITY;
        for (std::size_t k = 0; k < count; ++k) {
            const double gap = chains[k].start - chains[c].end;
            if (gap >= -1e-9 && gap < best) {
                best = gap;
                next[c] = k;
            }
        }
        if (next[c] == count)
            return false;
    }
    std::vector<char> used(count, 0);
    const std::size_t first = pieces.size();
    for (std::size_t c0 = 0; c0 < count; ++c0) {
        if (used[c0])
            continue;
        Ref<Polygon2D> piece = Polygon2D::New();
        std::size_t c = c0;
        do {
            if (used[c])
                return false;
            used[c] = 1;
            for (const Ref<Vector2D>& p : chains[c].points)
                Append(piece->pointsList, p);
            c = next[c];
        } while (c != c0);
        PointList& ring = piece->pointsList;
        while (ring.size() > 1 && Polygon2D::IsDuplicate(*ring.front(), *ring.back()))
            ring.pop_back();
        if (ring.size() >= 3)
            pieces.push_back(std::move(piece));
    }
    for (const NodeRing* hole : wholeHoles) {
        // Its point farthest from the line, which no piece's outline passes through.
        const Node* inside = &hole->front();
        for (const Node& node : *hole)
            if (node.offset > inside->offset)
                inside = &node;
        for (std::size_t k = first; k < pieces.size(); ++k) {
            if (Math2D::PointInPoly(*inside->point, pieces[k]->pointsList)) {
                PointList ring;
                for (const Node& node : *hole)
                    ring.push_back(node.point);
                pieces[k]->AddHole(Polygon2D::New(std::move(ring)));
                break;
            }
        }
    }
    return true;
}

} // namespace

// A piece's points that are not the polygon's own (measured after the cut, which may snap them)
// are // crossings, each within the duplicate distance of where the exact cut puts it (the grid snap,
// the duplicate rule), and moving a point by d moves its ring's area by at most d times half its
// two edges. Most cuts add up exactly, which needs no more than the sums.
bool PiecesAddUp(const Polygon2D& polygon, const PolygonList& pieces)
{
    return PiecesAddUp(polygon, pieces, polygon.GetArea());
}

bool PiecesAddUp(const Polygon2D& polygon, const PolygonList& pieces, double area)
{
    double sum = 0.0;
    for (const Ref<Polygon2D>& piece : pieces)
        sum += piece->GetArea();
    const double gap = std::fabs(sum - area);
    if (gap <= 1e-9 * (1.0 + area))
        return true;
    std::vector<const Vector2D*> own;
    const auto collect = [&](const Polygon2D& p) {
        for (const Ref<Vector2D>& v : p.pointsList)
            own.push_back(v.Get());
    };
    collect(polygon);
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        collect(*hole);
    std::sort(own.begin(), own.end());
    const double reach = 0.5 * static_cast<double>(tolerance::duplicate);
    double slack = 1e-9 * (1.0 + area);
    const auto ringSlack = [&](const PointList& ring) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i)
            if (!std::binary_search(own.begin(), own.end(), ring[i].Get()))
                slack += reach * (Vector2D::Distance(*ring[(i + n - 1) % n], *ring[i]) +
                                  Vector2D::Distance(*ring[i], *ring[(i + 1) % n]));
    };
    for (const Ref<Polygon2D>& piece : pieces) {
        ringSlack(piece->pointsList);
        for (const Ref<Polygon2D>& hole : piece->holesList)
            ringSlack(hole->pointsList);
    }
    return gap <= slack;
}

PolygonList SplitAlongLine(const Polygon2D& polygon, const Pair2D& line)
{
    const double dx = line.B->x - line.A->x;
    const double dy = line.B->y - line.A->y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length) || polygon.pointsList.size() < 3)
        return {};
    const Line l{line.A->x, line.A->y, dx / length, dy / length};
    double magnitude = 1.0 + std::fabs(l.ox) + std::fabs(l.oy);
    for (const Ref<Vector2D>& p : polygon.pointsList)
        magnitude = std::max(magnitude, std::fabs(p->x) + std::fabs(p->y));
    const double reach = tolerance::onLineRelative * magnitude;

    const NodeRing outer = Label(polygon.pointsList, true, l, reach);
    std::vector<NodeRing> holes;
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        holes.push_back(Label(hole->pointsList, false, l, reach));

    PolygonList pieces;
    if (!PiecesOnSide(outer, holes, 1, pieces) || !PiecesOnSide(outer, holes, -1, pieces) || pieces.size() < 2)
        return {};
    for (const Ref<Polygon2D>& piece : pieces)
        piece->Normalize();
    if (!PiecesAddUp(polygon, pieces))
        return {};
    return pieces;
}

} // namespace crease
