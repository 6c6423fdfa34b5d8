/*
 * Checks how a picture is placed on a sheet: the fitted texture covers the sheet's bounds at the
 * picture's own pixel density and is transparent where the picture does not reach. Pixel tests
 * compare the result with a source whose pixels all differ, held as floats and as bytes. The later
 * tests build on that placement: GetMeshUV maps points into the sheet's bounds, and GenerateMesh
 * turns the fitted texture and the original picture into two pieces of a layer. GetUncutPiece is
 * tested apart, on pieces placed by hand.
 */
#include "PaperFixture.h"

#include "paper/TextureFitter.h"
#include "paper/TexturePieceFitting.h"

#include <limits>

namespace crease::test {
namespace {

// Every pixel different, so a pixel read from the wrong place shows: (column, row, 0.25, alpha)
// scaled into [0, 1]; the first pixel's colour is what transparent pixels carry.
std::shared_ptr<Texture2D> Coded(int w, int h, float alpha = 1.0f)
{
    // The + 1 keeps the first pixel's colour away from black, so transparent pixels that carry it
    // differ from pixels never written. Division by 1024 is exact in binary, which lets the tests
    // compare with ==. A size of 0 by 0 skips the loops and leaves the texture empty.
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, {(x + 1) / 1024.0f, (y + 1) / 1024.0f, 0.25f, alpha});
    return t;
}

// The same held as bytes, as decoded pictures are: (column, row, 64, alpha) in bytes.
std::shared_ptr<Texture2D> CodedBytes(int w, int h, std::uint8_t alpha)
{
    auto t = std::make_shared<Texture2D>(w, h);
    std::vector<std::uint8_t> rgba;
    // Bytes are laid out row after row, four to a pixel. Column and row codes stay distinct up to
    // 255 and would wrap beyond that.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x + 1), static_cast<std::uint8_t>(y + 1), 64, alpha});
    EXPECT_TRUE(t->SetPixels32(rgba));
    return t;
}

// Lists the corners clockwise from the lower left, the order in which the UV checks expect (0, 0),
// (0, 1), (1, 1), (1, 0). Equal opposite sides are allowed and give a rectangle without area.
Ref<Polygon2D> Rectangle(double left, double bot, double right, double top)
{
    return Ring({{left, bot}, {left, top}, {right, top}, {right, bot}});
}

// One fitting with its expected result. W and H are the source's size in pixels, newWidth and
// newHeight the fitted texture's. The offsets are where the source's pixel (0, 0) lands in it;
// they are negative when the picture starts left of or below the sheet and is cropped there.
struct Placement {
    const char* name;
    Ref<Polygon2D> outline;
    Ref<Polygon2D> picture;
    int W, H;
    int newWidth, newHeight;
    int offsetX, offsetY;
};

// Adds nothing to PaperTest but a suite name of its own: GoogleTest does not allow TEST and TEST_F
// in the same suite, and the tests that need no layer use TextureFit.
class TextureFitTest : public PaperTest {};

TEST(TextureFit, ThePictureLandsAtItsPlaceAtItsOwnDensityAndTheRestIsTransparent)
{
    // The size is source pixels per unit times the sheet's side, and the offset is the same
    // density times the distance between the lower left corners. In the last case 10 pixels over
    // 0.5 units make 20 per unit across, so 2 units need 40 columns and the picture starts at 0.5
    // * 20 = 10. Up the sheet the density is 10, giving 20 rows and an offset of 5.
    const Placement cases[] = {
        {"centred, as the sample component uses it", Rectangle(-1, -1, 1, 1), Rectangle(-0.5, -0.5, 0.5, 0.5), 100,
         100, 200, 200, 50, 50},
        {"wider than the sheet: cropped on both sides", Rectangle(0, 0, 2, 2), Rectangle(-1, 0, 3, 2), 8, 4, 4, 4, -2,
         0},
        {"over the top right corner", Rectangle(0, 0, 4, 4), Rectangle(3, 3, 5, 5), 4, 4, 8, 8, 6, 6},
        {"wholly beside the sheet", Rectangle(0, 0, 1, 1), Rectangle(2, 0, 3, 1), 3, 3, 3, 3, 6, 0},
        {"more pixels per unit across than up", Rectangle(0, 0, 2, 2), Rectangle(0.5, 0.5, 1, 1.5), 10, 10, 40, 20,
         10, 5},
    };
    for (bool bytes : {false, true})
    for (const Placement& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (bytes ? ", bytes" : ", floats"));
        // A partial alpha shows that the source's alpha is copied as it is; with opaque pixels, a
        // fitting that forced it to 1 would go unnoticed.
        const std::shared_ptr<Texture2D> source = bytes ? CodedBytes(c.W, c.H, 191) : Coded(c.W, c.H, 0.75f);
        const std::vector<glm::vec4> before = source->GetPixels();
        const std::shared_ptr<Texture2D> fitted = GameExtension::GetTextureFitOutlinePolygon(*source, *c.outline, *c.picture);
        ASSERT_EQ(fitted->width(), c.newWidth);
        ASSERT_EQ(fitted->height(), c.newHeight);
        EXPECT_GT(fitted->version(), 0u) << "the pixels are applied";
        EXPECT_EQ(source->GetPixels(), before) << "the source is not changed";
        EXPECT_EQ(fitted->HoldsBytes(), bytes) << "a picture's bytes stay bytes";
        const glm::vec4 first = source->GetPixel(0, 0);
        const glm::vec4 transparent(first.r, first.g, first.b, 0.0f);
        int mismatches = 0;
        for (int y = 0; y < c.newHeight; ++y)
            for (int x = 0; x < c.newWidth; ++x) {
                // Goes back from a fitted pixel to the source pixel it must show. With an offset
                // of -2, column 0 shows source column 2.
                const int sx = x - c.offsetX, sy = y - c.offsetY;
                const bool onPicture = sx >= 0 && sx < c.W && sy >= 0 && sy < c.H;
                const glm::vec4 expected = onPicture ? source->GetPixel(sx, sy) : transparent;
                // Mismatches are all counted but just the first three are reported, so a shifted
                // picture does not flood the output.
                if (fitted->GetPixel(x, y) != expected && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(TextureFit, TheFittingWritesItsMeasuresToTheLog)
{
    LogCapture log;
    GameExtension::GetTextureFitOutlinePolygon(*Coded(100, 100), *Rectangle(-1, -1, 1, 1), *Rectangle(-0.5, -0.5, 0.5, 0.5));
    // The fourth text is the overlap in pixels of the fitted texture: (-0.5 + 1) * 100 = 50 and
    // (0.5 + 1) * 100 = 150. The order of the texts is part of the check.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"outlineB: -1 outlineL: -1 outlineT: 1 outlineR: 1",
                                                     "mainB: -0.5 mainL: -0.5 mainT: 0.5 mainR: 0.5", "100 100",
                                                     "50 50 150 150", "200 200"}));
    EXPECT_EQ(log.Ids(), (std::vector<LogId>{LogId::FitOutline, LogId::FitPicture, LogId::FitPictureSize, LogId::FitOverlap,
                                             LogId::FitNewSize}));
}

// Zero sides would divide by zero and turn infinities into integers; a picture rectangle far
// smaller than the sheet would ask for an enormous texture. Each gives an empty texture and one
// warning instead.
TEST(TextureFit, RectanglesWithoutAreaOrAnUnmanageableSizeGiveAnEmptyTexture)
{
    // The last three cases have area but no usable size. Four pixels over 0.001 units would need
    // 4,000,000 columns for a sheet 1000 wide. Four pixels over 1000 units leave 0.004 of a column
    // for a sheet 1 wide. In the last one the rectangles lie about 6e38 apart, more than a float
    // can hold.
    const struct {
        const char* name;
        Ref<Polygon2D> outline;
        Ref<Polygon2D> picture;
        int W, H;
    } cases[] = {
        {"picture without width", Rectangle(0, 0, 1, 1), Ring({{0.5, 0}, {0.5, 1}}), 4, 4},
        {"sheet without height", Rectangle(0, 0, 1, 0), Rectangle(0, 0, 1, 1), 4, 4},
        {"sheet without points", Polygon2D::New(), Rectangle(0, 0, 1, 1), 4, 4},
        {"source without pixels", Rectangle(0, 0, 1, 1), Rectangle(0, 0, 1, 1), 0, 0},
        {"picture a millionth of the sheet", Rectangle(0, 0, 1000, 1000), Rectangle(0, 0, 0.001, 0.001), 4, 4},
        {"picture so coarse that the sheet gets no pixel", Rectangle(0, 0, 1, 1), Rectangle(0, 0, 1000, 1), 4, 4},
        {"picture beyond single-precision reach", Rectangle(-3e38, 0, -2.9e38, 1), Rectangle(3e38, 0, 3.1e38, 1), 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::shared_ptr<Texture2D> fitted =
            GameExtension::GetTextureFitOutlinePolygon(*Coded(c.W, c.H), *c.outline, *c.picture);
        // The result is an empty texture and not a null pointer, so a caller has to ask empty() to
        // notice the failure.
        ASSERT_TRUE(fitted);
        EXPECT_TRUE(fitted->empty());
        EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    }
}

TEST(TextureFit, ConvertToTexturePositionTruncatesTowardZero)
{
    // Note that bot comes before left. The third case works out as (3 - 2) / 4 * 8 = 2 and (2 - 1)
    // / 2 * 6 = 3. In the second, -1.5 becomes -1 where rounding down would give -2, and y = 1.0
    // gives 10, one past the last row, because nothing is clamped.
    const struct {
        Vector2D point;
        double bot, left, width, height;
        int W, H;
        double x, y;
    } cases[] = {
        {{0.75, 0.3}, 0, 0, 1, 1, 10, 10, 7, 3},
        {{-0.15, 1.0}, 0, 0, 1, 1, 10, 10, -1, 10},
        {{3.0, 2.0}, 1, 2, 4, 2, 8, 6, 2, 3},
    };
    for (const auto& c : cases) {
        const Ref<Vector2D> p = GameExtension::ConvertToTexturePosition(c.point, c.bot, c.left, c.width, c.height, c.W, c.H);
        EXPECT_EQ(p->x, c.x);
        EXPECT_EQ(p->y, c.y);
    }
}

TEST(TextureFit, CoordinatesInTheSheetsRectangle)
{
    const Ref<Polygon2D> outline = Ring({{0, 0}, {0, 2}, {4, 2}, {4, 0}});
    // Coordinates are the distance from the lower left of the bounds divided by their size: (3,
    // 0.5) on a 4 by 2 sheet gives (0.75, 0.25).
    EXPECT_EQ(TexturePieceFitting::GetMeshUV(*outline, *Ring({{1, 1}, {4, 2}, {0, 0}, {3, 0.5}})),
              (std::vector<glm::vec2>{{0.25f, 0.5f}, {1, 1}, {0, 0}, {0.75f, 0.25f}}));
    // A sheet that is not a rectangle: its bounds count, and the fitted picture covers them.
    const Ref<Polygon2D> triangle = Ring({{-2, 1}, {0, 5}, {2, 1}});
    // The bounds run from -2 to 2 and from 1 to 5, so (-1, 2) becomes (1 / 4, 1 / 4).
    EXPECT_EQ(TexturePieceFitting::GetMeshUV(*triangle, *Ring({{0, 5}, {-1, 2}})),
              (std::vector<glm::vec2>{{0.5f, 1}, {0.25f, 0.25f}}));
}

TEST_F(TextureFitTest, GenerateMeshMakesTheFittedRectanglePieceAndThePicturePiece)
{
    TexturePieceCreator* layer = SheetLayer<TexturePieceCreator>("Picture", Square(0, 0, 1));
    // Together with the piece and outline from SheetLayer this puts an entry in all three
    // per-piece lists, so the checks for empty lists below mean something.
    layer->listUVMesh.emplace_back(std::vector<glm::vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    layer->texture = Coded(100, 100);
    layer->material = std::make_shared<Material>("paper");
    // A slanted sheet whose bounds are still -1 to 1 both ways, so outlinePolygon has to be the
    // bounding rectangle and not a copy of the sheet.
    const Ref<Polygon2D> sheet = Ring({{-1, -1}, {0, 1}, {1, 0.5}, {0.5, -1}});
    const Ref<Polygon2D> picture = Rectangle(-0.5, -0.5, 0.5, 0.5);

    TexturePieceFitting::GenerateMesh(*layer, *sheet, *picture, {3, 4, 7}, "Sheet");

    EXPECT_TRUE(layer->pieceCache.empty());
    EXPECT_TRUE(layer->polygonCache.empty());
    EXPECT_TRUE(layer->listUVMesh.empty());
    ExpectSameOutline(*layer->outlinePolygon, *Rectangle(-1, -1, 1, 1));
    ASSERT_EQ(layer->slicedPolygons.size(), 1u);
    ExpectSameOutline(*layer->slicedPolygons[0], *picture);
    ASSERT_TRUE(layer->slicedTexture);
    // The picture has 100 pixels to the unit and the sheet's bounds are 2 units wide, hence 200.
    EXPECT_EQ(layer->slicedTexture->width(), 200);
    EXPECT_EQ(layer->slicedTexture->height(), 200);

    ASSERT_EQ(layer->transform()->childCount(), 2u) << "the old piece is gone";
    ASSERT_TRUE(layer->outlinePiece);
    ASSERT_EQ(layer->slicedPieces.size(), 1u);
    // The resized piece covers the sheet's bounds and shows the fitted texture; the slice covers
    // the picture's rectangle and shows the original picture. The outlines are references into the
    // layer and the picture, so the layer must not be generated again while this array is in use.
    const struct {
        BasePiece* piece;
        const char* name;
        const Polygon2D& outline;
        std::shared_ptr<Texture2D> shows;
    } made[] = {
        {layer->outlinePiece.Get(), "SheetResized", *layer->outlinePolygon, layer->slicedTexture},
        {layer->slicedPieces[0].Get(), "SheetSlice", *picture, layer->texture},
    };
    for (const auto& m : made) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.piece->gameObject()->name, m.name);
        // x and y come from the position passed in, but its z of 7 is replaced by -0.001.
        EXPECT_EQ(m.piece->transform()->position(), glm::vec3(3, 4, -0.001f));
        ExpectSameOutline(*m.piece->polygon(), m.outline);
        const Material& material = *m.piece->meshRenderer->material;
        EXPECT_EQ(material.GetInt("_UsingTexture"), 1);
        EXPECT_EQ(material.mainTexture(), m.shows);
        // Corners of a rectangle piece show the corners of its texture.
        const Mesh& mesh = *m.piece->mesh->mesh;
        EXPECT_EQ(mesh.uv(), (std::vector<glm::vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
        EXPECT_EQ(mesh.uv().size(), mesh.vertices().size());
    }
    EXPECT_EQ(layer->slicedPieces[0]->meshRenderer->material, layer->material) << "the template material itself";
    // The two pieces show different textures, so they cannot share one material.
    EXPECT_NE(layer->outlinePiece->meshRenderer->material, layer->material);
}

TEST_F(TextureFitTest, GenerateMeshWithoutAPictureSaysSoAndStillMakesBothPieces)
{
    TexturePieceCreator* layer = MakeLayer<TexturePieceCreator>("Picture");
    LogCapture log;
    // The layer has no texture here, so the fitting is left out and slicedTexture stays empty,
    // while the geometry does not depend on it.
    TexturePieceFitting::GenerateMesh(*layer, *Rectangle(0, 0, 2, 2), *Rectangle(0.5, 0.5, 1.5, 1.5), {0, 0, 0}, "Sheet");
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_EQ(log.Count(LogId::TextureMissing), 1u);
    EXPECT_FALSE(layer->slicedTexture);
    EXPECT_TRUE(layer->outlinePiece);
    EXPECT_EQ(layer->slicedPieces.size(), 1u);
    EXPECT_EQ(layer->transform()->childCount(), 2u);
}

// A half turn about x reads back as the angles (0, 180, 180), so the piece's x angle alone would
// take a turned-over piece for a flat one.
TEST_F(TextureFitTest, TheUncutPieceIsTheFirstFlatFaceUpOne)
{
    // The z values show that a piece off the layer's plane is passed over on either side, at 0.005
    // as well as at -0.2. A turn about z alone does not disqualify a piece, since it stays flat
    // and face up.
    const struct {
        const char* name;
        std::vector<std::pair<glm::vec3, float>> eulerAndZ;
        int expected;
    } cases[] = {
        {"first qualifies", {{{0, 0, 0}, 0}, {{0, 0, 0}, 0}}, 0},
        {"behind the layer's plane, then turned over, then turned about z only",
         {{{0, 0, 0}, 0.005f}, {{180, 0, 0}, 0}, {{0, 0, 35}, 0}}, 2},
        {"turned over along a slanted line", {{{180, 0, 35}, 0}, {{0, 0, 0}, 0}}, 1},
        {"none flat and face up", {{{180, 0, 0}, 0}, {{0, 0, 0}, -0.2f}}, -1},
        {"no pieces", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TexturePieceCreator* layer = MakeLayer<TexturePieceCreator>("Picture");
        for (const auto& [euler, z] : c.eulerAndZ) {
            BasePiece* piece = layer->CreatePiece(*Square(0, 0, 1), {0, 0, z}, glm::quat(1, 0, 0, 0), "P", {}, {}, {});
            // The turn is applied after creation, as a fold would do it: the mesh is built flat
            // and the transform alone turns it over.
            piece->transform()->SetLocalEulerAngles(euler);
            layer->pieceCache.push_back(piece);
            layer->polygonCache.push_back(Square(0, 0, 1));
        }
        // The result is an index into pieceCache, or -1 when no piece qualifies, so it has to be
        // checked before use.
        EXPECT_EQ(TexturePieceFitting::GetUncutPiece(*layer), c.expected);
    }
}

} // namespace
} // namespace crease::test
