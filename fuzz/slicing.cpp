// Cuts polygons made from the input bytes (with and without holes, on the half-unit grid or not,
// tiny and degenerate ones) with segments through the linear slicer and polylines through the
// polyline and mixed slicers, and triangulates every piece. Aborts when a piece has fewer than
// three points, fails the ring checks or gives a broken mesh, when the mixed slicer moves the
// caller's points, or when the pieces of a well-formed hole-free polygon do not add up to its area
// (tolerance: docs/slicing.md, "Fuzzing").
#include "core/Log.h"
#include "geometry/GeometryChecks.h"
#include "geometry/Math2D.h"
#include "geometry/MeshCreator.h"
#include "geometry/Polygon2D.h"
#include "slicing/ComplexSlicer.h"
#include "slicing/LinearSlicer.h"
#include "slicing/MixSlicer.h"

#include <glm/mat4x4.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace crease;

using Coords = std::vector<std::pair<double, double>>;

// The cut being made, printed with every failure so that a report can be reproduced by hand.
std::string operation;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data(data), size(size) {}
    // Zero once the input is used up, so every input is a whole case.
    uint8_t Next() { return at < size ? data[at++] : 0; }
    bool Empty() const { return at >= size; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

struct Shape {
    double scale = 1.0;
    bool grid = false;
    double cx = 0.0, cy = 0.0;
};

double Coordinate(const Shape& s, uint8_t b, double centre)
{
    const double v = centre + (b - 128) / 128.0 * 8.0 * s.scale;
    return s.grid ? std::round(v * 2.0) * 0.5 : v;
}

// A star-shaped ring round the centre: vertices at increasing angles, so it is simple unless the
// grid folds two together.
Coords StarRing(Bytes& in, const Shape& s, double cx, double cy, double minRadius, double maxRadius)
{
    const int n = 3 + in.Next() % 10;
    Coords ring;
    const double step = 2.0 * M_PI / n;
    for (int i = 0; i < n; ++i) {
        const double angle = -(i * step + in.Next() / 256.0 * step * 0.9);
        const double radius = (minRadius + in.Next() / 255.0 * (maxRadius - minRadius)) * s.scale;
        double x = cx + radius * std::cos(angle);
        double y = cy + radius * std::sin(angle);
        if (s.grid) {
            x = std::round(x * 2.0) * 0.5;
            y = std::round(y * 2.0) * 0.5;
        }
        ring.emplace_back(x, y);
    }
    return ring;
}

Coords RawRing(Bytes& in, const Shape& s)
{
    const int n = 3 + in.Next() % 10;
    Coords ring;
    for (int i = 0; i < n; ++i) {
        const uint8_t bx = in.Next();
        const uint8_t by = in.Next();
        ring.emplace_back(Coordinate(s, bx, s.cx), Coordinate(s, by, s.cy));
    }
    return ring;
}

Ref<Polygon2D> Build(const Coords& outer, const std::vector<Coords>& holes)
{
    auto ring = [](const Coords& coords) {
        PointList points;
        for (auto [x, y] : coords)
            points.push_back(Vector2D::New(x, y));
        return Polygon2D::New(std::move(points));
    };
    Ref<Polygon2D> polygon = ring(outer);
    for (const Coords& hole : holes)
        polygon->AddHole(ring(hole));
    return polygon;
}

double Perimeter(const PointList& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i)
        sum += Vector2D::Distance(*ring[i], *ring[(i + 1) % ring.size()]);
    return sum;
}

