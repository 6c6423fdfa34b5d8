/*
 * Checks the layer that shows pictures on the paper: how it sets up authored pieces for play, how
 * a cut carries texture coordinates, material and turn over to the new pieces, and how a
 * coordinate is found for an arbitrary point. The tests build their picture layer through one
 * fixture helper, then drive it with GenerateInPlaying, Slice or GetMeshUV. Slice replaces the
 * entries of pieceCache, so whatever a test needs from the uncut piece is read before the cut.
 */
#include "PaperFixture.h"

namespace crease::test {
namespace {

// Vertical line x = 1 from y = -1 to y = 3, long enough to run past both edges of the square from
// (0, 0) to (2, 2) and halve it.
const Pair2D UP_THROUGH_X1 = Line(1, -1, 1, 3);

class TexturePieceCreatorTest : public PaperTest {
protected:
    // The picture layer as a level brings it: authored pieces with their coordinates.
    TexturePieceCreator* PictureLayer(const std::vector<Ref<Polygon2D>>& outlines, const std::vector<std::vector<glm::vec2>>& uvs,
                                      const std::vector<glm::vec3>& positions)
    {
        // The three lists are filled in step, so index i means the same piece in each. uvs and
        // positions are read at every index of outlines and must be at least as long.
        TexturePieceCreator* layer = MakeLayer<TexturePieceCreator>("Picture");
        for (std::size_t i = 0; i < outlines.size(); ++i) {
            layer->pieceCache.push_back(layer->CreatePiece(*outlines[i], positions[i], glm::quat(1, 0, 0, 0),
                                                           "Sheet" + std::to_string(i), {}, {}, {}));
            layer->polygonCache.push_back(outlines[i]);
            layer->listUVMesh.emplace_back(uvs[i]);
        }
        return layer;
    }
    // One coordinate per corner in the order of the square's points: bottom left, top left, top
    // right, bottom right.
    static std::vector<glm::vec2> SquareUV() { return {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; }
};

TEST_F(TexturePieceCreatorTest, GenerateInPlayingGivesEachPieceItsPictureBehindTheSheet)
{
    // The authored depths differ (0 and -0.2) so that the common 0.005 expected below can only
    // come from GenerateInPlaying.
    TexturePieceCreator* layer = PictureLayer({Square(1, 2, 1), Square(3, 4, 1)}, {SquareUV(), SquareUV()},
                                              {{1, 2, 0}, {3, 4, -0.2f}});
    layer->material = std::make_shared<Material>("paper");
    ASSERT_EQ(layer->CheckAuthoredUV(), "");
    // Two separate objects of equal size: the comparison below is by pointer, so swapped pictures
    // would fail.
    const std::vector<std::shared_ptr<Texture2D>> textures = {std::make_shared<Texture2D>(1, 1),
                                                               std::make_shared<Texture2D>(1, 1)};
    layer->GenerateInPlaying(textures);

    const std::vector<glm::vec3> expected = {{1, 2, 0.005f}, {3, 4, 0.005f}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const BasePiece& piece = *layer->pieceCache[i];
        EXPECT_EQ(piece.transform()->position(), expected[i]);
        const auto& material = piece.meshRenderer->material;
        EXPECT_EQ(material->GetInt("_UsingTexture"), 1);
        EXPECT_EQ(material->mainTexture(), textures[i]);
        EXPECT_EQ(piece.mesh->mesh->uv(), SquareUV());
        EXPECT_EQ(piece.mesh->mesh->name, "MeshSheet" + std::to_string(i));
        // The mesh still covers the cached outline after the move in depth.
        EXPECT_EQ(Coords(*layer->pieceCache[i]->polygon()), Coords(*layer->polygonCache[i]));
    }
    // Tinting one piece must not reach the other, which holds only if each has its own material.
    layer->pieceCache[0]->meshRenderer->material->SetColor({1, 0, 0, 1});
    EXPECT_NE(layer->pieceCache[1]->meshRenderer->material->color(), glm::vec4(1, 0, 0, 1));
    EXPECT_LAYER_SOUND(*layer);
}

TEST_F(TexturePieceCreatorTest, CutPiecesInterpolateTheirParentsCoordinatesAndShareItsMaterial)
{
    TexturePieceCreator* layer = PictureLayer({Square(0, 0, 2)}, {SquareUV()}, {{0, 0, 0}});
    layer->GenerateInPlaying({std::make_shared<Texture2D>(1, 1)});
    // Taken before the cut, since pieceCache holds the new pieces afterwards.
    const auto material = layer->pieceCache[0]->meshRenderer->material;

    layer->Slice(UP_THROUGH_X1, 0, false, true);
    ASSERT_EQ(layer->pieceCache.size(), 2u);
    EXPECT_LAYER_SOUND(*layer);
    EXPECT_NEAR(LayerArea(*layer), 4.0, 1e-9);
    // One authored entry now stands beside two pieces, so after a cut listUVMesh can no longer be
    // indexed by piece.
    EXPECT_EQ(layer->listUVMesh.size(), 1u) << "the authored coordinates are not touched";
    // Texture coordinate of each world point of the sheet: (x / 2, y / 2).
    for (const Handle<BasePiece>& piece : layer->pieceCache) {
        SCOPED_TRACE(piece->gameObject()->name);
        EXPECT_EQ(piece->meshRenderer->material, material);
        const Mesh& mesh = *piece->mesh->mesh;
        ASSERT_EQ(mesh.uv().size(), mesh.vertices().size());
        // Keeps the polygon alive while outline refers into it.
        const Ref<Polygon2D> world = piece->polygon();
        const PointList& outline = world->pointsList;
        ASSERT_EQ(outline.size(), mesh.uv().size());
        for (std::size_t j = 0; j < outline.size(); ++j) {
            // Mesh vertex j belongs to outline point j. The cut's upper end (1, 2), for example,
            // must get (0.5, 1).
            EXPECT_FLOAT_EQ(mesh.uv()[j].x, static_cast<float>(outline[j]->x / 2));
            EXPECT_FLOAT_EQ(mesh.uv()[j].y, static_cast<float>(outline[j]->y / 2));
        }
    }
}

TEST_F(TexturePieceCreatorTest, PicturePiecesOffTheFoldingSideKeepTheirParentsTurn)
{
    TexturePieceCreator* picture = PictureLayer({Square(0, 0, 2)}, {SquareUV()}, {{0, 0, 0}});
    picture->pieceCache[0]->transform()->SetEulerAngles({0, 0, 30});
    BasePieceCreator* back = SheetLayer<BasePieceCreator>("Back", Square(0, 0, 2));
    back->pieceCache[0]->transform()->SetEulerAngles({0, 0, 30});
    picture->Slice(UP_THROUGH_X1, 0, false, true);
    back->Slice(UP_THROUGH_X1, 0, false, true);

    // Pieces are paired by index, so both layers must list the halves in the same order; the side
    // is read from the picture alone.
    for (std::size_t k = 0; k < 2; ++k) {
        const bool onLeft = picture->pieceCache[k]->IsLeftSide(0);
        EXPECT_NEAR(picture->pieceCache[k]->transform()->eulerAngles().z, onLeft ? 90.0f : 30.0f, 1e-3f);
        EXPECT_NEAR(back->pieceCache[k]->transform()->eulerAngles().z, onLeft ? 90.0f : 0.0f, 1e-3f);
        // Off the left side the turns differ (30 against 0), yet the outlines must still coincide.
        ExpectSameOutline(*picture->pieceCache[k]->polygon(), *back->pieceCache[k]->polygon());
    }
}

TEST_F(TexturePieceCreatorTest, EveryPointGetsACoordinateEvenOffTheParentsEdges)
{
    TexturePieceCreator* layer = PictureLayer({Square(0, 0, 2)}, {SquareUV()}, {{0, 0, 0}});
    layer->GenerateInPlaying({std::make_shared<Texture2D>(1, 1)});
    struct Case {
        double x, y;
        glm::vec2 uv;
    };
    // Within the sheet's edges the coordinate is half the position: (2, 0.5) lies a quarter of the
    // way up the right edge, giving (1, 0.25).
    const std::vector<Case> cases = {
        {0, 2, {0, 1}},      // a vertex keeps its own
        {1, 2, {0.5f, 1}},   // on an edge: interpolated
        {2, 0.5, {1, 0.25f}},
        {1, 0.3, {0.5f, 0}}, // on no edge: its foot on the nearest edge, (1, 0)
        {2.5, 3, {1, 1}},    // outside, nearest the corner (2, 2)
    };
    // Serves only as a list of points; they need not form a proper outline.
    Ref<Polygon2D> points = Polygon2D::New();
    for (const Case& c : cases)
        points->pointsList.push_back(Vector2D::New(c.x, c.y));
    const std::vector<glm::vec2> uv = layer->GetMeshUV(*layer->pieceCache[0], *points);
    ASSERT_EQ(uv.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(uv[i].x, cases[i].uv.x, 1e-6f);
        EXPECT_NEAR(uv[i].y, cases[i].uv.y, 1e-6f);
    }
}

} // namespace
} // namespace crease::test
