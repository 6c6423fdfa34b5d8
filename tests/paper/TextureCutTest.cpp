#include "PaperFixture.h"

#include "paper/TestSliceComplex.h"
#include "paper/TextureCutter.h"
#include "paper/TextureFitter.h"

#include <functional>

namespace crease::test {
namespace {

std::shared_ptr<Texture2D> Opaque(int w, int h)
{
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, {(x + 1) / 256.0f, (y + 1) / 256.0f, 0.5f, 1.0f});
    return t;
}

// The same kind of picture held as bytes, as decoded pictures are: the cutter copies bytes then.
std::shared_ptr<Texture2D> OpaqueBytes(int w, int h)
{
    auto t = std::make_shared<Texture2D>(w, h);
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x + 1), static_cast<std::uint8_t>(y + 1), 128, 255});
    EXPECT_TRUE(t->SetPixels32(rgba));
    return t;
}

using PixelRule = std::function<bool(int x, int y)>;

// Each pixel of `cut` is the source's where `kept` says so and transparent (the source's first
// colour, alpha 0) elsewhere; reports the first few pixels that differ.
void ExpectKept(const Texture2D& source, const Texture2D& cut, const PixelRule& kept)
{
    ASSERT_EQ(cut.width(), source.width());
    ASSERT_EQ(cut.height(), source.height());
    const glm::vec4 first = source.GetPixel(0, 0);
    const glm::vec4 transparent(first.r, first.g, first.b, 0.0f);
    int wrong = 0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (cut.GetPixel(x, y) != (kept(x, y) ? source.GetPixel(x, y) : transparent) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << (kept(x, y) ? "should be kept" : "should not");
    EXPECT_EQ(wrong, 0);
}

const Ref<Polygon2D> UNIT = Square(0, 0, 1);

// An 8 × 8 picture over the unit square: pixel (x, y) covers [x / 8, (x + 1) / 8) across, and
// the centres' world coordinates are exact in binary, so edges can run through them.
TEST(TextureCut, KeepsExactlyThePixelsWhoseCentresAreInside)
{
    const Ref<Polygon2D> ring = Square(0.25, 0.375, 0.5);
    ring->AddHole(Square(0.5, 0.625, 0.25));
    const struct {
        const char* name;
        Ref<Polygon2D> cut;
        PixelRule inside;
    } cases[] = {
        // A cut on pixel edges keeps the pixels it covers, from its first column and row on.
        {"lower-left quarter", Square(0, 0, 0.5), [](int x, int y) { return x < 4 && y < 4; }},
        {"square with a hole", ring,
         [](int x, int y) { return x >= 2 && x < 6 && y >= 3 && y < 7 && !(x >= 4 && x < 6 && y >= 5 && y < 7); }},
        // Edges through pixel centres: a centre on an edge counts where the inside is to its left.
        {"columns to 4.5", Ring({{0, 0}, {0, 1}, {0.5625, 1}, {0.5625, 0}}), [](int x, int) { return x <= 4; }},
        {"columns from 4.5", Ring({{0.5625, 0}, {0.5625, 1}, {1, 1}, {1, 0}}), [](int x, int) { return x > 4; }},
        {"rows to 2.5", Ring({{0, 0}, {0, 0.3125}, {1, 0.3125}, {1, 0}}), [](int, int y) { return y <= 2; }},
        {"rows from 2.5", Ring({{0, 0.3125}, {0, 1}, {1, 1}, {1, 0.3125}}), [](int, int y) { return y > 2; }},
        {"under the diagonal", Ring({{0, 0}, {1, 1}, {1, 0}}), [](int x, int y) { return y < x; }},
        {"above the diagonal, counter-clockwise", Ring({{0, 0}, {1, 1}, {0, 1}}), [](int x, int y) { return y >= x; }},
        {"sheet past the picture", Square(-1, -1, 3), [](int, int) { return true; }},
        {"too small to hold a centre", Square(0.01, 0.01, 0.03), [](int, int) { return false; }},
        {"two points only", Ring({{0, 0}, {1, 1}}), [](int, int) { return false; }},
    };
    for (const std::shared_ptr<Texture2D>& source : {Opaque(8, 8), OpaqueBytes(8, 8)})
        for (const auto& c : cases)
            for (bool keepInside : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (keepInside ? ", inside" : ", outside") +
                             (source->HoldsBytes() ? ", bytes" : ", floats"));
                const auto cut = GameExtension::CutTextureWithPolygon(*source, *UNIT, *c.cut, keepInside);
                EXPECT_EQ(cut->HoldsBytes(), source->HoldsBytes()) << "a picture's bytes stay bytes";
                ExpectKept(*source, *cut, [&](int x, int y) { return c.inside(x, y) == keepInside; });
            }
}

// Pieces that tile the sheet, as cuts leave them, share every opaque pixel out exactly once,
// including pixels whose centres lie on a shared edge.
TEST(TextureCut, PiecesThatTileTheSheetKeepEachPixelOnce)
{
    const Ref<Polygon2D> sheet = Square(-1, 0, 2);
    const std::vector<Ref<Polygon2D>> pieces = {
        Ring({{-1, 0}, {-1, 2}, {0.0625, 2}, {0.0625, 1.0625}}),
        Ring({{-1, 0}, {0.0625, 1.0625}, {0.0625, 0}}),
        Ring({{0.0625, 0}, {0.0625, 2}, {1, 2}, {1, 0.6}}),
        Ring({{0.0625, 0}, {1, 0.6}, {1, 0}}),
    };
    const std::shared_ptr<Texture2D> source = Opaque(16, 16);
    std::vector<std::shared_ptr<Texture2D>> cuts;
    for (const Ref<Polygon2D>& piece : pieces)
        cuts.push_back(GameExtension::CutTextureWithPolygon(*source, *sheet, *piece, true));
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int keepers = 0;
            for (const auto& cut : cuts)
                keepers += cut->GetPixel(x, y).a > 0.0f;
            if (keepers != 1 && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") kept by " << keepers << " pieces";
        }
    EXPECT_EQ(wrong, 0);
}

