/*
 * Checks a single piece of paper on its own: its fold, slice and left-side lists, its mesh and its
 * outline. The tests build a piece through CreatePiece, change its lists or its transform and read
 * the result back. polygon() works the outline out from the mesh and the current transform at each
 * call, so it has to be read again after a move.
 */
#include "PaperFixture.h"

namespace crease::test {
namespace {

class BasePieceTest : public PaperTest {
protected:
    BasePiece* PieceWithMesh(std::vector<glm::vec3> vertices, std::vector<glm::vec2> uv = {})
    {
        GameObject* o = engine.CreateGameObject("Piece");
        auto mesh = std::make_shared<Mesh>();
        // One zero coordinate per vertex fills in for a missing list. The count has to be taken
        // here, since the next call moves vertices away.
        if (uv.empty())
            uv.assign(vertices.size(), glm::vec2(0.0f));
        mesh->SetData(std::move(vertices), {}, std::move(uv));
        BasePiece* piece = o->AddComponent<BasePiece>();
        piece->CreatePiece(mesh, std::make_shared<Material>(), {}, {}, {});
        return piece;
    }
};

TEST_F(BasePieceTest, FoldRecordIsAStackAndMarksMayRepeat)
{
    BasePiece* piece = PieceWithMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(piece->LastFoldline(), -1);
    piece->AddFoldline(3);
    piece->AddFoldline(1);
    EXPECT_EQ(piece->LastFoldline(), 1);
    piece->RemoveLastFoldline();
    EXPECT_EQ(piece->LastFoldline(), 3);
    piece->RemoveLastFoldline();
    EXPECT_EQ(piece->LastFoldline(), -1);
    // Removing from an empty record is allowed and leaves it empty.
    piece->RemoveLastFoldline();
    EXPECT_TRUE(piece->foldLines.empty());

    piece->AddLeftSideOfLine(2);
    piece->AddLeftSideOfLine(2);
    EXPECT_EQ(piece->leftSideOfLines, (std::vector<int>{2, 2}));
    EXPECT_TRUE(piece->IsLeftSide(2));
    EXPECT_FALSE(piece->IsLeftSide(5));
    EXPECT_FALSE(piece->ContainSliceLine(2));
}

TEST_F(BasePieceTest, CreatePieceKeepsCopiesOfTheCallersLists)
{
    std::vector<int> slice{1}, fold{2, 3}, left{4};
    GameObject* o = engine.CreateGameObject("Piece");
    BasePiece* piece = o->AddComponent<BasePiece>();
    auto mesh = std::make_shared<Mesh>();
    auto material = std::make_shared<Material>();
    piece->CreatePiece(mesh, material, slice, fold, left);
    // The caller's lists are grown, emptied and overwritten in turn, so a piece that shared one of
    // them would show it below.
    slice.push_back(9);
    fold.clear();
    left[0] = 7;
    EXPECT_EQ(piece->sliceLines, (std::vector<int>{1}));
    EXPECT_EQ(piece->foldLines, (std::vector<int>{2, 3}));
    EXPECT_EQ(piece->leftSideOfLines, (std::vector<int>{4}));
    EXPECT_TRUE(piece->ContainSliceLine(1));
    ASSERT_TRUE(piece->mesh && piece->meshRenderer);
    EXPECT_EQ(piece->mesh->mesh, mesh);
    EXPECT_EQ(piece->meshRenderer->material, material);
}

TEST_F(BasePieceTest, OutlineIsTheMeshInWorldSpaceAndFlipsWithThePiece)
{
    BasePiece* piece = PieceWithMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    piece->transform()->SetPosition({2, 3, 0});
    Ref<Polygon2D> outline = piece->polygon();
    EXPECT_EQ(Coords(*outline), (std::vector<std::pair<double, double>>{{2, 3}, {2, 4}, {3, 4}, {3, 3}}));
    EXPECT_TRUE(outline->IsClockwise());

    // Half a turn about the horizontal axis through (2, 3).
    piece->transform()->SetEulerAngles({180, 0, 0});
    // Vertex (1, 1, 0) turns to (1, -1, 0) and lands at (3, 2). The points keep their mesh order,
    // so the mirrored ring runs counter-clockwise.
    outline = piece->polygon();
    EXPECT_EQ(Coords(*outline), (std::vector<std::pair<double, double>>{{2, 3}, {2, 2}, {3, 2}, {3, 3}}));
    EXPECT_FALSE(outline->IsClockwise());
    EXPECT_NE(outline.Get(), piece->polygon().Get()) << "every read is a fresh polygon";
}

TEST_F(BasePieceTest, OutlineSnapsToTheHalfGridOnly)
{
    // 0.502 is close enough to 0.5 to snap. 0.7 is not and stays the float value widened to
    // double, which differs from the double 0.7.
    BasePiece* piece = PieceWithMesh({{0.502f, 0.7f, 0}, {0, 2, 0}, {2, 2, 0}});
    const Ref<Polygon2D> outline = piece->polygon();
    ASSERT_EQ(outline->pointsList.size(), 3u);
    EXPECT_EQ(outline->pointsList[0]->x, 0.5);
    EXPECT_EQ(outline->pointsList[0]->y, static_cast<double>(0.7f));
}

TEST_F(BasePieceTest, UVTextListsEveryCoordinateInVertexOrder)
{
    BasePiece* piece = PieceWithMesh({{0, 0, 0}, {0, 1, 0}}, {{0.5f, 1.0f}, {0.25f, 0.0f}});
    EXPECT_EQ(piece->UVtoString(), "UV: (0.5, 1) (0.25, 0)");
}

} // namespace
} // namespace crease::test
