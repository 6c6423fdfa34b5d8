#include "levels/ContactSheet.h"
#include "levels/LevelSession.h"

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "level/BaseLevel.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace crease::levels {
namespace {

namespace fs = std::filesystem;
using L = ContactSheetLayout;
const fs::path kAssets = CREASE_SOURCE_DIR "/assets";

glm::ivec2 CellOrigin(int k)
{
    return {L::PAD + (k % L::COLUMNS) * (L::CELL_WIDTH + L::PAD), L::PAD + (k / L::COLUMNS) * (L::CELL_HEIGHT + L::PAD)};
}

// The sheet's pixel, top row first, that shows world point p in image `which` (0 unfolded,
// 1 folded) of cell k.
glm::vec4 SeenAt(const Texture2D& sheet, int k, int which, const RasterView& view, glm::vec2 p)
{
    const glm::ivec2 cell = CellOrigin(k);
    const int x = static_cast<int>((p.x - view.min.x) / (view.max.x - view.min.x) * L::IMAGE);
    const int y = static_cast<int>((p.y - view.min.y) / (view.max.y - view.min.y) * L::IMAGE);
    const int sx = cell.x + L::PAD + which * (L::IMAGE + L::PAD) + x;
    const int sy = cell.y + L::CAPTION + L::PAD + (L::IMAGE - 1 - y);
    return sheet.GetPixel(sx, sheet.height() - 1 - sy);
}

// Pixels of caption line `line` (0 or 1) of cell k for which `test` holds.
template <typename F>
int CaptionPixels(const Texture2D& sheet, int k, int line, F test)
{
    const glm::ivec2 cell = CellOrigin(k);
    int count = 0;
    for (int y = cell.y + line * L::CAPTION / 2; y < cell.y + (line + 1) * L::CAPTION / 2; ++y)
        for (int x = cell.x; x < cell.x + L::CELL_WIDTH; ++x)
            count += test(sheet.GetPixel(x, sheet.height() - 1 - y)) ? 1 : 0;
    return count;
}

void ExpectNear(const glm::vec4& seen, const glm::vec3& want, float tolerance, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(seen[c], want[c], tolerance) << what << " channel " << c;
}

TEST(ContactSheet, ShowsEachLevelFlatAndFoldedWithItsOutcome)
{
    const fs::path file = fs::path(CREASE_BINARY_DIR) / "contact-sheet-test.png";
    std::string error;
    // Level2 in the wrong order fails and ends unfolded.
    const std::vector<SheetEntry> levels = {{"Level1", {0}}, {"Level2", {0, 1}}, {"Level3", {0, 1, 2}}, {"Level2", {1, 0}}};
    ASSERT_TRUE(WriteContactSheet(kAssets, levels, file, error)) << error;
    const auto sheet = Texture2D::LoadPNG(file.string());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width(), 3 * L::CELL_WIDTH + 4 * L::PAD);
    EXPECT_EQ(sheet->height(), 2 * L::CELL_HEIGHT + 3 * L::PAD);

    // Level1: the sheet spans x -2..2; its left half folds over x = 0 and its back shows the
    // picture, which lies over x 0..2.
    std::string why;
    auto level1 = LevelSession::Open(kAssets, "Level1", why);
    ASSERT_NE(level1, nullptr) << why;
    const RasterView view = ContactSheetView(level1->root());
    const glm::vec3 background(L::IMAGE_BACKGROUND);
    ExpectNear(SeenAt(*sheet, 0, 0, view, {-1.5f, 1.0f}), glm::vec3(1.0f), 0.02f, "white front paper, left half");
    ExpectNear(SeenAt(*sheet, 0, 0, view, {-2.2f, 2.1f}), background, 0.02f, "beside the sheet");
    ExpectNear(SeenAt(*sheet, 0, 1, view, {-1.5f, 1.0f}), background, 0.02f, "where the folded half was");
    const auto picture = level1->engine().resources().Load<Texture2D>("Pictures/Level1");
    ASSERT_NE(picture, nullptr);
    const glm::vec3 back(level1->level().paperBackCreator->color);
    for (const glm::vec2 p : {glm::vec2(0.5f, 1.2f), glm::vec2(1.0f, 0.0f), glm::vec2(1.4f, -1.0f)}) {
        const glm::vec4 texel = picture->GetPixel(static_cast<int>(p.x / 2.0f * picture->width()),
                                                  static_cast<int>((p.y + 1.5f) / 3.0f * picture->height()));
        // Before: the flat picture quad shows a faint copy (its material's alpha is 0.18) on
        // the white paper where the picture will be; after: the flap's back shows it whole.
        const float faint = 0.18f * texel.a;
        ExpectNear(SeenAt(*sheet, 0, 0, view, p), glm::vec3(texel) * faint + glm::vec3(1.0f - faint), 0.06f,
                   "the faint picture where it will be");
        ExpectNear(SeenAt(*sheet, 0, 1, view, p), glm::vec3(texel) * texel.a + back * (1.0f - texel.a), 0.06f,
                   "the folded flap shows the picture");
    }

    // Captions: the name in ink on every cell; green for a win with its picture, red for the
    // wrong order.
    auto ink = [](const glm::vec4& c) { return c.r < 0.4f && c.g < 0.4f && c.b < 0.4f; };
    auto green = [](const glm::vec4& c) { return c.g > c.r + 0.2f && c.g > c.b + 0.1f; };
    auto red = [](const glm::vec4& c) { return c.r > c.g + 0.3f && c.r > c.b + 0.3f; };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(CaptionPixels(*sheet, k, 0, ink), 50);
        EXPECT_EQ(CaptionPixels(*sheet, k, 1, green) > 50, k < 3);
        EXPECT_EQ(CaptionPixels(*sheet, k, 1, red) > 50, k == 3);
    }
}

TEST(ContactSheet, RefusesWhatItCannotShowOrWrite)
{
    const fs::path file = fs::path(CREASE_BINARY_DIR) / "contact-sheet-refused.png";
    struct Case {
        std::vector<SheetEntry> levels;
        fs::path png;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {{}, file, "no levels"},
        {{{"Level1", {0}}, {"Level404", {0}}}, file, "Level404"},
        {{{"Level1", {0}}}, "/nonexistent/folder/sheet.png", "/nonexistent/folder/sheet.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        std::string error;
        EXPECT_FALSE(WriteContactSheet(kAssets, c.levels, c.png, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

} // namespace
} // namespace crease::levels
