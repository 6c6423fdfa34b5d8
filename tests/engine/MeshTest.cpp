#include "engine/Mesh.h"

#include <gtest/gtest.h>

namespace crease {
namespace {

TEST(MeshTest, NormalsOfAClockwiseRingFaceTheViewer)
{
    Mesh mesh;
    // The unit square, clockwise in a y-up frame, as the mesher fans it.
    ASSERT_TRUE(mesh.SetData({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {3, 0, 1, 1, 2, 3},
                             {{0, 0}, {0, 0.25f}, {0.25f, 0.25f}, {0.25f, 0}}));
    ASSERT_EQ(mesh.normals().size(), 4u);
    for (const glm::vec3& n : mesh.normals()) EXPECT_EQ(n, glm::vec3(0, 0, -1));
    EXPECT_EQ(mesh.uv().size(), 4u);
}

TEST(MeshTest, TrianglesThatReachPastTheVerticesAreRefused)
{
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}));
    const std::uint64_t version = mesh.version();
    EXPECT_FALSE(mesh.SetTriangles({0, 1, 3}));
    EXPECT_FALSE(mesh.SetTriangles({0, 1}));
    EXPECT_FALSE(mesh.SetTriangles({0, -1, 2}));
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh.version(), version);

    // Fewer vertices than the triangles use: the stale triangles go.
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(mesh.triangles().empty());
    EXPECT_GT(mesh.version(), version);
}

} // namespace
} // namespace crease
