/*
 * Pins down triangulation, the ring tests and mesh generation. Small worked shapes are compared
 * index by index, so a change in the order of clipping shows at once. Generated rings are judged
 * by triangle count and covered area together, which catches gaps and overlaps without a listed
 * result. The mesh tests then check that vertices, triangles and texture coordinates stay matched
 * when a transform is involved.
 */
#include "geometry/MeshCreator.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace crease {
namespace {

Ref<Polygon2D> Ring(std::initializer_list<std::pair<double, double>> points)
{
    PointList list;
    for (auto [x, y] : points)
        list.push_back(Vector2D::New(x, y));
    return Polygon2D::New(std::move(list));
}

// Sums the triangles' areas without sign, so overlapping or flipped triangles add up instead of
// cancelling out. For (0, 0), (0, 1), (1, 0) the cross product is 0 * 0 - 1 * 1 = -1, which gives
// 0.5.
double CoveredArea(const MeshData& mesh)
{
    double area = 0.0;
    // Written as i + 2 < size because size() - 2 would wrap round for an empty list.
    for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const glm::vec3 a = mesh.vertices[mesh.triangles[i]];
        const glm::vec3 b = mesh.vertices[mesh.triangles[i + 1]];
        const glm::vec3 c = mesh.vertices[mesh.triangles[i + 2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return area;
}

// Fills in positions and triangles only; without texture coordinates the result is not meant for
// CheckMesh.
MeshData WithVertices(const std::vector<glm::vec2>& ring)
{
    MeshData mesh;
    for (glm::vec2 p : ring)
        mesh.vertices.emplace_back(p, 0.0f);
    MeshCreator::SetTrianglesWithPoints(mesh);
    return mesh;
}

// Triples before the last read previous, ear, next: in the square {3, 0, 1} clips vertex 0, and
// the three points left, 1, 2 and 3, form the last triangle. A ring of n points thus gives n - 2
// triangles.
TEST(Triangulation, EarOrderOfWorkedShapes)
{
    struct Case { const char* what; std::vector<glm::vec2> ring; std::vector<int> triangles; double area; };
    const Case cases[] = {
        {"triangle, no ear search", {{0, 0}, {0, 1}, {1, 0}}, {0, 1, 2}, 0.5},
        {"unit square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {3, 0, 1, 1, 2, 3}, 1.0},
        {"L shape: the head (0, 0) is refused until it turns convex",
         {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 4, 5, 0}, 3.0},
        {"convex hexagon: a fan from the last vertex",
         {{0, 0}, {0, 1}, {1, 2}, {2, 1}, {2, 0}, {1, -1}},
         {5, 0, 1, 5, 1, 2, 5, 2, 3, 3, 4, 5}, 4.0},
    };
    for (const Case& c : cases) {
        const MeshData mesh = WithVertices(c.ring);
        EXPECT_EQ(mesh.triangles, c.triangles) << c.what;
        EXPECT_NEAR(CoveredArea(mesh), c.area, 1e-6) << c.what;
    }
    // Two points enclose nothing and must give an empty list.
    EXPECT_TRUE(WithVertices({{0, 0}, {1, 1}}).triangles.empty());
}

TEST(Triangulation, ArrowheadTipIsNoEarWhileItsNotchIsInside)
{
    // Tip (0, 2), notch (0, 1): clipping the tip first would cover the notch and paper outside.
    const MeshData mesh = WithVertices({{0, 2}, {1, 0}, {0, 1}, {-1, 0}});
    EXPECT_EQ(mesh.triangles, (std::vector<int>{0, 1, 2, 2, 3, 0}));
    // Two triangles of 0.5 each. The tip's own triangle (-1, 0), (0, 2), (1, 0) would cover 2 by
    // itself.
    EXPECT_NEAR(CoveredArea(mesh), 1.0, 1e-6);
}

TEST(Triangulation, CoversStarShapedRingsExactly)
{
    // Simple rings of up to 12 points always finish within the round limit; the triangles must
    // then cover the ring's area exactly once.
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failing trial number names the same ring on every
    // run. Unsigned overflow wraps by definition, and the upper 24 bits divided by 2^24 give a
    // value from 0 to just under 1.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int trial = 0; trial < 300; ++trial) {
        // Sizes run from 4 to 12.
        const int n = 4 + trial % 9;
        std::vector<glm::vec2> ring;
        for (int i = 0; i < n; ++i) {
            // Each point stays within the first 0.8 of its own sector, so neighbours are at least
            // 0.2 and less than 1.8 steps apart. For n = 4 that is less than 162 degrees, under a
            // half turn, which keeps the centre inside and the ring free of self-crossings. Three
            // points could be up to 216 degrees apart.
            const double a = -2.0 * M_PI * (i + 0.8 * next()) / n;  // clockwise, angles increasing
            const double r = 0.5 + 2.0 * next();
            ring.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
        }
        // The shoelace sum, negative for these clockwise rings, hence the fabs in the comparison
        // below.
        double area = 0.0;
        for (int i = 0; i < n; ++i) {
            const glm::vec2 p = ring[i];
            const glm::vec2 q = ring[(i + 1) % n];
            area += 0.5 * (static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y);
        }
        const MeshData mesh = WithVertices(ring);
        // Count and area are both needed: a missing triangle could be hidden by an overlap of
        // equal size if the area were checked alone.
        ASSERT_EQ(mesh.triangles.size(), static_cast<std::size_t>(n - 2) * 3) << "trial " << trial;
        ASSERT_NEAR(CoveredArea(mesh), std::fabs(area), 1e-4) << "trial " << trial;
    }
}

TEST(Triangulation, StopsAfter101Rounds)
{
    auto circle = [](int n) {
        std::vector<glm::vec2> ring;
        for (int i = 0; i < n; ++i) {
            const double a = -2.0 * M_PI * i / n;  // clockwise
            ring.emplace_back(static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a)));
        }
        return ring;
    };
    // 104 points need exactly 101 ears before the last three; 105 run out with four left,
    // 101 to 104, of which the middle two are in no triangle.
    const MeshData finished = WithVertices(circle(104));
    // 101 ears plus the closing triangle. The 105-point ring would need 103 triangles but gets no
    // closing one, as four points remain.
    EXPECT_EQ(finished.triangles.size(), 102u * 3);
    const MeshData unfinished = WithVertices(circle(105));
    ASSERT_EQ(unfinished.triangles.size(), 101u * 3);
    // On a convex ring the ears fan out from the last vertex, 104: the first is {104, 0, 1} and
    // the 101st is {104, 100, 101}. Vertices 102 and 103 are never reached.
    for (int v : {100, 101, 102, 103, 104})
        EXPECT_EQ(std::count(unfinished.triangles.begin(), unfinished.triangles.end(), v) > 0, v != 102 && v != 103)
            << "vertex " << v;
}

// Away from the corners, the left and top edges count as inside and the right and bottom ones do
// not. Math2D::PointInPoly treats left and right the other way round, so the two tests cannot be
// swapped for each other.
TEST(RingTests, IsInPolygonBoundaryRules)
{
    const std::vector<glm::vec2> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    struct Case { float x, y; bool inside; };
    const Case cases[] = {
        {0.5f, 0.5f, true},  {2, 0.5f, false},
        {1, 1, true},        // equal to a ring point
        {0.5f, 1, true},     // on the top edge, which runs towards +x
        {0.5f, 0, false},    // on the bottom edge, which runs towards -x
        {0, 0.5f, true},     // on the left edge: the crossing test counts it
        {1, 0.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolygonExtension::IsInPolygon(glm::vec2(c.x, c.y), square), c.inside) << c.x << "," << c.y;
}

// Segments include their end points. Collinear pairs have rows of their own because only their
// extent decides: 0..2 and 1..3 share 1..2, while 0..1 and 2..3 share nothing.
TEST(RingTests, CheckIntersectIncludesTouching)
{
    struct Case { const char* what; glm::vec2 p1, q1, p2, q2; bool hit; };
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
        {"touching at an end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
        {"end on the other's middle", {0, 0}, {2, 0}, {1, 0}, {1, 5}, true},
        {"collinear, overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"collinear, apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolygonExtension::CheckIntersect(c.p1, c.q1, c.p2, c.q2), c.hit) << c.what;
}

TEST(GenerateMesh, LocalVerticesAndWorldTextureCoordinates)
{
    Ref<Polygon2D> square = Ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const MeshData atOrigin = MeshCreator::GenerateMesh(*square, glm::mat4(1.0f));
    EXPECT_EQ(atOrigin.vertices, (std::vector<glm::vec3>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}));
    EXPECT_EQ(atOrigin.triangles, (std::vector<int>{3, 0, 1, 1, 2, 3}));
    // Texture coordinates are the world position divided by 4, so one unit is 0.25; further down,
    // (4, 2) becomes (1, 0.5).
    EXPECT_EQ(atOrigin.uv, (std::vector<glm::vec2>{{0, 0}, {0, 0.25f}, {0.25f, 0.25f}, {0.25f, 0}}));
    EXPECT_EQ(CheckMesh(atOrigin), "");

    // The piece's transform moves the vertices into its local space; the texture still follows
    // the world positions.
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(4, 2, 0));
    const MeshData shifted = MeshCreator::GenerateMesh(*Ring({{4, 2}, {4, 3}, {5, 3}, {5, 2}}), moved);
    EXPECT_EQ(shifted.vertices, atOrigin.vertices);
    EXPECT_EQ(shifted.uv, (std::vector<glm::vec2>{{1, 0.5f}, {1, 0.75f}, {1.25f, 0.75f}, {1.25f, 0.5f}}));

    // These coordinates replace the ones derived from world positions and are used unchanged, one
    // for each ring point in ring order.
    const std::vector<glm::vec2> picture{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const MeshData textured = MeshCreator::GenerateTextureMesh(*Ring({{4, 2}, {4, 3}, {5, 3}, {5, 2}}), moved, picture);
    EXPECT_EQ(textured.uv, picture);
    EXPECT_EQ(textured.vertices, atOrigin.vertices);
}

TEST(GenerateMesh, EveryPointKeepsItsVertexWhenLocalPointsCrowd)
{
    // Scaled down 1000 times, world points (1000, 1000) and (1006, 1003) land 0.006 apart
    // locally: a local copy built through AddPoint would drop one and leave more texture
    // coordinates than vertices.
    const glm::mat4 huge = glm::scale(glm::mat4(1.0f), glm::vec3(1000, 1000, 1));
    Ref<Polygon2D> world = Ring({{0, 0}, {0, 1000}, {1000, 1000}, {1006, 1003}, {1000, 0}});
    // The ordinary conversion does lose a point, which proves that the input really provokes the
    // crowding.
    EXPECT_EQ(world->ToLocalSpace(huge)->pointsList.size(), 4u);
    const MeshData mesh = MeshCreator::GenerateMesh(*world, huge);
    EXPECT_EQ(mesh.vertices.size(), 5u);
    EXPECT_EQ(CheckMesh(mesh), "");
    // Snapping moves a coordinate only when it is within about 0.005 of a multiple of 0.5: 1.006
    // is too far away and stays, while 1.003 becomes exactly 1.
    EXPECT_FLOAT_EQ(mesh.vertices[3].x, 1.006f);
    EXPECT_EQ(mesh.vertices[3].y, 1.0f);
    EXPECT_EQ(mesh.vertices[2], glm::vec3(1, 1, 0)) << "local coordinates are snapped like AddPoint";
}

TEST(GenerateMesh, CheckMeshNamesTheFault)
{
    MeshData mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.uv = {{0, 0}, {1, 0}};
    mesh.triangles = {0, 1, 2};
    EXPECT_EQ(CheckMesh(mesh), "2 texture coordinates for 3 vertices");
    // The texture coordinates are still one short, so this also fixes the order of the checks:
    // triangle indices are reported before a mismatch in texture coordinates.
    mesh.triangles = {0, 1, 3};
    EXPECT_EQ(CheckMesh(mesh), "triangle index 2 is 3, the mesh has 3 vertices");
    mesh.triangles = {0, 1};
    EXPECT_EQ(CheckMesh(mesh), "2 triangle indices is not a multiple of 3");
}

} // namespace
} // namespace crease
