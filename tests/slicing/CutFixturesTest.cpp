// Cuts that once lost paper, each kept as the smallest polygon and cut that showed the fault, and
// the paper property over all of them: a cut of a valid polygon gives pieces whose areas add up
// to its area and which do not overlap (PaperCheck.h states the tolerance).
#include "PaperCheck.h"

#include "core/Log.h"
#include "geometry/GeometryChecks.h"
#include "slicing/ComplexSlicer.h"
#include "slicing/LinearSlicer.h"
#include "slicing/MixSlicer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace crease {
namespace {

using testing::MeasurePaper;
using Coords = std::vector<std::pair<double, double>>;

enum class Cutter { Linear, Complex, Mix };

struct Fixture {
    const char* name;
    Coords outer;
    std::vector<Coords> holes;
    Cutter cutter;
    Coords cut;            // two points for the linear slicer, a polyline for the others
    std::size_t pieces;    // how many pieces the cut makes now
};

Ref<Polygon2D> Ring(const Coords& coords)
{
    PointList points;
    for (auto [x, y] : coords)
        points.push_back(Vector2D::New(x, y));
    return Polygon2D::New(std::move(points));
}

const Coords COMB = {{0, 0}, {0, 4}, {1, 4}, {1, 1}, {2, 1}, {2, 4}, {3, 4}, {3, 1}, {4, 1}, {4, 4}, {5, 4}, {5, 0}};

Coords Nudged(const Coords& ring, double dx)
{
    Coords moved;
    for (auto [x, y] : ring)
        moved.emplace_back(x + dx, y);
    return moved;
}

const Fixture FIXTURES[] = {
    // Its edge of no length made every stretch of the line count as lying on the outline.
    {"ring-with-a-repeated-point", {{0, 0}, {0, 4}, {4, 4}, {4, 4}, {4, 0}}, {}, Cutter::Linear, {{-1, 2}, {5, 2}}, 2},
    {"hole-with-a-repeated-point", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{{1, 1}, {1, 3}, {3, 3}, {3, 3}, {3, 1}}},
     Cutter::Linear, {{-1, 2}, {5, 2}}, 2},
    // Chords found on corners as given, cut on the corners snapped to the grid: the chord's end
    // fell short of the snapped edge.
    {"triangle-just-off-the-grid", {{-6, -1.5}, {-3.5, -5.496}, {-11, -7.505}}, {}, Cutter::Linear,
     {{-4.5, 10}, {-4.5, -20}}, 2},
    // The vertex was found on both of its edges, 0.003 apart once one finding was snapped.
    {"line-beside-a-vertex-off-the-grid", {{0, 2}, {2, 2}, {1.003, 0}}, {}, Cutter::Linear,
     {{1.003, 5}, {1.003, -5}}, 2},
    {"comb-nudged-off-the-grid", Nudged(COMB, 0.003), {}, Cutter::Linear, {{-1, 2}, {6, 2}}, 4},
    // The line touches the hole's top corner: both chords stopped there and were refused.
    {"line-through-a-hole-corner", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{{4, 5}, {5, 6}, {6, 5}, {5, 4}}},
     Cutter::Linear, {{-1, 6}, {11, 6}}, 2},
    // The line runs along the hole's top edge, which becomes a notch of the lower piece.
    {"line-along-a-hole-edge", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}},
     Cutter::Linear, {{-1, 6}, {11, 6}}, 2},
    {"slanted-line-through-a-hole-corner-and-an-outline-corner",
     {{2.5, -1}, {0.5, -3}, {-1, -2}, {-4, -0.5}, {-5, 1}, {-2, 4}, {1, 2}, {4, 0.5}},
     {{{0.5, -0.5}, {0, 0}, {0, 0.5}}, {{-0.5, -0.5}, {-1, -0.5}, {-1, 0}, {-0.5, 0}}}, Cutter::Linear,
     {{19.533915384606324, -11.184498914860864}, {-14.793953433559935, 9.3483387458904801}}, 2},
    // A polyline whose stretches through the hole joined the rings the wrong way round: paper
    // lost (37.16 to 36.45, 30.01 to 29.28). The stretch that would lose it is not cut; the one
    // that opens the hole is.
    {"polyline-through-a-hole-lost-paper", {{3.75, -2.75}, {-4.75, 2}, {1.75, 5}, {5.25, 0.75}},
     {{{1, 0}, {0.25, 0.5}, {1.25, 0.75}}}, Cutter::Complex, {{0, 1.5}, {7, -7.25}, {4.5, 2.5}}, 1},
    {"mixed-polyline-through-a-hole-lost-paper", {{-0.3, -4.1}, {-5.7, 1.1}, {-0.6, 2.1}, {0.3, 4.7}, {2.6, 0.4}},
     {{{-0.6, 0.1}, {-0.4, 0.6}, {0.1, 0.9}, {0.7, 0.3}}}, Cutter::Mix, {{-0.4, 6.9}, {-0.4, -2.3}, {1.6, 7.1}}, 2},
    // The stretches cut the hole open and then cut the opened ring (no hole left, but a slit):
    // six overlapping pieces with 40.7 of paper from 36.9 while the straight cuts of rings
    // without holes went unchecked.
    {"mixed-polyline-across-an-opened-hole",
     {{4.646599, -1.255747}, {2.500574, -3.525284}, {-2.718824, -3.860925}, {-1.998262, -0.571691},
      {-1.915022, 0.793227}, {-1.607089, 1.885055}, {1.309761, 2.304766}, {5.908738, 1.290937}},
     {{{-0.340726, -0.494400}, {-0.274597, -0.621799}, {-0.526538, -0.773377}, {-0.801815, -1.056426},
       {-1.073633, -0.948191}, {-0.759771, -0.536084}, {-1.074206, -0.219434}, {-1.018851, -0.032464},
       {-0.752094, 0.014008}, {-0.475063, 0.306824}, {-0.147759, -0.053398}, {-0.180275, -0.328967}}},
     Cutter::Mix,
     {{-0.434821, -4.629626}, {3.978807, -0.921045}, {1.765189, -1.630530}, {-6.263054, 1.169127},
      {-3.893082, 2.311072}, {3.692432, -4.060750}}, 1},
};

