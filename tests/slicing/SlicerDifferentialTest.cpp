// The slicers against Clipper and Boost.Geometry on seeded random polygons with and without holes,
// on the half-unit grid and off it: a straight cut's pieces on each side of the line cover what
// the peers find on that side (Clipper the left, Boost the right), and every cut's pieces hold
// the polygon's paper without overlapping. CREASE_DIFFERENTIAL_ROUNDS sets the number of polygons
// per test (a longer run than the default's few seconds).
#include "PaperCheck.h"

#include "core/Log.h"
#include "geometry/Math2D.h"
#include "slicing/ComplexSlicer.h"
#include "slicing/LinearSlicer.h"
#include "slicing/MixSlicer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace crease {
namespace {

namespace bg = boost::geometry;
using Coords = std::vector<std::pair<double, double>>;

int Rounds(int fallback)
{
    const char* text = std::getenv("CREASE_DIFFERENTIAL_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : fallback;
}

Ref<Polygon2D> Ring(const Coords& coords)
{
    PointList points;
    for (auto [x, y] : coords)
        points.push_back(Vector2D::New(x, y));
    return Polygon2D::New(std::move(points));
}

std::string Text(const Coords& coords)
{
    std::string text;
    for (auto [x, y] : coords)
        text += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    return text;
}

std::string Text(const std::vector<Coords>& holes)
{
    std::string text;
    for (const Coords& hole : holes)
        text += "[" + Text(hole) + "] ";
    return text;
}

// Polygons as the fuzzer makes them: a star round the middle, up to two small star holes, every
// second one on the half-unit grid (where the faults of the grid snap live). Only valid ones.
class Polygons {
public:
    explicit Polygons(unsigned seed) : random(seed) {}

    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); }

    bool Next(Coords& outer, std::vector<Coords>& holes, bool& grid)
    {
        grid = random() % 2 == 0;
        outer = Star(0, 0, 2, 7, grid);
        holes.clear();
        Ref<Polygon2D> probe = Ring(outer);
        probe->Normalize();
        const int count = static_cast<int>(random() % 3);
        for (int h = 0; h < count; ++h) {
            Coords hole = Star(Uniform(-1.5, 1.5), Uniform(-0.5, 0.5), 0.2, 0.8, grid);
            Ref<Polygon2D> candidate = Ring(hole);
            bool fits = Math2D::PolyInPoly(*probe, *candidate);
            for (const Coords& other : holes) {
                Ref<Polygon2D> placed = Ring(other);
                fits = fits && !Math2D::PolyIntersectPoly(*placed, *candidate) && !Math2D::PolyInPoly(*placed, *candidate) &&
                       !Math2D::PolyInPoly(*candidate, *placed);
            }
            if (fits)
                holes.push_back(std::move(hole));
        }
        return testing::IsValid(*Build(outer, holes));
    }

    static Ref<Polygon2D> Build(const Coords& outer, const std::vector<Coords>& holes)
    {
        Ref<Polygon2D> polygon = Ring(outer);
        for (const Coords& hole : holes)
            polygon->AddHole(Ring(hole));
        return polygon;
    }

private:
    Coords Star(double cx, double cy, double r0, double r1, bool grid)
    {
        const int n = 3 + static_cast<int>(random() % 10);
        const double step = 2.0 * M_PI / n;
        Coords ring;
        for (int i = 0; i < n; ++i) {
            const double angle = -(i * step + Uniform(0.0, 0.9 * step));
            const double radius = Uniform(r0, r1);
            double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
            if (grid) {
                x = std::round(x * 2.0) / 2.0;
                y = std::round(y * 2.0) / 2.0;
            }
            ring.emplace_back(x, y);
        }
        return ring;
    }

    std::mt19937 random;
};

