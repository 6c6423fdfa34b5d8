/*
 * Plays each level through and paints the results into a single PNG. WriteContactSheet sizes a
 * Canvas for all cells, then opens a session per level, fixes the view on the unfolded sheet,
 * renders it, taps the winning order, renders again through that same view and lets CheckAssembly
 * judge the picture. Canvas rows run from the top while textures run from the bottom, so pixels
 * are flipped on the way in and again on the way out. A missing font costs only the captions, but
 * a level that cannot be opened ends the run before a PNG is written.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "Assembly.h"
#include "LevelSession.h"
#include "Raster.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "level/BaseLevel.h"

namespace crease::levels {

namespace {

constexpr int IMAGE = ContactSheetLayout::IMAGE;
constexpr int PAD = ContactSheetLayout::PAD;
constexpr int CAPTION = ContactSheetLayout::CAPTION;
constexpr int COLUMNS = ContactSheetLayout::COLUMNS;
constexpr float TEXT_PX = 21.0f;
const glm::vec4 SHEET_BACKGROUND{0.86f, 0.86f, 0.85f, 1.0f};
const glm::vec4 CELL_BACKGROUND{0.95f, 0.95f, 0.94f, 1.0f};
const glm::vec4 INK{0.2f, 0.2f, 0.22f, 1.0f};
const glm::vec4 GOOD{0.15f, 0.5f, 0.25f, 1.0f};
const glm::vec4 BAD{0.75f, 0.15f, 0.12f, 1.0f};

// The sheet picture, top row first while it is being laid out.
struct Canvas {
    int width, height;
    std::vector<glm::vec4> pixels;
    // The cast comes before the multiplication, so the product is not computed in int.
    Canvas(int w, int h, glm::vec4 fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    void Blend(int x, int y, const glm::vec4& c, float coverage)
    {
        // Clipping happens here, so callers may pass shapes that run over the edge.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        glm::vec4& d = pixels[static_cast<std::size_t>(y) * width + x];
        const float a = c.a * coverage;
        // The result stays opaque whatever the source alpha. INK's red at half coverage over a
        // cell gives 0.2 * 0.5 + 0.95 * 0.5 = 0.575.
        d = glm::vec4(glm::vec3(c) * a + glm::vec3(d) * (1.0f - a), 1.0f);
    }
    void Fill(int x0, int y0, int w, int h, const glm::vec4& c)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Blend(x, y, c, 1.0f);
    }
    // A rendered image, whose row 0 is its bottom.
    void Place(int x0, int y0, const Texture2D& image)
    {
        // Row 0 of a 240 pixel high image lands on y0 + 239, its last row on y0.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                Blend(x0 + x, y0 + image.height() - 1 - y, image.GetPixel(x, y), 1.0f);
    }
    Texture2D ToTexture() const
    {
        Texture2D out(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.SetPixel(x, height - 1 - y, pixels[static_cast<std::size_t>(y) * width + x]);
        return out;
    }
};

// Font files store numbers high byte first. Widening before the shift keeps a set top bit out of a
// signed int.
std::uint32_t Big32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The game's typeface. stb_truetype trusts the file's table directory, so only a font whose
// tables lie inside the file is used.
class Font {
public:
    bool Load(const std::vector<std::filesystem::path>& candidates)
    {
        for (const auto& file : candidates) {
            std::ifstream in(file, std::ios::binary);
            if (!in)
                continue;
            // stb_truetype keeps a pointer into this buffer rather than a copy, so `bytes` must
            // stay unchanged for as long as `info` is used.
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // Plausible has to come first, since stbtt_InitFont follows the table directory
            // without knowing the file's size. A rejected file leads on to the next candidate.
            if (Plausible() && stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) != 0) {
                scale = stbtt_ScaleForPixelHeight(&info, TEXT_PX);
                int descent = 0, gap = 0;
                stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
                return loaded = true;
            }
        }
        return false;
    }
    // Writes text with its top at y; clipped at maxWidth.
    void Draw(Canvas& canvas, int x, int y, int maxWidth, const std::string& text, const glm::vec4& colour) const
    {
        if (!loaded)
            return;
        const int baseline = y + static_cast<int>(std::lround(ascent * scale));
        float pen = static_cast<float>(x);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Going through unsigned char keeps bytes from 128 up from becoming negative
            // codepoints.
            const int c = static_cast<unsigned char>(text[i]);
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
            int x0, y0, x1, y1;
            // The box is relative to the baseline with y down, so y0 is negative for a glyph that
            // rises above it.
            stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            // Text stops before the first glyph whose advance would pass the limit, so no letter
            // is cut in half.
            if (pen + advance * scale > x + maxWidth)
                break;
            // A space has an empty box: nothing is drawn, but the pen still moves below.
            if (w > 0 && h > 0) {
                std::vector<unsigned char> glyph(static_cast<std::size_t>(w) * h);
                stbtt_MakeCodepointBitmap(&info, glyph.data(), w, h, w, scale, scale, c);
                const int gx = static_cast<int>(std::lround(pen)) + x0;
                for (int gy = 0; gy < h; ++gy)
                    for (int g = 0; g < w; ++g)
                        canvas.Blend(gx + g, baseline + y0 + gy, colour, glyph[static_cast<std::size_t>(gy) * w + g] / 255.0f);
            }
            pen += advance * scale;
            if (i + 1 < text.size())
                pen += scale * stbtt_GetCodepointKernAdvance(&info, c, static_cast<unsigned char>(text[i + 1]));
        }
    }

private:
    // The directory is a 12 byte header, with the table count at byte 4, then 16 bytes per table,
    // holding its offset at 8 and length at 12. With 17 tables the file needs at least 12 + 272 =
    // 284 bytes.
    bool Plausible() const
    {
        if (bytes.size() < 12)
            return false;
        const std::size_t tables = (std::size_t(bytes[4]) << 8) | bytes[5];
        if (12 + tables * 16 > bytes.size())
            return false;
        for (std::size_t i = 0; i < tables; ++i) {
            const unsigned char* entry = bytes.data() + 12 + i * 16;
            // Summed in 64 bits: in 32, an offset of 0xFFFFFFFF with length 2 would wrap to 1 and
            // pass.
            if (std::uint64_t(Big32(entry + 8)) + Big32(entry + 12) > bytes.size())
                return false;
        }
        return true;
    }
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float scale = 1.0f;
    int ascent = 0;
    bool loaded = false;
};

} // namespace

RasterView ContactSheetView(GameObject& root)
{
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    ForEachDrawnVertex(root, [&](const glm::vec3& w) {
        lo = glm::min(lo, glm::vec2(w));
        hi = glm::max(hi, glm::vec2(w));
    });
    RasterView view;
    // With no vertex drawn, lo is still above hi, and a 2 by 2 square around the origin stands in.
    if (!(hi.x >= lo.x))
        lo = glm::vec2(-1.0f), hi = glm::vec2(1.0f);
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Half the longer side plus 12 percent: a 4 by 2 sheet gives 2.24, so the view is 4.48 wide
    // and high. The 0.01 floor keeps the view from shrinking to nothing when all vertices
    // coincide.
    const float half = std::max({hi.x - lo.x, hi.y - lo.y, 0.01f}) * 0.5f * 1.12f;
    view.min = centre - glm::vec2(half);
    view.max = centre + glm::vec2(half);
    view.width = view.height = IMAGE;
    view.background = ContactSheetLayout::IMAGE_BACKGROUND;
    view.lines = true;
    view.shadows = true;
    return view;
}

namespace {

// {2, 0, 1} becomes "order 2, 0, 1".
std::string OrderText(const std::vector<int>& order)
{
    std::string text = "order";
    for (std::size_t i = 0; i < order.size(); ++i)
        text += (i == 0 ? " " : ", ") + std::to_string(order[i]);
    return order.empty() ? "no folds" : text;
}

} // namespace

bool WriteContactSheet(const std::filesystem::path& assetsRoot, const std::vector<SheetEntry>& levels,
                       const std::filesystem::path& png, std::string& error,
                       const std::function<void(const std::string&)>& progress)
{
    if (levels.empty()) {
        error = png.string() + ": no levels to show";
        return false;
    }
    Font font;
    // The typeface is copied into the assets at build time; Debian's package has it too.
    // Without either the sheet still shows every level, uncaptioned, in the order given.
    font.Load({assetsRoot / "Fonts" / "Quicksand-Medium.ttf", "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf"});

    const int cellW = ContactSheetLayout::CELL_WIDTH, cellH = ContactSheetLayout::CELL_HEIGHT;
    // Fewer levels than COLUMNS make a narrower sheet; the empty list was turned away above, so
    // the division below never meets zero. Seven levels give 3 columns and (7 + 2) / 3 = 3 rows, a
    // canvas of 1622 by 1022.
    const int columns = std::min<int>(COLUMNS, static_cast<int>(levels.size()));
    const int rows = (static_cast<int>(levels.size()) + columns - 1) / columns;
    Canvas canvas(columns * cellW + (columns + 1) * PAD, rows * cellH + (rows + 1) * PAD, SHEET_BACKGROUND);

    for (std::size_t i = 0; i < levels.size(); ++i) {
        const SheetEntry& entry = levels[i];
        if (progress)
            progress(entry.name);
        std::string why;
        // The session dies at the end of each pass, giving back the log sink and key-value store
        // before the next one opens.
        std::unique_ptr<LevelSession> session = LevelSession::Open(assetsRoot, entry.name, why);
        if (!session) {
            error = entry.name + ": " + why;
            return false;
        }
        // Level 4 goes to column 1, row 1: cx = 14 + 536 = 550, cy = 14 + 336 = 350.
        const int cx = PAD + static_cast<int>(i % columns) * (cellW + PAD);
        const int cy = PAD + static_cast<int>(i / columns) * (cellH + PAD);
        canvas.Fill(cx, cy, cellW, cellH, CELL_BACKGROUND);

        // Taken before the taps, because folding changes what the sheet covers and both images
        // must share one scale.
        const RasterView view = ContactSheetView(session->root());
        canvas.Place(cx + PAD, cy + CAPTION + PAD, RenderFront(session->root(), view));
        // Tap runs frames until the turn ends or its frame limit is reached, so folds follow one
        // another.
        for (int line : entry.winningOrder)
            session->Tap(line);
        canvas.Place(cx + 2 * PAD + IMAGE, cy + CAPTION + PAD, RenderFront(session->root(), view));

        std::string outcome = session->won() ? "won" : "not won";
        glm::vec4 colour = session->won() ? GOOD : BAD;
        const BaseLevel& level = session->level();
        // Without a main image there is no picture to compare, and the caption tells only whether
        // the level was won.
        const std::string picture = level._meshFolder && level._meshFolder->mainImageTexture
                                        ? session->engine().resources().PathOf(level._meshFolder->mainImageTexture.get())
                                        : std::string();
        if (!picture.empty()) {
            const AssemblyResult assembly = CheckAssembly(*session, picture);
            if (assembly.ok()) {
                outcome += assembly.wrongPixels > 0 ? ", picture shown (" + std::to_string(assembly.wrongPixels) + " edge pixels off)"
                                                    : ", picture shown";
            } else {
                // A wrong picture turns even a won level red; a right one does not turn a lost
                // level green.
                colour = BAD;
                // Wrong pixels are named ahead of stray ones. With neither, ok() failed because no
                // opaque pixel was counted.
                outcome += assembly.wrongPixels > 0
                               ? ", " + std::to_string(assembly.wrongPixels) + " of " +
                                     std::to_string(assembly.opaquePixels) + " picture pixels wrong"
                               : assembly.strayPixels > 0 ? ", sheet beyond picture" : ", picture not checked";
            }
        }
        font.Draw(canvas, cx + PAD, cy + 6, cellW - 2 * PAD, entry.name + "   " + OrderText(entry.winningOrder), INK);
        font.Draw(canvas, cx + PAD, cy + 6 + CAPTION / 2, cellW - 2 * PAD, outcome, colour);
    }
    return WritePNG(canvas.ToTexture(), png, error);
}

} // namespace crease::levels