TEST(TextureCut, TransparentPixelsStayTransparentAndCarryTheFirstPixelsColour)
{
    for (auto source : {Opaque(4, 4), OpaqueBytes(4, 4)})
    for (bool keepInside : {true, false}) {
        SCOPED_TRACE(source->HoldsBytes() ? "bytes" : "floats");
        const bool bytes = source->HoldsBytes();
        const glm::vec4 clear = bytes ? glm::vec4(Texture2D::Unit(153), Texture2D::Unit(204), Texture2D::Unit(51), 0.0f)
                                      : glm::vec4(0.9f, 0.8f, 0.7f, 0.0f);
        source->SetPixel(1, 1, clear);
        source->SetPixel(2, 2, clear);
        ASSERT_EQ(source->HoldsBytes(), bytes);
        const auto cut = GameExtension::CutTextureWithPolygon(*source, *UNIT, *Square(0.25, 0.25, 0.5), keepInside);
        const glm::vec4 first = source->GetPixel(0, 0);
        EXPECT_EQ(cut->GetPixel(1, 1), glm::vec4(first.r, first.g, first.b, 0.0f));
        EXPECT_EQ(cut->GetPixel(2, 2), glm::vec4(first.r, first.g, first.b, 0.0f));
        EXPECT_EQ(cut->GetPixel(1, 2).a, keepInside ? 1.0f : 0.0f);
        EXPECT_GT(cut->version(), 0u) << "the pixels are applied";
    }
}

TEST(TextureCut, TheScaledCutScalesAboutTheCentreOfItsBounds)
{
    // Square(0.2, 0.4, 0.2) about (0.3, 0.5): x 0.1 to 0.5 and y 0.375 to 0.625, in pixels 1 to 5
    // and 3.75 to 6.25.
    const auto source = Opaque(10, 10);
    const auto scaled = GameExtension::CutTextureWithPolygon(*source, *UNIT, *Square(0.2, 0.4, 0.2), true, {2.0f, 1.25f});
    ExpectKept(*source, *scaled, [](int x, int y) { return x >= 1 && x < 5 && y >= 4 && y < 6; });
}

TEST(TextureCut, TheCutAndItsLogLineInThePixelSpaceOfTheSheet)
{
    const Ref<Polygon2D> outline = Square(-1, -1, 2);
    const Ref<Polygon2D> triangle = Ring({{-1, -1}, {0, 0}, {1, -1}});
    EXPECT_EQ(Coords(*GameExtension::ToTexturePolygon(*outline, *triangle, 200, 200)),
              (std::vector<std::pair<double, double>>{{0, 0}, {100, 100}, {200, 0}}));
    LogCapture log;
    GameExtension::CutTextureWithPolygon(*Opaque(2, 2), *outline, *triangle, true);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "outline: Points (-1, -1) (-1, 1) (1, 1) (1, -1) cut: Points (-1, -1) (0, 0) (1, -1)"});
}

TEST(TextureCut, ASheetWithoutAreaGivesAnEmptyTexture)
{
    LogCapture log;
    const auto cut = GameExtension::CutTextureWithPolygon(*Opaque(4, 4), *Ring({{0, 0}, {0, 1}}), *UNIT, true);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->empty());
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

class TestSliceComplexTest : public PaperTest {};

// The whole pipeline on the sample component's data: a 100 × 100 picture over the middle of a
// 2 × 2 sheet, fitted (200 × 200, picture at columns and rows 50 to 149) and cut by the triangle
// whose pixel polygon is (0, 0), (100, 100), (200, 0).
TEST_F(TestSliceComplexTest, ShowsThePictureFittedToTheSheetAndCutByTheTriangle)
{
    GameObject* shown = engine.CreateGameObject("Shown", level->transform());
    auto* sample = shown->AddComponent<TestSliceComplex>();
    sample->texture = Opaque(100, 100);
    sample->material = std::make_shared<Material>("paper");
    sample->material->name = "Paper";
    sample->meshFilter = shown->AddComponent<MeshFilter>();

    sample->GenerateTexture();

    const Mesh& mesh = *sample->meshFilter->mesh;
    EXPECT_EQ(mesh.vertices(), (std::vector<glm::vec3>{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}));
    EXPECT_EQ(mesh.uv(), (std::vector<glm::vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    MeshRenderer* renderer = shown->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    ASSERT_TRUE(renderer->material);
    EXPECT_NE(renderer->material, sample->material);
    EXPECT_EQ(renderer->material->name, "Paper (Instance)");
    EXPECT_EQ(sample->material->mainTexture(), nullptr) << "the template is not changed";
    const std::shared_ptr<Texture2D> cut = renderer->material->mainTexture();
    ASSERT_TRUE(cut);

    const std::shared_ptr<Texture2D> fitted = GameExtension::GetTextureFitOutlinePolygon(
        *sample->texture, *Square(-1, -1, 2), *Square(-0.5, -0.5, 1));
    // Centre (x + 0.5, y + 0.5) inside the triangle: above its base, right of its left edge and,
    // on its right edge, counted in.
    ExpectKept(*fitted, *cut, [](int x, int y) {
        const bool onPicture = x >= 50 && x < 150 && y >= 50 && y < 150;
        return onPicture && y < x && x + y + 1 <= 200;
    });
}

} // namespace
} // namespace crease::test