TEST(CutFixtures, EveryCutKeepsThePaper)
{
    LogCapture log; // the slicers' info lines are not what this checks
    for (const Fixture& f : FIXTURES) {
        SCOPED_TRACE(f.name);
        Ref<Polygon2D> polygon = Ring(f.outer);
        for (const Coords& hole : f.holes)
            polygon->AddHole(Ring(hole));
        PointList cut;
        for (auto [x, y] : f.cut)
            cut.push_back(Vector2D::New(x, y));
        Slice2D result;
        switch (f.cutter) {
        case Cutter::Linear:
            result = LinearSlicer::Slice(polygon, Pair2D(cut[0], cut[1]), true);
            break;
        case Cutter::Complex:
            result = ComplexSlicer::Slice(polygon, cut, SliceType::Regular, true);
            break;
        case Cutter::Mix:
            result = MixSlicer::Slice(polygon, cut);
            break;
        }
        // The mixed slicer hands back the polygon itself when nothing was cut.
        if (f.cutter == Cutter::Mix && result.polygons.size() == 1 && result.polygons[0] == polygon)
            result.polygons.clear();
        EXPECT_EQ(result.polygons.size(), f.pieces);
        for (const Ref<Polygon2D>& piece : result.polygons)
            EXPECT_EQ(CheckPolygon(*piece), "");
        testing::PaperKept kept = MeasurePaper(*polygon, result.polygons);
        if (f.cutter == Cutter::Mix)
            kept.AllowStraightening(result.polygons);
        if (!result.polygons.empty()) {
            EXPECT_TRUE(kept.Holds()) << "polygon " << kept.polygon << ", pieces " << kept.pieces << ", their union "
                                      << kept.united << ", tolerance " << kept.tolerance;
        }
    }
}

TEST(CutFixtures, ALineThroughAHoleCornerOrAlongItsEdgeGivesThePaperOnEitherSide)
{
    struct Case {
        const char* name;
        Coords hole;
        double upper, lower; // areas above and below y = 6
    };
    const Case cases[] = {
        {"corner", {{4, 5}, {5, 6}, {6, 5}, {5, 4}}, 40, 58},
        {"edge", {{4, 4}, {4, 6}, {6, 6}, {6, 4}}, 40, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Polygon2D> polygon = Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
        polygon->AddHole(Ring(c.hole));
        const Slice2D result = LinearSlicer::Slice(polygon, Pair2D(Vector2D::New(-1, 6), Vector2D::New(11, 6)), true);
        ASSERT_EQ(result.polygons.size(), 2u);
        std::vector<double> areas;
        for (const Ref<Polygon2D>& piece : result.polygons) {
            EXPECT_TRUE(piece->IsClockwise());
            areas.push_back(piece->GetArea());
        }
        std::sort(areas.begin(), areas.end());
        EXPECT_DOUBLE_EQ(areas[0], c.upper);
        EXPECT_DOUBLE_EQ(areas[1], c.lower);
    }
}

} // namespace
} // namespace crease
