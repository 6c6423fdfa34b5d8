/*
 * Checks how a texture stores, reads back, uploads and saves its pixels. Floats go in through
 * SetPixel or SetPixels and bytes through SetPixels32, and HoldsBytes tells which form the texture
 * holds at that moment. GetPixel and GetPixels32 then read the same pixels as floats or as bytes,
 * whichever form is kept. The PNG tests send pixels through a temporary file, and compare failure
 * messages taken from the log or from an error string.
 */
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/Log.h"

namespace crease {
namespace {

TEST(Texture2DTest, SetGetAndApply)
{
    // Six pixels, three wide and two high, so the valid corners run from (0, 0) to (2, 1).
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
    // Clamped like reads, these would paint (0, 0) and (2, 0); indexed as y * 3 + x without a
    // check, (3, 0) would spill into (0, 1). The loop finds white in either case.
    texture.SetPixel(-1, 0, {1, 1, 1, 1});
    texture.SetPixel(3, 0, {1, 1, 1, 1});
    for (const glm::vec4& p : texture.GetPixels()) EXPECT_NE(p, glm::vec4(1, 1, 1, 1));

    // The size must match the pixel count exactly: 5 is refused and 6 is taken.
    EXPECT_FALSE(texture.SetPixels(std::vector<glm::vec4>(5)));
    EXPECT_TRUE(texture.SetPixels(std::vector<glm::vec4>(6, glm::vec4(0, 1, 0, 1))));
    EXPECT_EQ(texture.GetPixel(0, 0), glm::vec4(0, 1, 0, 1));
}

// Pictures keep a byte a channel; a colour that bytes cannot hold exactly turns the texture into
// floats, and every pixel reads back what was written either way.
TEST(Texture2DTest, BytesUntilAColourNeedsMore)
{
    const float b51 = Texture2D::Unit(51), b204 = Texture2D::Unit(204);
    const struct {
        const char* name;
        glm::vec4 colour;
        bool staysBytes;
    } cases[] = {
        {"whole bytes", {b51, b204, 1.0f, 0.0f}, true},
        {"a half", {0.5f, b204, 1.0f, 1.0f}, false},
        {"a byte off by one step of a float", {std::nextafter(b51, 1.0f), b204, 1.0f, 1.0f}, false},
        {"above one", {1.5f, 0.0f, 0.0f, 1.0f}, false},
        {"below zero", {-0.25f, 0.0f, 0.0f, 1.0f}, false},
        {"not a number", {std::nanf(""), 0.0f, 0.0f, 1.0f}, false},
    };
    // Each case starts from a fresh byte texture and writes only the right pixel, so the left one
    // shows whether switching to floats disturbs its neighbours.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D texture(2, 1);
        ASSERT_TRUE(texture.SetPixels32({10, 20, 30, 255, 40, 50, 60, 128}));
        ASSERT_TRUE(texture.HoldsBytes());
        texture.SetPixel(1, 0, c.colour);
        EXPECT_EQ(texture.HoldsBytes(), c.staysBytes);
        EXPECT_EQ(texture.GetPixel(0, 0), glm::vec4(Texture2D::Unit(10), Texture2D::Unit(20), Texture2D::Unit(30), 1.0f));
        const glm::vec4 back = texture.GetPixel(1, 0);
        for (int k = 0; k < 4; ++k) {
            // NaN compares unequal to itself, so an equality check would fail even when the value
            // came back intact.
            if (std::isnan(c.colour[k])) {
                EXPECT_TRUE(std::isnan(back[k]));
            } else {
                EXPECT_EQ(back[k], c.colour[k]);
            }
        }
        // What goes to the GPU: bytes as they are, floats rounded and clamped.
        const std::vector<std::uint8_t> rgba = texture.GetPixels32();
        ASSERT_EQ(rgba.size(), 8u);
        EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<std::uint8_t>{10, 20, 30, 255}));
        // Index 4 is the red channel of the right pixel, which was written as Unit(51).
        if (c.staysBytes) {
            EXPECT_EQ(rgba[4], 51);
        }
    }
    Texture2D texture(2, 2);
    // 2 x 2 pixels at four bytes each need 16, so 15 is one short.
    EXPECT_FALSE(texture.SetPixels32(std::vector<std::uint8_t>(15))) << "four bytes a pixel";
    EXPECT_TRUE(texture.SetPixels({glm::vec4(b51), glm::vec4(1), glm::vec4(0), glm::vec4(b204)}));
    EXPECT_TRUE(texture.HoldsBytes()) << "whole bytes given as floats are kept as bytes";
    EXPECT_TRUE(texture.SetPixels(std::vector<glm::vec4>(4, glm::vec4(0.5f))));
    EXPECT_FALSE(texture.HoldsBytes());
    // 0.5 * 255 is 127.5, which goes up to 128 in all 16 channels.
    EXPECT_EQ(texture.GetPixels32(), std::vector<std::uint8_t>(16, 128)) << "0.5 rounds half up, as the upload did";
}