// The part of polygon on the left of the line a -> b, as a far larger rectangle on that side.
ClipperLib::Path HalfPlane(double ax, double ay, double bx, double by, double scale)
{
    const double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
    const double ux = dx / length * 100.0, uy = dy / length * 100.0;
    const double corners[4][2] = {{ax - ux, ay - uy}, {ax + ux, ay + uy}, {ax + ux - uy, ay + uy + ux}, {ax - ux - uy, ay - uy + ux}};
    ClipperLib::Path path;
    for (const auto& c : corners)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(c[0] * scale)), static_cast<ClipperLib::cInt>(std::llround(c[1] * scale)));
    return path;
}

double ClipperLeftArea(const Polygon2D& polygon, double ax, double ay, double bx, double by)
{
    const double scale = 1048576.0;
    ClipperLib::Clipper clipper;
    auto path = [&](const PointList& ring) {
        ClipperLib::Path p;
        for (const Ref<Vector2D>& v : ring)
            p.emplace_back(static_cast<ClipperLib::cInt>(std::llround(v->x * scale)), static_cast<ClipperLib::cInt>(std::llround(v->y * scale)));
        return p;
    };
    clipper.AddPath(path(polygon.pointsList), ClipperLib::ptSubject, true);
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        clipper.AddPath(path(hole->pointsList), ClipperLib::ptSubject, true);
    clipper.AddPath(HalfPlane(ax, ay, bx, by, scale), ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
    double area = 0.0;
    for (const ClipperLib::Path& p : out)
        area += ClipperLib::Area(p) / (scale * scale);
    return std::fabs(area);
}

double BoostRightArea(const Polygon2D& polygon, double ax, double ay, double bx, double by)
{
    // The left half-plane of b -> a.
    const double dx = ax - bx, dy = ay - by, length = std::hypot(dx, dy);
    const double ux = dx / length * 100.0, uy = dy / length * 100.0;
    testing::BPolygon half;
    for (const auto& c : {std::pair{bx - ux, by - uy}, std::pair{bx + ux, by + uy}, std::pair{bx + ux - uy, by + uy + ux},
                          std::pair{bx - ux - uy, by - uy + ux}})
        bg::append(half.outer(), testing::BPoint(c.first, c.second));
    bg::correct(half);
    testing::BMulti out;
    bg::intersection(testing::ToBoost(polygon), half, out);
    return bg::area(out);
}

// Calls cut(round, outer, holes, grid, polygons) for every valid polygon of rounds drawn from the
// seed; cut returns whether it cut. The count of cuts.
template <typename Cut>
int ForEachPolygon(unsigned seed, int rounds, Cut&& cut)
{
    LogCapture log; // the slicers' info lines are not what these tests check
    Polygons polygons(seed);
    int cuts = 0;
    for (int round = 0; round < rounds; ++round) {
        Coords outer;
        std::vector<Coords> holes;
        bool grid = false;
        if (polygons.Next(outer, holes, grid) && cut(round, outer, holes, grid, polygons))
            ++cuts;
        if (::testing::Test::HasFailure()) // one case reported, not a thousand
            break;
    }
    return cuts;
}

TEST(SlicerDifferential, StraightCutsMatchClipperAndBoostOnEachSide)
{
    const int rounds = Rounds(1500);
    const int cuts = ForEachPolygon(20261226, rounds, [](int round, const Coords& outer, const std::vector<Coords>& holes,
                                                         bool grid, Polygons& polygons) {
        // Through a random point at a random angle, or along a grid line when on the grid.
        double angle = polygons.Uniform(0.0, M_PI), px = polygons.Uniform(-3, 3), py = polygons.Uniform(-3, 3);
        if (grid && round % 2 == 0) {
            if (round % 4 == 0) {
                px = std::round(px * 2.0) / 2.0;
                angle = M_PI / 2;
            } else {
                py = std::round(py * 2.0) / 2.0;
                angle = 0.0;
            }
        }
        const double ax = px - 20 * std::cos(angle), ay = py - 20 * std::sin(angle);
        const double bx = px + 20 * std::cos(angle), by = py + 20 * std::sin(angle);
        Ref<Polygon2D> polygon = Polygons::Build(outer, holes);
        const Slice2D result = LinearSlicer::Slice(polygon, Pair2D(Vector2D::New(ax, ay), Vector2D::New(bx, by)), true);
        // The polygon as the slicer snapped it is what the peers cut.
        const double left = ClipperLeftArea(*polygon, ax, ay, bx, by);
        const double right = BoostRightArea(*polygon, ax, ay, bx, by);
        const testing::PaperKept kept = testing::MeasurePaper(*polygon, result.polygons);
        const std::string what = "polygon " + Text(outer) + " holes " + Text(holes) + " line (" +
                                 std::to_string(ax) + ", " + std::to_string(ay) + ") (" + std::to_string(bx) + ", " +
                                 std::to_string(by) + ")";
        if (result.polygons.empty()) {
            // Uncut only when the peers find (next to) no paper on one side.
            EXPECT_LE(std::min(left, right), kept.tolerance + 0.05 * testing::Length(polygon->pointsList)) << what;
            return false;
        }
        EXPECT_TRUE(kept.Holds()) << what << ": polygon " << kept.polygon << ", pieces " << kept.pieces << ", union "
                                  << kept.united;
        double ours = 0.0;
        const double dx = bx - ax, dy = by - ay;
        for (const Ref<Polygon2D>& piece : result.polygons) {
            // A piece's side is that of its vertex farthest from the line.
            double far = 0.0;
            for (const Ref<Vector2D>& p : piece->pointsList) {
                const double s = dx * (p->y - ay) - dy * (p->x - ax);
                if (std::fabs(s) > std::fabs(far))
                    far = s;
            }
            if (far > 0.0)
                ours += piece->GetArea();
        }
        EXPECT_NEAR(ours, left, kept.tolerance) << what;
        EXPECT_NEAR(kept.pieces - ours, right, kept.tolerance + 1e-9 * kept.polygon) << what;
        return true;
    });
    EXPECT_GT(cuts, rounds / 2);
}

TEST(SlicerDifferential, PolylineCutsHoldThePaperWithoutOverlapping)
{
    const int rounds = Rounds(1500);
    const int cuts = ForEachPolygon(7, rounds, [](int round, const Coords& outer, const std::vector<Coords>& holes, bool,
                                                  Polygons& polygons) {
        Coords line;
        const int count = 2 + round % 5;
        for (int i = 0; i < count; ++i)
            line.emplace_back(polygons.Uniform(-8, 8), polygons.Uniform(-8, 8));
        PointList polyline;
        for (auto [x, y] : line)
            polyline.push_back(Vector2D::New(x, y));
        const bool mixed = round % 2 == 1;
        Ref<Polygon2D> polygon = Polygons::Build(outer, holes);
        Slice2D result = mixed ? MixSlicer::Slice(polygon, polyline) : ComplexSlicer::Slice(polygon, polyline, SliceType::Regular, true);
        if (result.polygons.empty() || (mixed && result.polygons.size() == 1 && result.polygons[0] == polygon))
            return false;
        testing::PaperKept kept = testing::MeasurePaper(*polygon, result.polygons);
        if (mixed)
            kept.AllowStraightening(result.polygons);
        // The polygon's own area, as Boost measures it, is the one the pieces must hold.
        EXPECT_NEAR(kept.polygon, bg::area(testing::ToBoost(*polygon)), 1e-9 * (1.0 + kept.polygon));
        EXPECT_TRUE(kept.Holds()) << (mixed ? "MixSlicer" : "ComplexSlicer")  << " polygon " << Text(outer) << " holes "
                                  << Text(holes) << " polyline " << Text(line) << ": polygon " << kept.polygon
                                  << ", pieces " << kept.pieces << ", union " << kept.united;
        return true;
    });
    EXPECT_GT(cuts, rounds / 4);
}

} // namespace
} // namespace crease
