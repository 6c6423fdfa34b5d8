// Splitting a piece along a fold line: our slicer against two general clipping libraries, on the
// same polygons and the same lines in the same run.
//
// Sections: 1. fixtures (rings and lines)  2. peers (Clipper, Boost.Geometry)  3. ours
//           4. registration
//
// Each peer does what a fold needs: the pieces on both sides of the line, as the intersections of
// the polygon with the two half-planes (each a rectangle far larger than the polygon). Peers get
// their polygon already in their own form; only the half-planes are built per split, as ours
// builds its line.

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "slicing/LinearSlicer.h"
#include "slicing/Slice2D.h"

#include <benchmark/benchmark.h>
// Boost.Geometry's rescaling trips GCC's maybe-uninitialized analysis once inlined at -O3.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// --- 1. fixtures ---------------------------------------------------------------------------

using Point = std::array<double, 2>;
using Ring = std::vector<Point>;

struct Shape {
    Ring outer; // clockwise in a y-up frame, on the half-unit grid
    Ring hole;  // empty, or clockwise and strictly inside the outer ring
    double area = 0.0;
};

struct Line {
    Point a;
    Point b;
};

double ShoelaceArea(const Ring& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point& p = ring[(i + ring.size() - 1) % ring.size()];
        const Point& q = ring[i];
        sum += (q[0] - p[0]) * (q[1] + p[1]);
    }
    return 0.5 * sum; // positive for clockwise rings
}

double HalfGrid(double v) { return std::round(v * 2.0) * 0.5; }

// A strictly convex ring on the half-unit grid: n / 4 primitive edge directions of the first
// quadrant, turned through the four quadrants, so the edges close and no three points line up.
Ring ConvexRing(int n)
{
    std::vector<std::array<int, 2>> dirs;
    for (int a = 1; a <= 12; ++a)
        for (int b = 0; b <= 12; ++b)
            if (std::gcd(a, b) == 1)
                dirs.push_back({a, b});
    std::stable_sort(dirs.begin(), dirs.end(), [](auto& u, auto& v) {
        return u[0] * u[0] + u[1] * u[1] < v[0] * v[0] + v[1] * v[1];
    });
    dirs.resize(static_cast<std::size_t>(n / 4));
    std::sort(dirs.begin(), dirs.end(), [](auto& u, auto& v) { return u[1] * v[0] < v[1] * u[0]; });
    std::vector<std::array<int, 2>> edges;
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        for (auto d : dirs) {
            for (int k = 0; k < quadrant; ++k)
                d = {-d[1], d[0]};
            edges.push_back(d);
        }
    // Counter-clockwise by construction; scale so that every ring is about 12 units wide.
    int width = 0;
    for (auto& e : edges)
        width += std::max(e[0], 0);
    const double step = std::max(1.0, std::round(24.0 / width)) * 0.5;
    Ring ring;
    double x = 0.0, y = 0.0;
    for (auto& e : edges) {
        ring.push_back({x, y});
        x += e[0] * step;
        y += e[1] * step;
    }
    std::reverse(ring.begin(), ring.end());
    double cx = 0.0, cy = 0.0;
    for (auto& p : ring) {
        cx += p[0];
        cy += p[1];
    }
    cx = HalfGrid(cx / n);
    cy = HalfGrid(cy / n);
    for (auto& p : ring)
        p = {p[0] - cx, p[1] - cy};
    return ring;
}

// A comb: a base (y from -2.5 to 1.5, room for the hole) with n / 4 teeth rising to y = 6, teeth
// and gaps equally wide, so a steep line crosses several teeth and makes several pieces. Four
// points make an arrowhead.
Ring ConcaveRing(int n)
{
    if (n == 4)
        return {{-6.0, -6.0}, {0.0, 6.0}, {6.0, -6.0}, {0.0, -1.5}};
    const int teeth = n / 4;
    const double width = std::max(0.5, HalfGrid(12.0 / (2 * teeth - 1)));
    const double left = HalfGrid(-width * (2 * teeth - 1) / 2.0);
    const double bottom = -2.5, base = 1.5, top = 6.0;
    Ring ring{{left, bottom}};
    for (int t = 0; t < teeth; ++t) {
        const double x0 = left + 2 * t * width, x1 = x0 + width;
        ring.push_back({x0, top});
        ring.push_back({x1, top});
        if (t + 1 < teeth) {
            ring.push_back({x1, base});
            ring.push_back({x1 + width, base});
        }
    }
    ring.push_back({left + (2 * teeth - 1) * width, bottom});
    return ring;
}

