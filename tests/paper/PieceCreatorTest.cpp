/*
 * Exercises how a layer makes, dresses, rebuilds and discards its pieces. The tests work directly
 * on two parallel caches, where polygonCache[i] is the outline of pieceCache[i], and on the
 * layer's child objects. GenerateMesh and Slice fill both caches, CreatePiece leaves them to its
 * caller, and ResetCreator clears pieces and children together. Materials follow two routes:
 * GenerateMesh writes into the layer's template, while GenerateInPlaying dresses a copy that the
 * cached pieces share.
 */
#include "PaperFixture.h"

namespace crease::test {
namespace {

using PieceCreatorTest = PaperTest;

TEST_F(PieceCreatorTest, GenerateInPlayingDressesOneSharedMaterialWithTheLayersLook)
{
    struct Case {
        const char* name;
        bool withTexture;
    };
    for (const Case& c : {Case{"colour", false}, Case{"texture", true}}) {
        SCOPED_TRACE(c.name);
        BasePieceCreator* layer = SheetLayer<BasePieceCreator>("Back", Square(0, 0, 2));
        // The line x = 1 splits the square from 0 to 2 into halves, which gives two pieces to
        // share one material.
        layer->Slice(Line(1, -1, 1, 3), 0, false, true);
        ASSERT_EQ(layer->pieceCache.size(), 2u);
        // Set after the cut, so the look found on the pieces below must come from
        // GenerateInPlaying and not from Slice.
        layer->material = std::make_shared<Material>("paper");
        layer->color = {0.2f, 0.3f, 0.4f, 1.0f};
        auto picture = std::make_shared<Texture2D>(2, 2);
        layer->texture = c.withTexture ? picture : nullptr;

        layer->GenerateInPlaying();
        const auto shared = layer->pieceCache[0]->meshRenderer->material;
        ASSERT_TRUE(shared);
        EXPECT_NE(shared, layer->material) << "pieces get a copy, the template stays as it was";
        EXPECT_FALSE(layer->material->HasProperty("_UsingTexture"));
        EXPECT_EQ(layer->pieceCache[1]->meshRenderer->material, shared);
        EXPECT_EQ(shared->shaderName, "paper");
        EXPECT_EQ(shared->GetInt("_UsingTexture"), c.withTexture ? 1 : 0);
        if (c.withTexture)
            EXPECT_EQ(shared->mainTexture(), picture);
        else
            EXPECT_EQ(shared->color(), layer->color);
        for (const Handle<BasePiece>& piece : layer->pieceCache)
            EXPECT_EQ(piece->mesh->mesh->name, "Mesh" + piece->gameObject()->name);
        EXPECT_LAYER_SOUND(*layer);
    }
}

TEST_F(PieceCreatorTest, CreatePieceMakesANamedChildWithItsOwnMaterialOutsideTheCaches)
{
    paper->material = std::make_shared<Material>("paper");
    // The offset and the quarter turn make the local frame differ from the layer's, so a mesh
    // built without undoing them would come back shifted or turned.
    BasePiece* piece = paper->CreatePiece(*Square(1, 1, 2), {1, 1, 0}, QuaternionFromEuler({0, 0, 90}), "Sheet", {4},
                                          {}, {});
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->gameObject()->name, "Sheet");
    EXPECT_EQ(piece->mesh->mesh->name, "MeshSheet");
    EXPECT_EQ(piece->transform()->parent(), paper->transform());
    EXPECT_TRUE(paper->pieceCache.empty());
    EXPECT_NE(piece->meshRenderer->material, paper->material);
    EXPECT_EQ(piece->sliceLines, (std::vector<int>{4}));
    // The outline does not depend on the rotation the piece was given.
    EXPECT_EQ(Coords(*piece->polygon()), Coords(*Square(1, 1, 2)));
}

TEST_F(PieceCreatorTest, GetMinZLowersToTheNearestPiece)
{
    struct Case {
        std::vector<float> depths;
        float expected;
    };
    // Starting from 0, depths 0.005 and -0.01 give -0.01; depths 0 and 0.005, or no pieces, give
    // 0.
    for (const Case& c : {Case{{0.005f, -0.01f}, -0.01f}, Case{{0.0f, 0.005f}, 0.0f}, Case{{}, 0.0f}}) {
        BasePieceCreator* layer = MakeLayer<BasePieceCreator>("Layer");
        for (float z : c.depths) {
            layer->pieceCache.push_back(layer->CreatePiece(*Square(0, 0, 1), {0, 0, z}, glm::quat(1, 0, 0, 0), "P", {}, {}, {}));
            // CreatePiece does not touch the caches, so both are filled by hand to keep them the
            // same length.
            layer->polygonCache.push_back(Square(0, 0, 1));
        }
        float minZ = 0.0f;
        layer->GetMinZ(minZ);
        EXPECT_FLOAT_EQ(minZ, c.expected);
    }
}

TEST_F(PieceCreatorTest, RecalculatePiecesMakesTheCachedOutlineClockwiseInPlace)
{
    Ref<Polygon2D> counterClockwise = Ring({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    paper->GenerateMesh(counterClockwise, glm::vec3(0.0f), "Sheet");
    // The name and the shadow flag are changed after the mesh exists: recalculating must keep the
    // first and carry the second to the renderer.
    paper->pieceCache[0]->mesh->mesh->name = "Authored";
    paper->isCastShadow = false;

    paper->RecalculatePieces();
    EXPECT_EQ(paper->polygonCache[0].Get(), counterClockwise.Get());
    EXPECT_TRUE(counterClockwise->IsClockwise());
    // The points are the given ones in exact reverse, so the mesh's first vertex moves from (0, 0)
    // to (0, 2).
    EXPECT_EQ(Coords(*counterClockwise), (std::vector<std::pair<double, double>>{{0, 2}, {2, 2}, {2, 0}, {0, 0}}));
    const BasePiece& piece = *paper->pieceCache[0];
    EXPECT_EQ(piece.mesh->mesh->name, "Authored");
    EXPECT_EQ(piece.mesh->mesh->vertices().front(), glm::vec3(0, 2, 0));
    EXPECT_FALSE(piece.meshRenderer->castShadows);
}

TEST_F(PieceCreatorTest, GenerateMeshAndResetReplaceTheWholeLayer)
{
    paper->GenerateMesh(Square(0, 0, 2), glm::vec3(0.0f), "Sheet");
    // Leaves two children and two cached outlines behind, so the next GenerateMesh has something
    // to replace.
    paper->Slice(Line(1, -1, 1, 3), 0, false, true);
    ASSERT_EQ(paper->transform()->childCount(), 2u);

    Ref<Polygon2D> outline = Square(0, 0, 4);
    paper->GenerateMesh(outline, {0, 0, 0}, "Sheet");
    ASSERT_EQ(paper->pieceCache.size(), 1u);
    EXPECT_EQ(paper->polygonCache[0].Get(), outline.Get());
    EXPECT_EQ(paper->transform()->childCount(), 1u);
    EXPECT_EQ(paper->material->GetInt("_UsingTexture"), 0) << "the template itself is dressed";
    EXPECT_LAYER_SOUND(*paper);

    paper->ResetCreator();
    EXPECT_TRUE(paper->pieceCache.empty());
    EXPECT_EQ(paper->transform()->childCount(), 0u);
    // With empty caches this must create nothing and must not fail, though the layer still has its
    // material.
    paper->GenerateInPlaying();
    EXPECT_EQ(paper->transform()->childCount(), 0u);
    EXPECT_LAYER_SOUND(*paper);
}

TEST_F(PieceCreatorTest, DestroyAllChildrenImmediatelyEmptiesTheParentAtOnce)
{
    GameObject* parent = engine.CreateGameObject("Pivot");
    // Handles turn false once their object is destroyed, which raw pointers could not show without
    // being read after the object is gone.
    std::vector<Handle<GameObject>> children;
    for (int i = 0; i < 3; ++i)
        children.emplace_back(engine.CreateGameObject("Child", parent->transform()));
    engine.CreateGameObject("Grandchild", children[0]->transform());

    GameExtension::DestroyAllChildrenImmediately(parent->transform());
    EXPECT_EQ(parent->transform()->childCount(), 0u);
    for (const Handle<GameObject>& c : children)
        EXPECT_FALSE(c);
    // A parent without children is a valid argument, and the parent itself survives both calls.
    GameExtension::DestroyAllChildrenImmediately(parent->transform());
    EXPECT_FALSE(parent->IsDestroyed());
}

} // namespace
} // namespace crease::test
