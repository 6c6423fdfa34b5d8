/*
 * Exercises how a layer turns its pieces over a line and back. Fold and Unfold hand the chosen
 * pieces to a pivot and return a PieceCompletion. The caller turns the pivot, then either runs the
 * completion, which puts the pieces back in the layer in their new pose, or calls GiveBack, which
 * undoes the hand-over. The pivot is destroyed after that, once the pieces have left it. Between
 * calls the pieces themselves carry the state: left-side marks, the stack of folded lines and the
 * pushes in depth.
 */
#include "PaperFixture.h"

#include "crease/ValidateConfig.h"
#include "paper/PlayState.h"

namespace crease::test {
namespace {

// The line x = 1, running upwards. Its direction matters: the folding side is the left one as seen
// from A to B, here x < 1, so Square(0, 0, 1) turns and Square(1, 0, 1) stays.
const Pair2D UP_THROUGH_X1 = Line(1, -1, 1, 3);

class FoldTest : public PaperTest {
protected:
    // A layer whose pieces have the given cached outlines, at the origin.
    BasePieceCreator* LayerOf(const std::vector<Ref<Polygon2D>>& outlines, const std::string& name = "Layer")
    {
        BasePieceCreator* layer = MakeLayer<BasePieceCreator>(name);
        for (std::size_t i = 0; i < outlines.size(); ++i) {
            // Piece and outline go in at the same index, because the layer pairs pieceCache[i]
            // with polygonCache[i].
            layer->pieceCache.push_back(layer->CreatePiece(*outlines[i], glm::vec3(0), glm::quat(1, 0, 0, 0),
                                                           "Piece" + std::to_string(i), {}, {}, {}));
            layer->polygonCache.push_back(outlines[i]);
        }
        return layer;
    }
    Transform* Pivot() { return engine.CreateGameObject("pivot", level->transform())->transform(); }
    // Puts the pivot 0.002 nearer the viewer than the foremost piece, and nearer means a smaller
    // z. Flat layers give -0.002, a piece lifted to -0.01 gives -0.012. Only what is in the layers
    // member counts, so a test fills that list first.
    float PivotDepth()
    {
        float minZ = 0.0f;
        for (BasePieceCreator* layer : layers)
            layer->GetMinZ(minZ);
        return minZ - 0.002f;
    }
    std::vector<BasePieceCreator*> layers;
};

// With the validating build, a layer operation that leaves its caches broken stops the run there,
// naming the fault.
TEST_F(FoldTest, ValidatingBuildsStopAtALayerOperationThatLeavesItsCachesBroken)
{
    // Without the validating build both calls would simply return, and EXPECT_DEATH would fail.
    if (!CREASE_VALIDATE)
        GTEST_SKIP() << "built without CREASE_VALIDATE";
    BasePieceCreator* layer = LayerOf({Square(0, 0, 1)});
    // The same piece goes in twice, with its outline, so the two caches keep equal lengths and the
    // duplicate itself is what gets reported. Each EXPECT_DEATH runs its call in a child process,
    // so the Slice below still starts from the state set up here.
    layer->pieceCache.push_back(layer->pieceCache[0]);
    layer->polygonCache.push_back(layer->polygonCache[0]);
    EXPECT_DEATH(layer->Fold(UP_THROUGH_X1, 0, Pivot(), false, false),
                 "invariant broken after Fold: Layer: pieceCache\\[0\\] and \\[1\\] are the same piece");
    EXPECT_DEATH(layer->Slice(UP_THROUGH_X1, 0, false, false), "invariant broken after Slice: Layer: pieceCache");
    layer->pieceCache.pop_back();
    layer->polygonCache.pop_back();
}

TEST_F(FoldTest, NothingOnTheFoldingSideMovesNothing)
{
    // The square spans x from 1 to 2 and touches the line with its left edge; touching does not
    // put it on the folding side. Both ways of searching, by geometry alone and by marks first,
    // must agree on that and leave no mark or fold record behind.
    BasePieceCreator* layer = LayerOf({Square(1, 0, 1)});
    Transform* pivot = Pivot();
    EXPECT_FALSE(layer->Fold(UP_THROUGH_X1, 0, pivot, false, true));
    EXPECT_FALSE(layer->Fold(UP_THROUGH_X1, 0, pivot, false, false));
    EXPECT_EQ(pivot->childCount(), 0u);
    EXPECT_TRUE(layer->pieceCache[0]->leftSideOfLines.empty());
    EXPECT_TRUE(layer->pieceCache[0]->foldLines.empty());
    EXPECT_FALSE(layer->Unfold(UP_THROUGH_X1, 0, pivot));
    EXPECT_LAYER_SOUND(*layer);
}

TEST_F(FoldTest, MarksDecideFirstUnlessGeometryAloneIsAsked)
{
    // Piece 0 carries the mark but lies on the right; piece 1 lies on the left and is marked too.
    struct Case {
        bool ignoreLeftSideValue;
        std::vector<int> picked;
        std::vector<int> marksOfPiece1;
        std::vector<std::string> log;
    };
    // With marks first, both pieces are picked by their mark 0 and none is added. With geometry
    // alone, piece 0 is dropped in spite of its mark, while piece 1 is found on the left and
    // marked again, giving {0, 0}. Both pieces are logged in either case, the last flag telling
    // whether the piece was picked.
    const std::vector<Case> cases = {
        {false, {0, 1}, {0}, {LogText(LogId::PolygonCache, 0, true, true), LogText(LogId::PolygonCache, 1, true, true)}},
        {true, {1}, {0, 0}, {LogText(LogId::PolygonCache, 0, false, false), LogText(LogId::PolygonCache, 1, false, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignoreLeftSideValue);
        BasePieceCreator* layer = LayerOf({Square(1, 0, 1), Square(0, 0, 1)});
        layer->pieceCache[0]->leftSideOfLines = {0};
        layer->pieceCache[1]->leftSideOfLines = {0};
        layer->isDebug = true;
        LogCapture log;
        EXPECT_EQ(layer->GetListPieceInLeftSlice(UP_THROUGH_X1, 0, c.ignoreLeftSideValue), c.picked);
        EXPECT_EQ(layer->pieceCache[1]->leftSideOfLines, c.marksOfPiece1);
        EXPECT_EQ(log.Texts(), c.log);
    }
    // An unmarked piece on the left is found by geometry and marked.
    BasePieceCreator* layer = LayerOf({Square(0, 0, 1)});
    EXPECT_EQ(layer->GetListPieceInLeftSlice(UP_THROUGH_X1, 4, false), (std::vector<int>{0}));
    EXPECT_EQ(layer->pieceCache[0]->leftSideOfLines, (std::vector<int>{4}));
}

TEST_F(FoldTest, LiftedPiecesArePushedAndTheirUnfoldTakesThePushBack)
{
    struct Case {
        float localZ;
        float underPivot;
        bool pushed;
    };
    // A piece keeps its layer depth under the pivot, less 0.2 if it was lifted: -0.01 becomes
    // -0.21. A depth of -0.00005 is too small to count as lifted, so rounding left over from
    // earlier turns does not cause a push.
    for (const Case& c : {Case{0.0f, 0.0f, false}, Case{-0.01f, -0.21f, true}, Case{-0.00005f, -0.00005f, false}}) {
        SCOPED_TRACE(c.localZ);
        BasePieceCreator* layer = LayerOf({Square(0, 0, 1)});
        BasePiece& piece = *layer->pieceCache[0];
        piece.transform()->SetLocalPosition({0, 0, c.localZ});
        layers = {layer};
        const float z = PivotDepth();

        // The steps of FoldAll are written out here so that the piece can be looked at while it
        // hangs under the pivot.
        Transform* pivot = MakePivot(UP_THROUGH_X1, z, "foldObject", glm::vec3(0));
        PieceCompletion done = layer->Fold(UP_THROUGH_X1, 0, pivot, false, false);
        ASSERT_TRUE(done);
        EXPECT_EQ(piece.transform()->parent(), pivot);
        EXPECT_NEAR(piece.transform()->localPosition().z, c.underPivot, 1e-6f);
        EXPECT_EQ(piece.setPosition, c.pushed);
        // The line is on record as soon as Fold returns, before the completion runs.
        EXPECT_EQ(piece.foldLines, (std::vector<int>{0}));
        EXPECT_EQ(layer->CheckCaches(true), "");
        // The turn has to come before the completion, which takes the piece back in the pose it
        // has at that moment.
        pivot->SetLocalEulerAngles({-180, 0, 0});
        done();
        done(); // a completion runs once
        DestroyImmediate(pivot->parent()->gameObject());
        EXPECT_EQ(piece.transform()->parent(), layer->transform());
        EXPECT_EQ(piece.setPosition, c.pushed);
        EXPECT_LAYER_SOUND(*layer);

        // The unfold uses the depth of the fold it undoes, not a newly computed one.
        ASSERT_TRUE(UnfoldAll({layer}, UP_THROUGH_X1, 0, z));
        EXPECT_FALSE(piece.setPosition);
        EXPECT_NEAR(piece.transform()->localPosition().z, c.localZ, 1e-5f);
        EXPECT_TRUE(piece.foldLines.empty());
        EXPECT_EQ(Coords(*layer->polygonCache[0]), Coords(*Square(0, 0, 1)));
        EXPECT_LAYER_SOUND(*layer);
    }
}

// Folded over four lines in a row, the piece lands lifted after the first and the third fold, so
// the second and the fourth push it. Each unfold must take back its own push only, or the piece
// ends 0.2 off the sheet.
TEST_F(FoldTest, APieceFoldedFourTimesOverComesBackToItsDepth)
{
    BasePieceCreator* layer = LayerOf({Square(0, 0, 1)});
    layers = {layer};
    BasePiece& piece = *layer->pieceCache[0];
    // The square stays left of each next line: it spans x from 0 to 1, then 1 to 2, 4 to 5, 7 to 8
    // and at last 12 to 13.
    const std::vector<Pair2D> lines = {Line(1, -1, 1, 3), Line(3, -1, 3, 3), Line(6, -1, 6, 3), Line(10, -1, 10, 3)};
    std::vector<float> depths;
    for (int i = 0; i < 4; ++i) {
        depths.push_back(PivotDepth());
        ASSERT_TRUE(FoldAll({layer}, lines[i], i, depths.back(), false));
    }
    // The first fold turns the piece at depth 0 about a pivot at -0.002, where it lands and counts
    // as lifted. The second therefore pushes it, and the half turn carries that push to the far
    // side, to about 0.198. From there the third fold does not push, but brings it to the front
    // again for the fourth.
    EXPECT_EQ(piece.pushedFoldLines, (std::vector<int>{1, 3}));
    for (int i = 3; i >= 0; --i) {
        ASSERT_TRUE(UnfoldAll({layer}, lines[i], i, depths[static_cast<std::size_t>(i)]));
        EXPECT_EQ(piece.setPosition, i >= 2) << "after undoing line " << i;
    }
    EXPECT_NEAR(piece.transform()->localPosition().z, 0.0f, 1e-5f);
    EXPECT_EQ(Coords(*layer->polygonCache[0]), Coords(*Square(0, 0, 1)));
}

// A fold and its unfold put the piece back where it was, to the bit: the unfold restores the pose
// from before the fold instead of turning the piece back, whose rounding would grow with every
// round trip (1e-6 after one of this line, 1e-3 after a thousand).
TEST_F(FoldTest, AThousandFoldsAndUnfoldsBringThePieceBackExactly)
{
    const Pair2D line = Line(-0.75, -3, -0.75, 3);
    BasePieceCreator* layer = LayerOf({Polygon2D::New(PointList{Vector2D::New(-1.75, -1.75), Vector2D::New(-1.75, 1.75),
                                                                Vector2D::New(-0.75, 1.75), Vector2D::New(-0.75, -1.75)})});
    layers = {layer};
    BasePiece& piece = *layer->pieceCache[0];
    const Transform* t = piece.transform();
    const glm::vec3 position = t->localPosition();
    const glm::quat rotation = t->localRotation();
    const glm::vec3 world = t->position();
    const auto outline = Coords(*layer->polygonCache[0]);
    for (int i = 0; i < 1000; ++i) {
        const float z = PivotDepth();
        ASSERT_TRUE(FoldAll({layer}, line, 0, z, false));
        ASSERT_TRUE(UnfoldAll({layer}, line, 0, z));
    }
    // Compared with EXPECT_EQ on purpose: a tolerance would hide a small drift in each round.
    EXPECT_EQ(t->localPosition(), position);
    EXPECT_EQ(t->localRotation(), rotation);
    EXPECT_EQ(t->position(), world);
    // Each unfold uses up the pose its fold saved, so the list does not grow with the number of
    // rounds.
    EXPECT_TRUE(piece.foldPoses.empty());
    EXPECT_EQ(Coords(*layer->polygonCache[0]), outline);
}

TEST_F(FoldTest, HiddenPiecesShowAgainWhenTheirUnfoldStarts)
{
    BasePieceCreator* layer = LayerOf({Square(0, 0, 1), Square(1, 0, 1)});
    layers = {layer};
    ASSERT_TRUE(FoldAll({layer}, UP_THROUGH_X1, 0, PivotDepth(), false, {true}));
    GameObject* folded = layer->pieceCache[0]->gameObject();
    EXPECT_FALSE(folded->activeSelf());
    EXPECT_TRUE(layer->pieceCache[1]->gameObject()->activeSelf());
    // The mirrored outline is cached when the fold completes.
    EXPECT_EQ(Coords(*layer->polygonCache[0]), (std::vector<std::pair<double, double>>{{2, 0}, {2, 1}, {1, 1}, {1, 0}}));

    // The inner pivot starts at 180 degrees, the turned state in which a finished fold leaves its
    // pieces. The depth is the one PivotDepth gave for the flat layer above.
    Transform* pivot = MakePivot(UP_THROUGH_X1, -0.002f, "unfoldObject", {180, 0, 0});
    PieceCompletion done = layer->Unfold(UP_THROUGH_X1, 0, pivot);
    ASSERT_TRUE(done);
    EXPECT_TRUE(folded->activeSelf()) << "shown before the turn";
    done();
    DestroyImmediate(pivot->parent()->gameObject());
    EXPECT_TRUE(folded->activeSelf());
    EXPECT_LAYER_SOUND(*layer);
}

TEST_F(FoldTest, UnfoldFindsOnlyPiecesWhoseMostRecentFoldIsTheLine)
{
    BasePieceCreator* layer = LayerOf({Square(0, 0, 1), Square(4, 0, 1), Square(8, 0, 1)});
    layer->pieceCache[0]->foldLines = {2};
    layer->pieceCache[1]->foldLines = {2, 5};
    layer->pieceCache[2]->foldLines = {5, 2};
    layer->pieceCache[2]->unfoldLines = {7};
    EXPECT_EQ(layer->GetMeshWithLastFoldLine(2), (std::vector<int>{0, 2}));
    // A piece is left out as soon as one listed line is in its unfoldLines: piece 2 holds 7 but
    // not 9 and still drops out.
    EXPECT_EQ(layer->GetMeshWithLastFoldLine(2, {7, 9}), (std::vector<int>{0}));
    EXPECT_EQ(layer->GetMeshWithLastFoldLine(5, {}), (std::vector<int>{1}));

    layer->pieceCache[0]->foldLines = {5};
    layer->pieceCache[2]->foldLines = {5};
    Transform* pivot = Pivot();
    EXPECT_FALSE(layer->Unfold(UP_THROUGH_X1, 2, pivot)) << "line 2 is no piece's most recent fold";
    PieceCompletion done = layer->Unfold(UP_THROUGH_X1, 5, pivot);
    ASSERT_TRUE(done);
    EXPECT_EQ(done.Pieces(), (std::vector<int>{0, 1, 2}));
    // Unfold takes the line off the record at once, ahead of the completion.
    EXPECT_EQ(layer->pieceCache[1]->foldLines, (std::vector<int>{2}));
    done();
    EXPECT_LAYER_SOUND(*layer);
}

TEST_F(FoldTest, UnfoldOutsideOfPlayIsRecordedInThePieces)
{
    BasePieceCreator* layer = LayerOf({Square(0, 0, 1)});
    layers = {layer};
    ASSERT_TRUE(FoldAll({layer}, UP_THROUGH_X1, 3, PivotDepth(), false));
    SetGameInPlay(false);
    const bool moved = UnfoldAll({layer}, UP_THROUGH_X1, 3, -0.002f);
    // Put back before the assertion, because a failing ASSERT_TRUE leaves the test at once and
    // would keep the flag off for the tests that follow.
    SetGameInPlay(true);
    ASSERT_TRUE(moved);
    EXPECT_EQ(layer->pieceCache[0]->unfoldLines, (std::vector<int>{3}));
}

TEST_F(FoldTest, AbandonedFoldGivesThePiecesBackUnchanged)
{
    // Picture pieces handed to the pivot of a fold that the paper layers refuse.
    BasePieceCreator* layer = LayerOf({Square(3, 0, 1), Square(0, 0, 1), Square(0, 1, 1)});
    BasePiece& lifted = *layer->pieceCache[2];
    lifted.transform()->SetLocalPosition({0, 0, -0.01f});
    lifted.transform()->SetLocalEulerAngles({0, 0, 90});
    lifted.foldLines = {1};
    // Moves piece 0 to the end, so the order among siblings is pieces 1, 2, 0. Giving the pieces
    // back in cache order alone would not restore that.
    layer->pieceCache[0]->transform()->SetSiblingIndex(2);
    std::vector<Transform*> children;
    for (std::size_t i = 0; i < layer->transform()->childCount(); ++i)
        children.push_back(layer->transform()->GetChild(i));
    const glm::vec3 position = lifted.transform()->localPosition();
    const glm::quat rotation = lifted.transform()->localRotation();

    Transform* pivot = MakePivot(UP_THROUGH_X1, -0.012f, "foldObject", glm::vec3(0));
    PieceCompletion handed = layer->Fold(UP_THROUGH_X1, 4, pivot, false, false);
    ASSERT_TRUE(handed);
    ASSERT_EQ(pivot->childCount(), 2u);
    // Has to happen while the pivot still exists; pieces left under it would be destroyed along
    // with it below.
    handed.GiveBack();
    handed(); // a completion given back no longer runs
    Transform* outer = pivot->parent();
    GameExtension::DestroyAllChildrenImmediately(outer);
    DestroyImmediate(outer->gameObject());

    ASSERT_EQ(layer->transform()->childCount(), 3u);
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(layer->transform()->GetChild(i), children[i]) << "order among siblings";
    EXPECT_EQ(lifted.transform()->localPosition(), position);
    // A quaternion and its negative describe the same rotation, hence the absolute value; a dot
    // product of 1 means equal rotations.
    EXPECT_NEAR(std::fabs(glm::dot(lifted.transform()->localRotation(), rotation)), 1.0f, 1e-6f);
    EXPECT_EQ(lifted.foldLines, (std::vector<int>{1}));
    EXPECT_TRUE(lifted.leftSideOfLines.empty()) << "the mark the fold's search added is gone";
    EXPECT_FALSE(lifted.setPosition);
    EXPECT_LAYER_SOUND(*layer);

    // A later fold of the same line proceeds as if the first had never been asked for.
    layers = {layer};
    ASSERT_TRUE(FoldAll({layer}, UP_THROUGH_X1, 4, PivotDepth(), false));
    EXPECT_EQ(lifted.leftSideOfLines, (std::vector<int>{4}));
    EXPECT_EQ(lifted.foldLines, (std::vector<int>{1, 4}));
}

TEST_F(FoldTest, AbandonedUnfoldGivesThePiecesBackFolded)
{
    BasePieceCreator* layer = LayerOf({Square(0, 0, 1)});
    layers = {layer};
    ASSERT_TRUE(FoldAll({layer}, UP_THROUGH_X1, 0, PivotDepth(), false, {true}));
    BasePiece& piece = *layer->pieceCache[0];
    // Taken after the fold, since giving back an unfold must return the piece to its folded place,
    // not to the flat one.
    const glm::vec3 world = piece.transform()->position();

    Transform* pivot = MakePivot(UP_THROUGH_X1, -0.002f, "unfoldObject", {180, 0, 0});
    PieceCompletion handed = layer->Unfold(UP_THROUGH_X1, 0, pivot);
    ASSERT_TRUE(handed);
    handed.GiveBack();
    DestroyImmediate(pivot->parent()->gameObject());
    EXPECT_EQ(piece.transform()->parent(), layer->transform());
    EXPECT_EQ(piece.foldLines, (std::vector<int>{0}));
    EXPECT_FALSE(piece.gameObject()->activeSelf());
    EXPECT_NEAR(glm::length(piece.transform()->position() - world), 0.0f, 1e-6f);
}

TEST_F(FoldTest, ACompletionOutlivingItsLayerDoesNothing)
{
    BasePieceCreator* layer = LayerOf({Square(0, 0, 1)});
    Transform* pivot = Pivot();
    PieceCompletion done = layer->Fold(UP_THROUGH_X1, 0, pivot, false, false);
    ASSERT_TRUE(done);
    // The piece hangs under the pivot at this point, so it outlives its layer. Neither call below
    // may reach for the layer or move the piece.
    DestroyImmediate(layer->gameObject());
    done();
    done.GiveBack();
    EXPECT_EQ(pivot->childCount(), 1u) << "the piece stays with the pivot, which the level destroys";
}

TEST_F(FoldTest, FoldlineInsideSpansTheCountedPiecesAtTheirLeastDepth)
{
    BasePieceCreator* layer = LayerOf({Square(0, 0, 2)});
    BasePieceCreator* back = LayerOf({Square(0, 0, 2)}, "Back");
    const Pair2D line = Line(-1, 1, 3, 1);

    // The line reaches from x = -1 to 3 and is cut down to the part on the paper, x from 0 to 2.
    // An index of -1 matches no mark, so no piece is left out.
    auto [depth, segment] = layer->GetFoldlineInside(line, {}, {}, back->pieceCache, -1);
    EXPECT_EQ(depth, 0.0f);
    ASSERT_TRUE(segment.A && segment.B);
    EXPECT_EQ(std::make_pair(segment.A->x, segment.A->y), std::make_pair(0.0, 1.0));
    EXPECT_EQ(std::make_pair(segment.B->x, segment.B->y), std::make_pair(2.0, 1.0));

    // The back twin is nearer the viewer: its depth counts.
    back->pieceCache[0]->transform()->SetPosition({0, 0, -0.004f});
    EXPECT_FLOAT_EQ(layer->GetFoldlineInside(line, {}, {}, back->pieceCache, -1).first, -0.004f);

    // The pieces about to turn along the line itself are left out.
    layer->pieceCache[0]->leftSideOfLines = {6};
    // Only the front piece carries mark 6, yet its unmarked twin in the back list is left out as
    // well: the pair is judged by the front piece. With nothing counted, both ends are null.
    segment = layer->GetFoldlineInside(line, {}, {}, back->pieceCache, 6).second;
    EXPECT_FALSE(segment.A);
    EXPECT_FALSE(segment.B);
}

TEST_F(FoldTest, FoldlineInsideWithAShowListCountsMovedPiecesUntilTheListIsFolded)
{
    BasePieceCreator* layer = LayerOf({Square(0, 0, 2), Square(4, 0, 2)});
    BasePieceCreator* back = LayerOf({Square(0, 0, 2), Square(4, 0, 2)}, "Back");
    layer->pieceCache[1]->foldLines = {3};
    const Pair2D line = Line(-1, 1, 7, 1);
    struct Case {
        std::vector<int> foldedLines;
        double nearX, farX;
    };
    for (const Case& c : {Case{{}, 4, 6}, Case{{3}, 0, 6}}) {
        SCOPED_TRACE(c.foldedLines.size());
        const Pair2D segment = layer->GetFoldlineInside(line, {3}, c.foldedLines, back->pieceCache, -1).second;
        ASSERT_TRUE(segment.A && segment.B);
        EXPECT_EQ(segment.A->x, c.nearX);
        EXPECT_EQ(segment.B->x, c.farX);
    }
}

// The property that a layer's paper is never lost nor made: through a sequence of cuts and folds
// as a level makes them, the outlines of every layer add up to the sheet's area (within 1e-4,
// the single-precision read-back of moved outlines), and the caches stay parallel.
TEST_F(FoldTest, LayerAreasAddUpToTheSheetThroughCutsAndFolds)
{
    const Ref<Polygon2D> sheet = Square(-2, -2, 4);
    // The sheet measures 4 by 4, so the sum stays 16. Folded pieces that overlap are still added
    // one by one: the first cut gives 8 + 8, and folding one half onto the other does not change
    // that.
    const double area = sheet->GetArea();
    BasePieceCreator* front = SheetLayer<BasePieceCreator>("Paper", Square(-2, -2, 4));
    TexturePieceCreator* picture = SheetLayer<TexturePieceCreator>("Picture", Square(-2, -2, 4));
    BasePieceCreator* back = SheetLayer<BasePieceCreator>("Back", Square(-2, -2, 4));
    layers = {front, picture, back};
    const std::vector<Pair2D> lines = {Line(0, -3, 0, 3), Line(3, 0, -3, 0), Line(-3, -3, 3, 3)};

    auto check = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (BasePieceCreator* layer : layers) {
            EXPECT_NEAR(LayerArea(*layer), area, 1e-4) << layer->name();
            EXPECT_LAYER_SOUND(*layer);
        }
        EXPECT_EQ(front->pieceCache.size(), back->pieceCache.size());
    };
    std::vector<float> depths;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        // All layers are cut before any is folded, so that front and back have the same pieces
        // when the shared pivot turns them.
        for (BasePieceCreator* layer : layers)
            layer->Slice(lines[i], i, true, true);
        check("cut " + std::to_string(i));
        depths.push_back(PivotDepth());
        ASSERT_TRUE(FoldAll(layers, lines[i], i, depths.back(), true, {true, false, false}));
        check("fold " + std::to_string(i));
    }
    // Last fold first, because Unfold finds a piece only by the line on top of its record. Each
    // step reuses the depth stored for its fold.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        ASSERT_TRUE(UnfoldAll(layers, lines[i], i, depths[static_cast<std::size_t>(i)]));
        check("unfold " + std::to_string(i));
    }
    // Everything is back flat in its layer, shown, at its own depth.
    for (BasePieceCreator* layer : layers)
        for (const Handle<BasePiece>& piece : layer->pieceCache) {
            EXPECT_TRUE(piece->foldLines.empty());
            EXPECT_TRUE(piece->gameObject()->activeSelf());
            EXPECT_NEAR(piece->transform()->localPosition().z, 0.0f, 1e-5f);
        }
}

} // namespace
} // namespace crease::test
