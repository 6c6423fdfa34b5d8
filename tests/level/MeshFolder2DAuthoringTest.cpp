// The editing operations a level-making tool calls on a level's sheet and lines.
#include "core/Log.h"
#include "level/LevelTypes.h"
#include "level/MeshFolder2D.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace crease {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Copies the corners out as plain pairs, in order, so that two outlines compare by their
// coordinates and not by the references the polygon holds.
Points Outline(const Polygon2D& polygon)
{
    Points out;
    for (const Ref<Vector2D>& p : polygon.pointsList)
        out.emplace_back(p->x, p->y);
    return out;
}

struct Authoring : ::testing::Test {
    Authoring()
    {
        RegisterLevelTypes();
        folder = engine.CreateGameObject("Level")->AddComponent<MeshFolder2D>();
        // The first entry is spelled out as a tuple so that the list's element type can be
        // deduced; the bare braces after it take that type.
        for (auto [ax, ay, bx, by] : {std::tuple{0.0, 0.0, 1.0, 0.0}, {0.0, 1.0, 1.0, 1.0}, {1.0, 2.0, 4.0, 6.0}}) {
            FoldLines2D line;
            line.line = Pair2D(Vector2D::New(ax, ay), Vector2D::New(bx, by));
            line.conditionWinLineList = {2};
            folder->foldLines.push_back(line);
        }
        folder->AddPoint(0, {0, 0, 0});
        folder->AddPoint(1, {0, 2, 0});
        folder->AddPoint(2, {2, 2, 0});
    }

    Engine engine;
    MeshFolder2D* folder = nullptr;
    LogCapture log;
};

TEST_F(Authoring, OutlinePointsMoveInThePlaneAndEnterAtTheirIndex)
{
    // Inserting at 1 pushes the old points 1 and 2 to 2 and 3, so MovePoint(3) below moves the
    // former (2, 2), and RemovePoint(1) takes out the inserted point again. The z values 5 and 9
    // are dropped.
    folder->AddPoint(1, {-1, 1, 5});
    EXPECT_EQ(Outline(*folder->polygon), (Points{{0, 0}, {-1, 1}, {0, 2}, {2, 2}}));
    folder->MovePoint(3, {2, 0, 9});
    folder->RemovePoint(1);
    EXPECT_EQ(Outline(*folder->polygon), (Points{{0, 0}, {0, 2}, {2, 0}}));
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(Authoring, FoldLinesAreAddedMovedAndRemovedByIndex)
{
    // A new line starts at the given position and ends one unit to its right, here (2, 3) to (3,
    // 3), and carries no conditions.
    folder->AddFoldine({2, 3});
    ASSERT_EQ(folder->foldLines.size(), 4u);
    EXPECT_EQ(folder->GetFoldPosition(3, true), glm::vec3(2, 3, 0));
    EXPECT_EQ(folder->GetFoldPosition(3, false), glm::vec3(3, 3, 0));
    EXPECT_TRUE(folder->foldLines[3].conditionShowLineList.empty());
    EXPECT_TRUE(folder->foldLines[3].conditionWinLineList.empty());

    EXPECT_EQ(folder->GetFoldPosition(2, false), glm::vec3(4, 6, 0));
    // The flag chooses the end: true is the line's first point, false its second. Only x and y are
    // taken, so the z of 1 reads back as 0.
    folder->MoveFold(2, true, {7, 8, 1});
    EXPECT_EQ(folder->GetFoldPosition(2, true), glm::vec3(7, 8, 0));

    // The old line 2 becomes line 1; the conditions naming 2 are left for the designer.
    folder->RemoveFoldlineAt(1);
    ASSERT_EQ(folder->foldLines.size(), 3u);
    EXPECT_EQ(folder->GetFoldPosition(1, true), glm::vec3(7, 8, 0));
    EXPECT_EQ(folder->foldLines[0].conditionWinLineList, std::vector<int>{2});
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(Authoring, AnIndexOutsideItsListChangesNothingAndSaysSo)
{
    // With three points and three fold lines the valid indices are 0 to 2. AddPoint alone also
    // accepts 3, the place after the last point, which is why its message gives 0..3.
    folder->MovePoint(3, {9, 9, 0});
    folder->RemovePoint(-1);
    folder->AddPoint(5, {9, 9, 0});
    folder->RemoveFoldlineAt(3);
    folder->MoveFold(7, false, {9, 9, 0});
    EXPECT_EQ(Outline(*folder->polygon), (Points{{0, 0}, {0, 2}, {2, 2}}));
    EXPECT_EQ(folder->foldLines.size(), 3u);
    // One error for each rejected call, in the order of the calls.
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{
        "MeshFolder2D.MovePoint: index 3 is outside 0..2; nothing changed",
        "MeshFolder2D.RemovePoint: index -1 is outside 0..2; nothing changed",
        "MeshFolder2D.AddPoint: index 5 is outside 0..3; nothing changed",
        "MeshFolder2D.RemoveFoldlineAt: index 3 is outside 0..2; nothing changed",
        "MeshFolder2D.MoveFold: index 7 is outside 0..2; nothing changed",
    }));
}

TEST_F(Authoring, ThePictureOutlineIsTheQuadsOwnSquareInTheScene)
{
    GameObject* picture = engine.CreateGameObject("MainImage");
    picture->transform()->SetLocalPosition({2, 3, 0});
    picture->transform()->SetLocalScale({2, 2, 1});
    folder->mainImageMesh = picture->AddComponent<MeshFilter>();
    folder->GenerateMainTexturePolygon();
    ASSERT_TRUE(folder->mainImagePolygon);
    // The quad's own corners lie at -0.5 and 0.5; scaled by 2 and moved by (2, 3), x runs from -1
    // + 2 = 1 to 1 + 2 = 3 and y from 2 to 4. The outline starts at the lower left and goes
    // clockwise.
    EXPECT_EQ(Outline(*folder->mainImagePolygon), (Points{{1, 2}, {1, 4}, {3, 4}, {3, 2}}));
}

} // namespace
} // namespace crease