Ring SquareHole(double half)
{
    return {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
}

Shape MakeShape(bool convex, int n, bool hole)
{
    Shape s;
    s.outer = convex ? ConvexRing(n) : ConcaveRing(n);
    if (hole)
        s.hole = SquareHole(1.0);
    s.area = ShoelaceArea(s.outer) - (hole ? ShoelaceArea(s.hole) : 0.0);
    if (static_cast<int>(s.outer.size()) != n || ShoelaceArea(s.outer) <= 0.0) {
        std::fprintf(stderr, "fixture %s %d is not a clockwise ring of %d points\n", convex ? "convex" : "concave", n, n);
        std::abort();
    }
    return s;
}

// Lines at seeded random angles through points near the middle (always through the hole), long
// enough to cross the whole polygon.
std::vector<Line> MakeLines(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> angle(0.0, M_PI);
    std::uniform_real_distribution<double> offset(-0.37, 0.37);
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        const double t = angle(random);
        const double px = offset(random), py = offset(random);
        const double dx = std::cos(t) * 20.0, dy = std::sin(t) * 20.0;
        lines.push_back({{px - dx, py - dy}, {px + dx, py + dy}});
    }
    return lines;
}

constexpr int LINE_COUNT = 64;
const std::vector<Line>& Lines()
{
    static const std::vector<Line> lines = MakeLines(20261223u, LINE_COUNT);
    return lines;
}

// The two half-planes of a line, as clockwise rectangles reaching far past the polygon.
std::array<Ring, 2> HalfPlanes(const Line& line)
{
    const double dx = line.b[0] - line.a[0], dy = line.b[1] - line.a[1];
    const double length = std::sqrt(dx * dx + dy * dy);
    const double nx = -dy / length * 100.0, ny = dx / length * 100.0;
    const Point& a = line.a;
    const Point& b = line.b;
    return {Ring{a, {a[0] + nx, a[1] + ny}, {b[0] + nx, b[1] + ny}, b},
            Ring{a, b, {b[0] - nx, b[1] - ny}, {a[0] - nx, a[1] - ny}}};
}

// --- 2. peers ------------------------------------------------------------------------------

constexpr double CLIPPER_SCALE = 1 << 20;

ClipperLib::Path ToClipper(const Ring& ring)
{
    ClipperLib::Path path;
    for (auto& p : ring)
        path.push_back({static_cast<ClipperLib::cInt>(std::llround(p[0] * CLIPPER_SCALE)),
                        static_cast<ClipperLib::cInt>(std::llround(p[1] * CLIPPER_SCALE))});
    return path;
}

struct ClipperSplit {
    ClipperLib::Paths subject;
    ClipperLib::Clipper clipper;
    std::array<ClipperLib::Paths, 2> sides;

    explicit ClipperSplit(const Shape& shape)
    {
        subject.push_back(ToClipper(shape.outer));
        if (!shape.hole.empty())
            subject.push_back(ToClipper(shape.hole));
    }
    void Run(const Line& line)
    {
        const auto planes = HalfPlanes(line);
        for (int side = 0; side < 2; ++side) {
            clipper.Clear();
            clipper.AddPaths(subject, ClipperLib::ptSubject, true);
            clipper.AddPath(ToClipper(planes[side]), ClipperLib::ptClip, true);
            clipper.Execute(ClipperLib::ctIntersection, sides[side], ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        }
    }
    double Area() const
    {
        double sum = 0.0;
        for (auto& paths : sides)
            for (auto& path : paths)
                sum += ClipperLib::Area(path);
        return std::fabs(sum) / (CLIPPER_SCALE * CLIPPER_SCALE);
    }
    std::size_t Pieces() const
    {
        std::size_t count = 0;
        for (auto& paths : sides)
            for (auto& path : paths)
                count += ClipperLib::Orientation(path) ? 1 : 0; // outer rings come out positive
        return count;
    }
};

namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint>; // clockwise, closed
using BoostMulti = bg::model::multi_polygon<BoostPolygon>;

BoostPolygon ToBoost(const Ring& outer, const Ring& hole)
{
    BoostPolygon polygon;
    for (auto& p : outer)
        bg::append(polygon.outer(), BoostPoint(p[0], p[1]));
    if (!hole.empty()) {
        polygon.inners().resize(1);
        for (auto& p : hole)
            bg::append(polygon.inners()[0], BoostPoint(p[0], p[1]));
    }
    bg::correct(polygon); // closes the rings, turns the hole the other way
    return polygon;
}

struct BoostSplit {
    BoostPolygon subject;
    std::array<BoostMulti, 2> sides;

