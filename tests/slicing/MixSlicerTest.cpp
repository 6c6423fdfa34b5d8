/*
 * Runs the mixed slicer on small hole-free polygons and checks both the pieces it returns and the
 * log lines it writes while deciding how to cut. Cases are tables of plain number pairs: these
 * become point objects, go through one slice call, and come back as pairs so that results compare
 * by value. Comparison is exact and ordered, so a piece that starts at another vertex, or a log
 * line that moves, fails. Each case builds its own points and log capture, so none depends on an
 * earlier one.
 */
#include "core/Log.h"
#include "geometry/GeometryChecks.h"
#include "geometry/Polygon2D.h"
#include "slicing/MixSlicer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace crease {
namespace {

using Coords = std::vector<std::pair<double, double>>;

// Every pair becomes a new point object, so nothing a cut does to its points can reach the case
// tables or another case built from the same coordinates.
PointList Points(const Coords& coords)
{
    PointList list;
    for (auto [x, y] : coords)
        list.push_back(Vector2D::New(x, y));
    return list;
}

// Plain pairs compare by value, and the test framework can print them when a comparison fails.
Coords CoordsOf(const PointList& points)
{
    Coords coords;
    for (const Ref<Vector2D>& p : points)
        coords.emplace_back(p->x, p->y);
    return coords;
}

// Reads the outer ring only. A piece's holes would not show in the result, so a case with holes
// would need its own check.
std::vector<Coords> RingsOf(const PolygonList& polygons)
{
    std::vector<Coords> rings;
    for (const Ref<Polygon2D>& polygon : polygons)
        rings.push_back(CoordsOf(polygon->pointsList));
    return rings;
}

// Listed up the left edge first, clockwise with y pointing up. The expected rings and the edge
// order in the trace below depend on this order and starting corner.
const Coords SQUARE_2 = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};

TEST(MixSlicerSlice, SplitsThePolylineIntoStretchesAndCutsAlongThem)
{
    // Rows are filled in member order. The polygon and the polyline have the same type, so
    // swapping those two members would still compile but exchange the inputs.
    struct Case {
        const char* name;
        Coords polygon;
        Coords polyline;
        // Order of the pieces and first vertex of each ring count. The areas give a quick check on
        // a new row: the bend leaves an L of 3 and a square of 1, together the square's 4. A
        // single entry means that nothing was cut.
        std::vector<Coords> pieces;
    };
    const Case cases[] = {
        {"a straight cut goes to the linear slicer", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{-1, 0.5}, {2, 0.5}},
         {{{0, 0}, {0, 0.5}, {1, 0.5}, {1, 0}}, {{0, 0.5}, {0, 1}, {1, 1}, {1, 0.5}}}},
        {"a bend inside goes to the polyline slicer", SQUARE_2, {{-1, 1}, {1, 1}, {1, -1}},
         {{{2, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {2, 2}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}}},
        // Two separate stretches: the linear slicer cuts the square, then its top piece again.
        {"two stretches, three pieces", SQUARE_2, {{-1, 0.5}, {3, 0.5}, {3, 1.5}, {-1, 1.5}},
         {{{0, 0}, {0, 0.5}, {2, 0.5}, {2, 0}}, {{0, 0.5}, {0, 1.5}, {2, 1.5}, {2, 0.5}}, {{0, 1.5}, {0, 2}, {2, 2}, {2, 1.5}}}},
        // Nothing cut: the polygon itself, straightened (the midpoint of its left edge goes).
        {"outside the polygon", {{0, 0}, {0, 0.5}, {0, 1}, {1, 1}, {1, 0}}, {{-1, 3}, {3, 3}},
         {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}},
        {"along one edge", SQUARE_2, {{0, 2}, {2, 2}}, {SQUARE_2}},
        {"ends inside", SQUARE_2, {{-1, 1}, {1, 1}}, {SQUARE_2}},
    };
    for (const Case& c : cases) {
        // Names the row in each failure message; the checks are non-fatal, so the remaining rows
        // still run.
        SCOPED_TRACE(c.name);
        LogCapture log;
        Ref<Polygon2D> polygon = Polygon2D::New(Points(c.polygon));
        // Kept in a variable because it is read again after the cut, to show that the caller's
        // points have not moved.
        const PointList polyline = Points(c.polyline);
        const Slice2D result = MixSlicer::Slice(polygon, polyline);
        EXPECT_EQ(RingsOf(result.polygons), c.pieces);
        for (const Ref<Polygon2D>& piece : result.polygons)
            EXPECT_EQ(CheckPolygon(*piece), "");
        // The mixed slicer reports through the polygon list alone, so the result's other lists
        // stay empty.
        EXPECT_TRUE(result.slice.empty() && result.slices.empty() && result.collisions.empty());
        // The stretches were lengthened on points of their own.
        EXPECT_EQ(CoordsOf(polyline), c.polyline);
        // An uncut polygon comes back as the same object, not as an empty list or a copy. Callers
        // can recognise "no cut" by one piece that equals their input.
        if (c.pieces.size() == 1) {
            EXPECT_EQ(result.polygons[0], polygon);
        }
    }
}

