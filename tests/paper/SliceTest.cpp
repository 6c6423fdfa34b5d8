/*
 * Follows a layer through Slice, which replaces a piece crossed by a line with two new ones, and
 * calls GetCutShape and GetSlice on their own. Pieces carry lists of line indices: sliceLines
 * decides whether a cut is offered to a piece again, and leftSideOfLines records the cuts it lies
 * to the left of. The third argument of Slice offers the line even to pieces that already carry
 * it. The fourth chooses between cutting the piece's current outline, as its transform places it,
 * and cutting the cached one.
 */
#include "PaperFixture.h"

namespace crease::test {
namespace {

using SliceTest = PaperTest;

// Runs past both edges of the square from 0 to 2, because a line that ends inside the paper does
// not cut it. Its upward direction makes x < 1 the left side.
const Pair2D UP_THROUGH_X1 = Line(1, -1, 1, 3);

TEST_F(SliceTest, CutPiecesTakeTheirParentsPlaceNamesAndLists)
{
    BasePieceCreator* layer = SheetLayer<BasePieceCreator>("Paper", Square(0, 0, 2));
    Handle<GameObject> parentObject = layer->pieceCache[0]->gameObject();
    // 7 and 3 differ from the cut's own index 2, so inherited entries can be told from the one the
    // cut adds.
    layer->pieceCache[0]->foldLines = {7};
    layer->pieceCache[0]->leftSideOfLines = {3};

    layer->Slice(UP_THROUGH_X1, 2, false, true);
    ASSERT_EQ(layer->pieceCache.size(), 2u);
    EXPECT_LAYER_SOUND(*layer);
    EXPECT_FALSE(parentObject) << "the cut piece's object is destroyed at once";
    EXPECT_EQ(layer->transform()->childCount(), 2u);
    EXPECT_NEAR(LayerArea(*layer), 4.0, 1e-9);

    int left = 0;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const BasePiece& piece = *layer->pieceCache[k];
        EXPECT_EQ(piece.gameObject()->name, "Sheet(" + std::to_string(k) + ")");
        EXPECT_EQ(piece.sliceLines, (std::vector<int>{2}));
        EXPECT_EQ(piece.foldLines, (std::vector<int>{7})) << "a cut piece unfolds with its parent's folds";
        EXPECT_TRUE(piece.reversed);
        // The test does not assume which half lands in which slot. The left half's bounds end at x
        // = 1 and the right half's at x = 2, so the right edge tells them apart.
        const Rect bounds = layer->polygonCache[k]->GetBounds();
        const bool onLeft = bounds.x + bounds.width <= 1.0 + 1e-9;
        left += onLeft;
        // Both halves inherit 3, and the left one appends the new index, giving {3, 2}.
        EXPECT_EQ(piece.leftSideOfLines, onLeft ? (std::vector<int>{3, 2}) : (std::vector<int>{3}));
        EXPECT_NEAR(piece.transform()->eulerAngles().z, onLeft ? 90.0f : 0.0f, 1e-4f);
        // Whatever its rotation, a cut piece covers exactly its cached outline.
        EXPECT_EQ(Coords(*layer->pieceCache[k]->polygon()), Coords(*layer->polygonCache[k]));
    }
    EXPECT_EQ(left, 1);

