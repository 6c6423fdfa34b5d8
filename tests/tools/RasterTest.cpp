#include "levels/Raster.h"

#include "engine/Engine.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>

namespace crease::levels {
namespace {

const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

void ExpectColour(const glm::vec4& seen, const glm::vec4& want, const char* what)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(seen[k], want[k], 1e-4f) << what << " channel " << k;
}

// Hand-made meshes under one root, drawn over the world square (0, 0)-(4, 4) at one pixel per
// world unit unless a test says otherwise.
class Raster : public ::testing::Test {
protected:
    Engine engine;
    GameObject* root = engine.CreateGameObject("Root");

    // A quad from (x0, y0) to (x1, y1) with corner depths bottom-left, top-left, top-right,
    // bottom-right, and UVs from (0, 0) at its bottom left to (1, 1) at its top right.
    MeshRenderer* Quad(glm::vec2 lo, glm::vec2 hi, glm::vec4 z, glm::vec4 colour, std::shared_ptr<Texture2D> texture = nullptr)
    {
        GameObject* object = engine.CreateGameObject("Quad", root->transform());
        auto mesh = std::make_shared<Mesh>();
        mesh->SetData({{lo.x, lo.y, z[0]}, {lo.x, hi.y, z[1]}, {hi.x, hi.y, z[2]}, {hi.x, lo.y, z[3]}}, {0, 1, 2, 0, 2, 3},
                      {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        object->AddComponent<MeshFilter>()->mesh = mesh;
        MeshRenderer* renderer = object->AddComponent<MeshRenderer>();
        renderer->material = std::make_shared<Material>("Paper");
        renderer->material->SetColor(colour);
        if (texture) {
            renderer->material->SetInt("_UsingTexture", 1);
            renderer->material->SetMainTexture(texture);
        }
        return renderer;
    }
    static std::shared_ptr<Texture2D> Texture(int w, int h, std::vector<glm::vec4> pixels)
    {
        auto t = std::make_shared<Texture2D>(w, h);
        t->SetPixels(pixels);
        return t;
    }
    Texture2D Render(int w = 4, int h = 4, RasterView view = {})
    {
        view.min = {0, 0};
        view.max = {4, 4};
        view.width = w;
        view.height = h;
        return RenderFront(*root, view);
    }
};

TEST_F(Raster, NearerFragmentsWinPerPixelWhateverTheOrder)
{
    // The flat far quad comes last in the tree; the tilted one crosses it: in front on the
    // left (z -1), behind on the right (z +1). A sort by object would show one of them whole.
    Quad({0, 0}, {4, 4}, glm::vec4(-1, -1, 1, 1), kRed);
    Quad({0, 0}, {4, 4}, glm::vec4(0), kBlue);
    const Texture2D image = Render();
    for (int y = 0; y < 4; ++y) {
        ExpectColour(image.GetPixel(0, y), kRed, "left, tilted quad nearer");
        ExpectColour(image.GetPixel(1, y), kRed, "left, tilted quad nearer");
        ExpectColour(image.GetPixel(2, y), kBlue, "right, flat quad nearer");
        ExpectColour(image.GetPixel(3, y), kBlue, "right, flat quad nearer");
    }
    // Where nothing is drawn, the background.
    RasterView clear;
    clear.background = kGreen;
    clear.min = {-4, 0};
    clear.max = {4, 4};
    clear.width = 8;
    clear.height = 4;
    ExpectColour(RenderFront(*root, clear).GetPixel(0, 0), kGreen, "outside every mesh");
}

TEST_F(Raster, TextureBottomLeftPixelSitsAtUVOrigin)
{
    // Pixel rows count from the bottom: red bottom left, green bottom right, blue top left.
    auto t = Texture(2, 2, {kRed, kGreen, kBlue, kWhite});
    Quad({0, 0}, {4, 4}, glm::vec4(0), kWhite, t);
    for (Sampling sampling : {Sampling::Nearest, Sampling::Bilinear}) {
        SCOPED_TRACE(sampling == Sampling::Nearest ? "nearest" : "bilinear");
        RasterView view;
        view.sampling = sampling;
        // Two image pixels over the quad: each centre on a texel centre.
        const Texture2D image = Render(2, 2, view);
        ExpectColour(image.GetPixel(0, 0), kRed, "bottom left");
        ExpectColour(image.GetPixel(1, 0), kGreen, "bottom right");
        ExpectColour(image.GetPixel(0, 1), kBlue, "top left");
        ExpectColour(image.GetPixel(1, 1), kWhite, "top right");
    }
    // Between texel centres the bilinear sampler mixes, the nearest one does not.
    RasterView view;
    const Texture2D fine = Render(4, 4, view);
    EXPECT_GT(fine.GetPixel(1, 0).g, 0.2f);
    EXPECT_GT(fine.GetPixel(1, 0).r, 0.5f);
    view.sampling = Sampling::Nearest;
    ExpectColour(Render(4, 4, view).GetPixel(1, 0), kRed, "nearest texel");
}

TEST_F(Raster, SeeThroughPicturesBlendOverWhatIsBehind)
{
    // Picture nearer than the blue paper but first in the tree: it must still be drawn after
    // the opaque paper and blend over it. Texels: clear, half red, opaque red tinted by the
    // material colour, and an almost clear one that is discarded.
    auto t = Texture(4, 1, {{1, 0, 0, 0}, {1, 0, 0, 0.5f}, kRed, {1, 0, 0, 0.003f}});
    Quad({0, 0}, {4, 4}, glm::vec4(-0.01f), {1, 1, 1, 1}, t);
    MeshRenderer* paper = Quad({0, 0}, {4, 4}, glm::vec4(0), kBlue);
    RasterView view;
    view.sampling = Sampling::Nearest;
    Texture2D image = Render(4, 4, view);
    ExpectColour(image.GetPixel(0, 2), kBlue, "clear texel");
    ExpectColour(image.GetPixel(1, 2), {0.5f, 0, 0.5f, 1}, "half texel");
    ExpectColour(image.GetPixel(2, 2), kRed, "opaque texel");
    ExpectColour(image.GetPixel(3, 2), kBlue, "discarded texel");

    // With nothing behind, a clear background keeps the coverage in alpha.
    paper->gameObject()->SetActive(false);
    image = Render(4, 4, view);
    ExpectColour(image.GetPixel(0, 0), glm::vec4(0), "nothing behind a clear texel");
    EXPECT_NEAR(image.GetPixel(1, 0).a, 0.5f, 1e-4f);
    EXPECT_NEAR(image.GetPixel(2, 0).a, 1.0f, 1e-4f);
}

TEST_F(Raster, PiecesSharingAnEdgeBlendOnceOverIt)
{
    // Two half-clear quads meet at x = 2.5, which runs through the centres of pixel column 2:
    // the seam must be covered once, not blended twice or left open.
    const glm::vec4 half{1, 0, 0, 0.5f};
    Quad({0, 0}, {2.5f, 4}, glm::vec4(0), half);
    Quad({2.5f, 0}, {4, 4}, glm::vec4(0), half);
    const Texture2D image = Render();
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_NEAR(image.GetPixel(x, y).a, 0.5f, 1e-4f) << x << ", " << y;
}

TEST_F(Raster, TurnedFlapsShowAndHiddenOnesDoNot)
{
    MeshRenderer* flap = Quad({0, 0}, {2, 4}, glm::vec4(-0.1f), kRed);
    Quad({0, 0}, {4, 4}, glm::vec4(0), kBlue);
    // Half a turn about the line x = 2 mirrors the flap onto the right half, face down.
    GameObject* pivot = engine.CreateGameObject("Pivot", root->transform());
    pivot->transform()->SetPosition({2, 0, 0});
    flap->transform()->SetParent(pivot->transform(), true);
    pivot->transform()->SetEulerAngles({0, 180, 0});
    Texture2D image = Render();
    ExpectColour(image.GetPixel(0, 1), kBlue, "where the flap was");
    ExpectColour(image.GetPixel(3, 1), kBlue, "the flap lies behind the paper now");
    pivot->transform()->SetPosition({2, 0, -1});
    image = Render();
    ExpectColour(image.GetPixel(3, 1), kRed, "the turned flap in front");
    flap->SetEnabled(false);
    ExpectColour(Render().GetPixel(3, 1), kBlue, "a disabled renderer");
}

TEST_F(Raster, FoldLinesAndShadowsOnlyWhenAsked)
{
    Quad({0, 0}, {4, 4}, glm::vec4(0), kWhite);
    // A flap lifted well off the paper throws a shadow down and to the right of it.
    Quad({0, 2}, {2, 4}, glm::vec4(-0.5f), kWhite);
    LineRenderer* line = engine.CreateGameObject("Line")->AddComponent<LineRenderer>();
    line->positions = {{0, 0.5f, 0}, {4, 0.5f, 0}};
    line->width = 0.6f;
    line->color = kRed;
    RasterView view;
    view.min = {0, 0};
    view.max = {4, 4};
    view.width = view.height = 40;
    Texture2D plain = RenderFront(*root, view);
    ExpectColour(plain.GetPixel(20, 5), kWhite, "no line");
    ExpectColour(plain.GetPixel(20, 30), kWhite, "no shadow");
    view.lines = view.shadows = true;
    Texture2D full = RenderFront(*root, view);
    ExpectColour(full.GetPixel(20, 5), kRed, "the line's middle");
    EXPECT_LT(full.GetPixel(20, 30).r, 0.97f) << "the shadow just right of the flap";
    ExpectColour(full.GetPixel(10, 30), kWhite, "the flap covers its own shadow");
}

TEST_F(Raster, BrokenMeshDataDrawsWhatItCanAndNothingElse)
{
    // Level files are outside input: far-off and non-finite corners and texture coordinates.
    // Nothing may overflow on its way to a pixel index.
    auto t = Texture(1, 1, {kRed});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MeshRenderer* far = Quad({0, 0}, {1e30f, 4}, glm::vec4(0), kWhite, t);
    far->gameObject()->GetComponent<MeshFilter>()->mesh->SetUV({{nan, 0}, {1e30f, -1e30f}, {0, 1}, {1, 0}});
    Quad({0, 0}, {nan, 4}, glm::vec4(0), kGreen);
    Quad({2, 2}, {4, 4}, glm::vec4(-1), kBlue);
    LineRenderer* line = engine.CreateGameObject("Line")->AddComponent<LineRenderer>();
    line->positions = {{-1e30f, 1, 0}, {nan, 1, 0}};
    RasterView view;
    view.lines = true;
    const Texture2D image = Render(4, 4, view);
    ExpectColour(image.GetPixel(3, 3), kBlue, "the sound quad");
    // The one-texel texture shows red whatever the coordinates; the quad with a corner at
    // infinity draws nothing over it.
    ExpectColour(image.GetPixel(0, 0), kRed, "a quad reaching far beyond the view covers it");
}

TEST(RasterPNG, WritesTopRowFirst)
{
    Texture2D image(2, 3);
    image.SetPixel(0, 0, kRed);  // bottom left
    image.SetPixel(1, 2, kBlue); // top right
    const std::filesystem::path file = std::filesystem::path(CREASE_BINARY_DIR) / "raster-orientation.png";
    std::string error;
    ASSERT_TRUE(WritePNG(image, file, error)) << error;
    const auto back = Texture2D::LoadPNG(file.string());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width(), 2);
    ASSERT_EQ(back->height(), 3);
    ExpectColour(back->GetPixel(0, 0), kRed, "bottom left");
    ExpectColour(back->GetPixel(1, 2), kBlue, "top right");
    EXPECT_FALSE(WritePNG(Texture2D(), file, error));
    EXPECT_FALSE(WritePNG(image, "/nonexistent/dir/x.png", error));
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
}

} // namespace
} // namespace crease::levels