    explicit BoostSplit(const Shape& shape) : subject(ToBoost(shape.outer, shape.hole)) {}
    void Run(const Line& line)
    {
        const auto planes = HalfPlanes(line);
        for (int side = 0; side < 2; ++side) {
            BoostPolygon plane;
            for (auto& p : planes[side])
                bg::append(plane.outer(), BoostPoint(p[0], p[1]));
            bg::append(plane.outer(), BoostPoint(planes[side][0][0], planes[side][0][1]));
            sides[side].clear();
            bg::intersection(subject, plane, sides[side]);
        }
    }
    double Area() const { return bg::area(sides[0]) + bg::area(sides[1]); }
    std::size_t Pieces() const { return sides[0].size() + sides[1].size(); }
};

// --- 3. ours -------------------------------------------------------------------------------

crease::Ref<crease::Polygon2D> ToCrease(const Ring& ring)
{
    auto polygon = crease::MakeRef<crease::Polygon2D>();
    for (auto& p : ring)
        polygon->AddPoint(crease::Vector2D::New(p[0], p[1]), -1);
    return polygon;
}

struct CreaseSplit {
    crease::Ref<crease::Polygon2D> subject;
    crease::Slice2D result;

    explicit CreaseSplit(const Shape& shape) : subject(ToCrease(shape.outer))
    {
        if (!shape.hole.empty())
            subject->AddHole(ToCrease(shape.hole));
    }
    void Run(const Line& line)
    {
        // The source is clockwise with every point on the grid, so a split snaps nothing in it;
        // a hole that a cut opens is left reversed and turned back by the next split's
        // normalisation. Every split thus starts from the same polygon without a copy, which the
        // area check in RunSplit confirms for every line.
        result = crease::LinearSlicer::Slice(
            subject, crease::Pair2D(crease::Vector2D::New(line.a[0], line.a[1]), crease::Vector2D::New(line.b[0], line.b[1])),
            true);
    }
    double Area() const
    {
        double sum = 0.0;
        for (auto& piece : result.polygons)
            sum += piece->GetArea();
        return sum;
    }
    std::size_t Pieces() const { return result.polygons.size(); }
};

// --- 4. registration -----------------------------------------------------------------------

template <typename Split>
void RunSplit(benchmark::State& state, Shape shape)
{
    Split split(shape);
    const auto& lines = Lines();
    // Every implementation must give the whole polygon back in pieces; one that dropped a piece
    // or a corner would not be doing the same work. Ours snaps crossings to the half-unit grid and
    // the peers round too, hence the allowance, far below any lost piece of these polygons.
    std::size_t pieces = 0;
    for (const Line& line : lines) {
        split.Run(line);
        pieces += split.Pieces();
        if (std::fabs(split.Area() - shape.area) > 0.05) {
            state.SkipWithError(("pieces' area " + std::to_string(split.Area()) + " != " + std::to_string(shape.area)).c_str());
            return;
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        split.Run(lines[i]);
        benchmark::ClobberMemory();
        i = (i + 1) % lines.size();
    }
    state.counters["points"] = static_cast<double>(shape.outer.size() + shape.hole.size());
    state.counters["pieces"] = static_cast<double>(pieces) / static_cast<double>(lines.size());
}

} // namespace

int main(int argc, char** argv)
{
    for (bool convex : {true, false})
        for (bool hole : {false, true})
            for (int n : {4, 8, 16, 64}) {
                const Shape shape = MakeShape(convex, n, hole);
                const std::string name =
                    std::string(convex ? "convex" : "concave") + "/" + std::to_string(n) + (hole ? "/hole" : "/solid");
                benchmark::RegisterBenchmark(("Split/crease/" + name).c_str(), RunSplit<CreaseSplit>, shape);
                benchmark::RegisterBenchmark(("Split/clipper/" + name).c_str(), RunSplit<ClipperSplit>, shape);
                benchmark::RegisterBenchmark(("Split/boost/" + name).c_str(), RunSplit<BoostSplit>, shape);
            }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