double SegmentDistance(const Vector2D& p, const Vector2D& a, const Vector2D& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The area property holds on simple rings where the snapping rules cannot join distant parts of
// the outline: no two edges that do not share a vertex meet, every vertex lies at least 0.05 from
// every edge it is not an end of, and no corner is nearly straight.
bool WellFormed(const Polygon2D& polygon)
{
    const PointList& ring = polygon.pointsList;
    const std::size_t n = ring.size();
    if (n < 3 || polygon.GetArea() < 0.01)
        return false;
    Vector2D q;
    for (std::size_t e = 0; e < n; ++e)
        for (std::size_t f = e + 2; f < n; ++f)
            if ((f + 1) % n != e &&
                Math2D::IntersectSegments(*ring[e], *ring[e + 1], *ring[f], *ring[(f + 1) % n], q))
                return false;
    for (std::size_t v = 0; v < n; ++v) {
        for (std::size_t e = 0; e < n; ++e) {
            const std::size_t f = (e + 1) % n;
            if (v == e || v == f)
                continue;
            if (SegmentDistance(*ring[v], *ring[e], *ring[f]) < 0.05)
                return false;
        }
        const Vector2D& prev = *ring[(v + n - 1) % n];
        const Vector2D& next = *ring[(v + 1) % n];
        if ((*ring[v] - prev).Angle(next - *ring[v]) < 2.0f)
            return false;
    }
    return true;
}

[[noreturn]] void Fail(const std::string& what, const Polygon2D& piece)
{
    std::fprintf(stderr, "slicing fuzz: %s\n  %s\n  piece %s\n", what.c_str(), operation.c_str(), piece.ToString().c_str());
    std::abort();
}

void CheckPieces(const char* slicer, const PolygonList& pieces)
{
    for (const Ref<Polygon2D>& piece : pieces) {
        if (piece->pointsList.size() < 3)
            Fail(std::string(slicer) + " returned a piece with fewer than three points", *piece);
        if (std::string problem = CheckPolygon(*piece); !problem.empty())
            Fail(std::string(slicer) + ": " + problem, *piece);
        const MeshData mesh = MeshCreator::GenerateMesh(*piece, glm::mat4(1.0f));
        if (std::string problem = CheckMesh(mesh); !problem.empty())
            Fail(std::string(slicer) + " piece gives a broken mesh: " + problem, *piece);
    }
}

// Each point of a piece lies within 0.01 of where an exact cut would put it (the grid snap moves a
// coordinate by at most 0.005, a refused near-duplicate is within 0.01 of a kept point, a stretch
// end is 0.001 inside the paper), and moving a vertex by d changes its ring's area by at most d
// times half its two edges: so 0.01 times every perimeter involved. The mixed slicer then drops
// corners straighter than 1 degree: at most sin(1°)/8 · (L / cos(0.5°))² for a final edge of
// length L.
void CheckArea(const char* slicer, const Polygon2D& source, const PolygonList& pieces, bool straightened)
{
    double area = 0.0, tolerance = 0.01 * Perimeter(source.pointsList);
    for (const Ref<Polygon2D>& piece : pieces) {
        area += piece->GetArea();
        tolerance += 0.01 * Perimeter(piece->pointsList);
        if (straightened) {
            const PointList& ring = piece->pointsList;
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const double l = Vector2D::Distance(*ring[i], *ring[(i + 1) % ring.size()]) / std::cos(M_PI / 360.0);
                tolerance += std::sin(M_PI / 180.0) / 8.0 * l * l;
            }
        }
    }
    // The slicers snap the source's own vertices in place, so the source is measured afterwards.
    const double expected = source.GetArea();
    if (std::fabs(area - expected) > tolerance) {
        std::fprintf(stderr, "slicing fuzz: %s pieces cover %.9g, the polygon %.9g (tolerance %.9g)\n  %s\n  polygon %s\n",
                     slicer, area, expected, tolerance, operation.c_str(), source.ToString().c_str());
        for (const Ref<Polygon2D>& piece : pieces)
            std::fprintf(stderr, "  piece %s\n", piece->ToString().c_str());
        std::abort();
    }
}

std::string Describe(const Coords& outer, const std::vector<Coords>& holes)
{
    auto text = [](const Coords& coords) {
        std::string t = "[";
        for (auto [x, y] : coords)
            t += Vector2D(x, y).ToString() + " ";
        return t + "]";
    };
    std::string t = text(outer);
    for (const Coords& hole : holes)
        t += " hole " + text(hole);
    return t;
}

