#include "engine/Mesh.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/RenderTypes.h"
#include "engine/TypeRegistry.h"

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

// An authored mesh (the flat picture's quad) read inline from a renderer's file.
TEST(MeshTest, ReadsItsAssetFormAndRefusesTrianglesPastItsVertices)
{
    RegisterRenderTypes();
    const TypeInfo* type = TypeRegistry::Find("Mesh");
    ASSERT_NE(type, nullptr);
    const auto quad = nlohmann::json::parse(R"({"type": "Mesh", "vertices": [[0, 0, 0], [0, 1, 0], [1, 1, 0], [1, 0, 0]],
        "uv": [[0, 0], [0, 1], [1, 1], [1, 0]], "triangles": [3, 0, 1, 1, 2, 3]})");
    ReadContext ctx("Levels/Level1.json", nullptr);
    auto mesh = std::static_pointer_cast<Mesh>(type->readAsset(quad, ctx));
    ASSERT_NE(mesh, nullptr) << ctx.error();
    EXPECT_EQ(mesh->triangles().size(), 6u);
    ASSERT_EQ(mesh->normals().size(), 4u);
    EXPECT_EQ(mesh->normals()[2], glm::vec3(0, 0, -1));

    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"type": "Mesh", "vertices": [[0, 0, 0], [0, 1, 0], [1, 1, 0]], "triangles": [0, 1, 3]})",
         "Levels/Level1.json: .triangles: expected whole numbers in threes, each naming one of the 3 vertices"},
        // The error names the field that is wrong, not the one read after it.
        {R"({"type": "Mesh", "vertices": [[0, 0, 0], [0, 1, 0], [1, 1, 0]], "uv": [[0, 0]], "triangles": [0, 1, 2]})",
         "Levels/Level1.json: .uv: the mesh has 3 vertices but 1 texture coordinates"},
    };
    for (const Case& c : cases) {
        ReadContext bad("Levels/Level1.json", nullptr);
        EXPECT_EQ(type->readAsset(nlohmann::json::parse(c.json), bad), nullptr);
        EXPECT_EQ(bad.error(), c.error);
    }
}

} // namespace
} // namespace crease