TEST(MixSlicerSlice, TracesItsDecisions)
{
    struct Case {
        const char* name;
        Coords polyline;
        // The whole log in order, matched character for character, spelling and number format
        // included. The long decimals are the single-precision values nearest 0.0001 and 0.001
        // written out as doubles, so computing them in double precision would change the text.
        std::vector<std::string> lines;
    };
    // A stretch is logged twice, before and after its two ends are moved out by 100: (-1, 1) (3,
    // 1) becomes (-101, 1) (103, 1), while an inner bend such as (1, 1) stays put. Rows without a
    // "Slicer 0" line found no stretch to cut.
    const Case cases[] = {
        {"a bend across a corner", {{-1, 1}, {1, 1}, {1, -1}},
         {"Slice polygon Points (0, 0) (0, 2) (2, 2) (2, 0)",
          "<color=cyan>Check point (-1, 1) next (1, 1) </color>",
          "current not in poly, next in",
          "<color=cyan>Check point (1, 1) next (1, -1) </color>",
          "current in poly",
          "next not in poly",
          "Slicer 0: Points (-1, 1) (1, 1) (1, -1)",
          "Slicer 0: Points (-101, 1) (1, 1) (1, -101)",
          "<color=#F39000FF>Slice Without Holes polygon Points (0, 0) (0, 2) (2, 2) (2, 0) With slice Points "
          "(-9.999999747378752E-05, 1) (1, 1) (1, -9.999999747378752E-05)</color>",
          "<color=#F39000FF>SliceWithoutHoles A: (2, 0) B: (0, 0)  intersection: Points (1, 0)</color>",
          "Collision Slice:Points (0.0010000000474974513, 1) (1, 1) (1, 0.0010000000474974513)",
          "Collision Slice:Points (1, 0.0010000000474974513) (1, 1) (0.0010000000474974513, 1)",
          "Add <color=red>A </color> Points -> Points (1, 0) (1, 1) (0, 1)",
          "<color=#F39000FF>SliceWithoutHoles A: (0, 0) B: (0, 2)  intersection: Points (0, 1)</color>",
          "Collision Slice:Points (1, 0) (1, 1) (0, 1)",
          "Collision Slice:Points (0, 1) (1, 1) (1, 0)",
          "Add <color=red>B </color> Points (0, 0) -> Points (0, 0) (0, 1) (1, 1) (1, 0)",
          "<color=#F39000FF>SliceWithoutHoles A: (0, 2) B: (2, 2)  intersection: Points</color>",
          "<color=#F39000FF>SliceWithoutHoles A: (2, 2) B: (2, 0)  intersection: Points</color>"}},
        {"straight across", {{-1, 1}, {3, 1}},
         {"Slice polygon Points (0, 0) (0, 2) (2, 2) (2, 0)",
          "<color=cyan>Check point (-1, 1) next (3, 1) </color>",
          "current not in, next not in || intersections: Points (0, 1) (2, 1)",
          "current not in, next not in || optimized intersections: Points (0, 1) (2, 1)",
          "Slicer 0: Points (-1, 1) (3, 1)",
          "Slicer 0: Points (-101, 1) (103, 1)"}},
        // The top and right edges count as inside. From the top right corner down the right
        // edge: a stretch, which the linear slicer then finds outside the square's bounds.
        {"from a corner down an edge", {{2, 2}, {2, -1}},
         {"Slice polygon Points (0, 0) (0, 2) (2, 2) (2, 0)",
          "<color=cyan>Check point (2, 2) next (2, -1) </color>",
          "current in poly",
          "next not in poly",
          "current is vertex, next not in poly || intersections Points (2, 0) shoud separate",
          "Slicer 0: Points (2, 2) (2, -1)",
          "Slicer 0: Points (2, 102) (2, -101)"}},
        // Along the top edge out past its corner: the crossing there is beside the start, no stretch.
        {"from an edge along it", {{1, 2}, {3, 2}},
         {"Slice polygon Points (0, 0) (0, 2) (2, 2) (2, 0)",
          "<color=cyan>Check point (1, 2) next (3, 2) </color>",
          "current in poly",
          "next not in poly",
          "intersections: Points (2, 2)",
          "checIntersectionInEdge: 2 checkInEdge 1",
          "current in poly, next not in Points (2, 2) and should add False"}},
        {"from outside onto an edge", {{3, 1}, {2, 1}},
         {"Slice polygon Points (0, 0) (0, 2) (2, 2) (2, 0)",
          "<color=cyan>Check point (3, 1) next (2, 1) </color>",
          "intersections: Points",
          "current not in poly, next in intersections Points and should add False"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // The pieces are dropped, as only the log matters here. The square is rebuilt for each row
        // because a cut may snap the polygon it is given.
        MixSlicer::Slice(Polygon2D::New(Points(SQUARE_2)), Points(c.polyline));
        EXPECT_EQ(log.Texts(), c.lines);
        // The comparison above sees only the words; this one also requires each line to carry an
        // identifier.
        EXPECT_EQ(log.Count(LogId::None), 0u) << "every trace line is one of the fixed lines";
        EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
    }
}

} // namespace
} // namespace crease