PointList ToPoints(const Coords& coords)
{
    PointList points;
    for (auto [x, y] : coords)
        points.push_back(Vector2D::New(x, y));
    return points;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        Log::SetSink([](LogLevel, LogId, std::string_view) {});
        return true;
    }();
    (void)quiet;

    Bytes in(data, size);
    const uint8_t flags = in.Next();
    Shape shape;
    shape.grid = flags & 1;
    shape.scale = (flags & 16) ? 0.01 : 1.0;
    const int holeCount = (flags >> 1) & 3;
    const bool raw = flags & 8;
    const SliceType type = static_cast<SliceType>(((flags >> 5) & 3) % 3);
    shape.cx = (in.Next() - 128) / 32.0;
    shape.cy = (in.Next() - 128) / 32.0;

    const Coords outer = raw ? RawRing(in, shape) : StarRing(in, shape, shape.cx, shape.cy, 2.0, 7.0);
    std::vector<Coords> holes;
    {
        Ref<Polygon2D> probe = Build(outer, {});
        probe->Normalize();
        for (int h = 0; h < std::min(holeCount, 2); ++h) {
            const double hx = shape.cx + (h == 0 ? -1.0 : 1.0) * (in.Next() / 255.0) * 1.5 * shape.scale;
            const double hy = shape.cy + (in.Next() - 128) / 128.0 * 0.5 * shape.scale;
            Coords hole = StarRing(in, shape, hx, hy, 0.2, 0.8);
            Ref<Polygon2D> candidate = Build(hole, {});
            bool fits = Math2D::PolyInPoly(*probe, *candidate);
            for (const Coords& other : holes) {
                Ref<Polygon2D> placed = Build(other, {});
                fits = fits && !Math2D::PolyIntersectPoly(*placed, *candidate) &&
                       !Math2D::PolyInPoly(*placed, *candidate) && !Math2D::PolyInPoly(*candidate, *placed);
            }
            if (fits)
                holes.push_back(std::move(hole));
        }
    }
    const bool areaHolds = holes.empty() && WellFormed(*Build(outer, {}));

    const int operations = 1 + in.Next() % 4;
    for (int op = 0; op < operations && !in.Empty(); ++op) {
        const int kind = in.Next() % 3;
        Ref<Polygon2D> polygon = Build(outer, holes);
        operation = "cutting " + Describe(outer, holes);
        if (kind == 0) {
            const uint8_t b0 = in.Next(), b1 = in.Next(), b2 = in.Next(), b3 = in.Next();
            const Pair2D segment(Vector2D::New(Coordinate(shape, b0, shape.cx), Coordinate(shape, b1, shape.cy)),
                                 Vector2D::New(Coordinate(shape, b2, shape.cx), Coordinate(shape, b3, shape.cy)));
            operation += " along the segment " + segment.ToString();
            const Slice2D result = LinearSlicer::Slice(polygon, segment, true);
            CheckPieces("LinearSlicer", result.polygons);
            if (areaHolds && result.polygons.size() >= 2)
                CheckArea("LinearSlicer", *polygon, result.polygons, false);
            continue;
        }
        const int count = 2 + in.Next() % 5;
        Coords line;
        for (int i = 0; i < count; ++i) {
            const uint8_t bx = in.Next(), by = in.Next();
            line.emplace_back(Coordinate(shape, bx, shape.cx), Coordinate(shape, by, shape.cy));
        }
        const PointList polyline = ToPoints(line);
        operation += " along the polyline " + Describe(line, {});
        if (kind == 1) {
            const Slice2D result = ComplexSlicer::Slice(polygon, polyline, type, true);
            CheckPieces("ComplexSlicer", result.polygons);
            if (areaHolds && type == SliceType::Regular && result.polygons.size() >= 2)
                CheckArea("ComplexSlicer", *polygon, result.polygons, false);
        } else {
            const Slice2D result = MixSlicer::Slice(polygon, polyline);
            CheckPieces("MixSlicer", result.polygons);
            for (std::size_t i = 0; i < line.size(); ++i)
                if (polyline[i]->x != line[i].first || polyline[i]->y != line[i].second)
                    Fail("MixSlicer moved the caller's point " + polyline[i]->ToString(), *polygon);
            if (areaHolds && result.polygons.size() >= 2)
                CheckArea("MixSlicer", *polygon, result.polygons, true);
        }
    }
    return 0;
}