// Row 0 is the bottom row: a PNG written and read back keeps every pixel in its place.
TEST(Texture2DTest, PngRoundTripKeepsTheBottomRowFirst)
{
    // Width and height differ, so swapping them would show. The two painted corners are diagonal
    // opposites, so a flip along either axis would move them.
    Texture2D texture(2, 3);
    texture.SetPixel(0, 0, {1, 0, 0, 1});     // bottom-left: red
    texture.SetPixel(1, 2, {0, 0, 1, 0.6f});  // top-right: translucent blue
    const auto path = std::filesystem::temp_directory_path() / "crease-texture-test.png";
    ASSERT_TRUE(texture.SavePNG(path.string()));
    auto loaded = Texture2D::LoadPNG(path.string());
    // Removed before the checks, because a failing ASSERT returns at once and would leave the
    // picture behind.
    std::filesystem::remove(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width(), 2);
    EXPECT_EQ(loaded->height(), 3);
    EXPECT_TRUE(loaded->HoldsBytes()) << "a decoded picture keeps its bytes";
    EXPECT_EQ(loaded->GetPixel(0, 0), glm::vec4(1, 0, 0, 1));
    // Alpha passes through a byte, so it may be off by up to one step of 1/255, while 0 and 1
    // survive exactly.
    EXPECT_NEAR(loaded->GetPixel(1, 2).a, 0.6f, 1.0f / 255.0f);
    EXPECT_EQ(loaded->GetPixel(1, 2).b, 1.0f);
    EXPECT_EQ(loaded->GetPixel(1, 0), glm::vec4(0.0f));
}

TEST(Texture2DTest, UnreadableFilesGiveOneErrorNamingThem)
{
    // Must exist before the first load to collect its error. Texts does not empty it: the later
    // check lists the first message again, ahead of the two new ones.
    LogCapture capture;
    EXPECT_EQ(Texture2D::LoadPNG("/nonexistent/cat.png"), nullptr);
    const auto errors = capture.Texts(LogLevel::Error);
    EXPECT_EQ(errors, std::vector<std::string>{"/nonexistent/cat.png: cannot open the picture"});
    // A folder opens as a file on Linux; reading it must still fail.
    const std::string folder = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(Texture2D::LoadPNG(folder), nullptr);
    Texture2D one(1, 1);
    EXPECT_FALSE(one.SavePNG("/nonexistent/cat.png"));
    EXPECT_EQ(capture.Texts(LogLevel::Error),
              (std::vector<std::string>{"/nonexistent/cat.png: cannot open the picture", folder + ": cannot open the picture",
                                        "/nonexistent/cat.png: cannot write the picture"}));
    std::string error;
    // The name is only a label for the message, since the bytes come straight from memory.
    EXPECT_EQ(Texture2D::DecodePNG({'n', 'o', 't', 'p', 'n', 'g'}, "Pictures/Cat.png", error), nullptr);
    // rfind with position 0 matches only at the start, so further detail may follow the prefix.
    EXPECT_EQ(error.rfind("Pictures/Cat.png: not a readable PNG picture", 0), 0u) << error;
}

} // namespace
} // namespace crease
