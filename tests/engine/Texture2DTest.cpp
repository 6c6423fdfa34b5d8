#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "core/Log.h"

namespace crease {
namespace {

TEST(Texture2DTest, SetGetAndApply)
{
    Texture2D texture(3, 2);
    EXPECT_EQ(texture.GetPixel(1, 1), glm::vec4(0.0f)); // starts transparent
    const std::uint64_t before = texture.version();
    texture.SetPixel(2, 1, {1, 0.5f, 0.25f, 1});
    EXPECT_EQ(texture.GetPixel(2, 1), glm::vec4(1, 0.5f, 0.25f, 1)); // readable before Apply
    EXPECT_EQ(texture.version(), before);
    texture.Apply();
    EXPECT_EQ(texture.version(), before + 1);

    // Reads outside clamp to the edge; writes outside are ignored.
    EXPECT_EQ(texture.GetPixel(9, 7), glm::vec4(1, 0.5f, 0.25f, 1));
    texture.SetPixel(-1, 0, {1, 1, 1, 1});
    texture.SetPixel(3, 0, {1, 1, 1, 1});
    for (const glm::vec4& p : texture.GetPixels()) EXPECT_NE(p, glm::vec4(1, 1, 1, 1));

    EXPECT_FALSE(texture.SetPixels(std::vector<glm::vec4>(5)));
    EXPECT_TRUE(texture.SetPixels(std::vector<glm::vec4>(6, glm::vec4(0, 1, 0, 1))));
    EXPECT_EQ(texture.GetPixel(0, 0), glm::vec4(0, 1, 0, 1));
}

// Row 0 is the bottom row: a PNG written and read back keeps every pixel in its place.
TEST(Texture2DTest, PngRoundTripKeepsTheBottomRowFirst)
{
    Texture2D texture(2, 3);
    texture.SetPixel(0, 0, {1, 0, 0, 1});     // bottom-left: red
    texture.SetPixel(1, 2, {0, 0, 1, 0.6f});  // top-right: translucent blue
    const auto path = std::filesystem::temp_directory_path() / "crease-texture-test.png";
    ASSERT_TRUE(texture.SavePNG(path.string()));
    auto loaded = Texture2D::LoadPNG(path.string());
    std::filesystem::remove(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width(), 2);
    EXPECT_EQ(loaded->height(), 3);
    EXPECT_EQ(loaded->GetPixel(0, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(loaded->GetPixel(1, 2).a, 0.6f, 1.0f / 255.0f);
    EXPECT_EQ(loaded->GetPixel(1, 2).b, 1.0f);
    EXPECT_EQ(loaded->GetPixel(1, 0), glm::vec4(0.0f));
}

TEST(Texture2DTest, UnreadableFilesGiveOneErrorNamingThem)
{
    LogCapture capture;
    EXPECT_EQ(Texture2D::LoadPNG("/nonexistent/cat.png"), nullptr);
    const auto errors = capture.Texts(LogLevel::Error);
    EXPECT_EQ(errors, std::vector<std::string>{"/nonexistent/cat.png: cannot open the picture"});
    std::string error;
    EXPECT_EQ(Texture2D::DecodePNG({'n', 'o', 't', 'p', 'n', 'g'}, "Pictures/Cat.png", error), nullptr);
    EXPECT_EQ(error.rfind("Pictures/Cat.png: not a readable PNG picture", 0), 0u) << error;
}

} // namespace
} // namespace crease