    // A second cut of one of them continues the names.
    layer->Slice(Line(-1, 1, 3, 1), 5, false, true);
    // The line y = 1 crosses both halves, so two pieces become four.
    EXPECT_EQ(layer->pieceCache.size(), 4u);
    // A cut's first new piece takes the parent's slot and its second goes behind the pieces
    // already there: Sheet(0) in slot 0 leaves Sheet(0)(0) in slot 0 and Sheet(0)(1) in slot 2.
    EXPECT_EQ(layer->pieceCache[0]->gameObject()->name, "Sheet(0)(0)");
    EXPECT_EQ(layer->pieceCache[2]->gameObject()->name, "Sheet(0)(1)");
    EXPECT_EQ(layer->pieceCache[2]->sliceLines, (std::vector<int>{2, 5}));
    EXPECT_NEAR(LayerArea(*layer), 4.0, 1e-9);
    EXPECT_LAYER_SOUND(*layer);
}

TEST_F(SliceTest, SliceLinesDecideWhichPiecesAreOfferedAgain)
{
    BasePieceCreator* layer = SheetLayer<BasePieceCreator>("Paper", Square(0, 0, 2));
    layer->Slice(UP_THROUGH_X1, 0, false, true);
    layer->isDebug = true;
    // Holds the handles themselves, so the comparisons below show that the very same pieces
    // remain, not equal replacements.
    const std::vector<Handle<BasePiece>> before = layer->pieceCache;

    LogCapture log;
    layer->Slice(UP_THROUGH_X1, 0, false, true);
    EXPECT_TRUE(log.Texts().empty()) << "both pieces already carry the cut";
    layer->Slice(UP_THROUGH_X1, 0, true, true);
    // With the third argument set, both pieces are looked at again and log a count of 0. The line
    // now runs along their shared edge, so nothing is cut and index 0 is not recorded twice.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>(2, LogText(LogId::PieceSliceCount, 0))));
    EXPECT_EQ(layer->pieceCache, before);
    EXPECT_EQ(layer->pieceCache[0]->sliceLines, (std::vector<int>{0}));

    // A line that misses every piece records nothing.
    layer->Slice(Line(5, -1, 5, 3), 1, false, true);
    EXPECT_EQ(layer->pieceCache, before);
    for (const Handle<BasePiece>& piece : layer->pieceCache)
        EXPECT_FALSE(piece->ContainSliceLine(1));
    EXPECT_LAYER_SOUND(*layer);
}

TEST_F(SliceTest, AFlippedPieceIsCutAlongItsCurrentOutlineKeepingItsWinding)
{
    BasePieceCreator* layer = SheetLayer<BasePieceCreator>("Paper", Square(0, 0, 2));
    // Flipped over the x axis, as a fold turns a piece: its outline now runs counter-clockwise.
    layer->pieceCache[0]->transform()->SetEulerAngles({180, 0, 0});
    ASSERT_FALSE(layer->pieceCache[0]->polygon()->IsClockwise());

    // The half turn about x maps y to -y, so the sheet now covers y from -2 to 0 and the line has
    // to span that range instead of 0 to 2.
    layer->Slice(Line(1, -3, 1, 1), 0, false, true);
    ASSERT_EQ(layer->pieceCache.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_FALSE(layer->polygonCache[k]->IsClockwise());
        EXPECT_FALSE(layer->pieceCache[k]->polygon()->IsClockwise()) << "mesh winding follows the parent's";
        // A forward axis near -z means the piece still faces away, so a later fold starts from the
        // right side.
        EXPECT_LT(layer->pieceCache[k]->transform()->forward().z, -0.99f) << "the local frame stays flipped";
    }
    EXPECT_NEAR(LayerArea(*layer), 4.0, 1e-9);
    EXPECT_LAYER_SOUND(*layer);
}

TEST_F(SliceTest, WithoutReversingTheCachedOutlineIsCutAndNormalisedInPlace)
{
    // Counter-clockwise, its bounds overlapping the line's, but not cut by it (the line ends
    // inside the paper).
    Ref<Polygon2D> cached = Ring({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    BasePieceCreator* layer = SheetLayer<BasePieceCreator>("Paper", cached);
    layer->Slice(Line(0.5, 0.5, 1.5, 1.5), 0, false, false);
    // The same polygon object stays in the cache and its points are reversed in place, so other
    // holders of it see the change too.
    EXPECT_EQ(layer->polygonCache[0].Get(), cached.Get());
    EXPECT_TRUE(cached->IsClockwise());
    EXPECT_EQ(layer->pieceCache[0]->gameObject()->name, "Sheet");

    // When it is cut, the pieces are placed at the origin.
    layer->pieceCache[0]->transform()->SetPosition({0.25f, 0, 0});
    // The piece was moved by 0.25, but the cut goes through the cached outline, which still spans
    // 0 to 2. The new pieces must therefore sit at the origin to cover what was cut.
    layer->Slice(UP_THROUGH_X1, 1, false, false);
    ASSERT_EQ(layer->pieceCache.size(), 2u);
    EXPECT_EQ(layer->pieceCache[1]->transform()->position(), glm::vec3(0.0f));
    EXPECT_FALSE(layer->pieceCache[1]->reversed);
    EXPECT_LAYER_SOUND(*layer);
}

TEST_F(SliceTest, CutShapePrefersTheLongerEdgeThenFewerMarks)
{
    struct Case {
        double secondLength;
        int expected;
    };
    // The first candidate's edge on the line is 2 long. A second of 2.005 counts as equally long,
    // so the piece with one mark beats the one with three and index 0 wins. At 2.5 the length
    // decides, despite the three marks.
    for (const Case& c : {Case{2.005, 0}, Case{2.5, 1}}) {
        SCOPED_TRACE(c.secondLength);
        BasePieceCreator* layer = MakeLayer<BasePieceCreator>("Layer");
        // Both pieces have their first edge on the line x = 0.
        layer->polygonCache = {Ring({{0, 0}, {0, 2}, {-1, 2}, {-1, 0}}),
                               Ring({{0, 0}, {0, c.secondLength}, {1, c.secondLength}, {1, 0}})};
        // The marks are entries in leftSideOfLines; their number matters here, not their value.
        for (int marks : {1, 3}) {
            BasePiece* piece = layer->CreatePiece(*Square(0, 0, 1), glm::vec3(0), glm::quat(1, 0, 0, 0), "P", {}, {}, {});
            piece->leftSideOfLines.assign(static_cast<std::size_t>(marks), 9);
            layer->pieceCache.push_back(piece);
        }
        const auto [index, points] = layer->GetCutShape({0, 1}, Line(0, -1, 0, 3));
        EXPECT_EQ(index, c.expected);
        ASSERT_TRUE(points.has_value());
        EXPECT_EQ(points->size(), 2u);
        // The points are keyed by their index in the chosen outline, and points 0 and 1 are the
        // ends of its first edge.
        EXPECT_EQ(points->count(0) + points->count(1), 2u);
    }
    BasePieceCreator* empty = MakeLayer<BasePieceCreator>("Empty");
    const auto [index, points] = empty->GetCutShape({}, Line(0, -1, 0, 3));
    // Without candidates there is neither an index nor points, so a caller has to test for -1
    // before indexing the caches.
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(points.has_value());
}

TEST_F(SliceTest, GetSliceOpensTheOutlineAtItsEdgeOnTheLine)
{
    Ref<Polygon2D> outline = Ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    paper->polygonCache = {outline};
    LogCapture log;
    // Points 2 and 3 bound the edge on x = 1. The result starts at 3, wraps round to 0 and 1, and
    // ends at 2, with both edge points moved 100 further out: (1, 0) becomes (101, 0) and (1, 1)
    // becomes (101, 1).
    const PointList result = paper->GetSlice(0, {{2, outline->pointsList[2]}, {3, outline->pointsList[3]}});
    EXPECT_EQ(Coords(Polygon2D(result)), (std::vector<std::pair<double, double>>{{101, 0}, {0, 0}, {0, 1}, {101, 1}}));
    EXPECT_EQ(result[1].Get(), outline->pointsList[0].Get()) << "middle points are the outline's own";
    EXPECT_EQ(result[2].Get(), outline->pointsList[1].Get());
    ASSERT_EQ(log.Texts().size(), 2u);
    // The expected text is built after the call, so GetSlice must not have moved the outline's own
    // points once it had logged them.
    EXPECT_EQ(log.Texts()[0], LogText(LogId::PickedSlice, outline->ToString("")));
    EXPECT_EQ(log.Texts()[1], LogText(LogId::ListSlice, GameExtension::ListVector2DToString(result, "")));
}

} // namespace
} // namespace crease::test
