#include "engine/SvgDrawing.h"
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace crease {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<Texture2D> Draw(const std::string& svg, std::string* error = nullptr)
{
    std::string why;
    auto t = Texture2D::DecodeSVG(std::vector<unsigned char>(svg.begin(), svg.end()), "test.svg", why);
    if (error) *error = why;
    EXPECT_TRUE(t || error) << why;
    return t;
}

std::string Svg(int w, int h, const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\">" + body + "</svg>";
}

// Pixel (x, y) counted from the top-left, as the drawing's own coordinates run.
glm::vec4 At(const Texture2D& t, int x, int y) { return t.GetPixel(x, t.height() - 1 - y); }

double AlphaSum(const Texture2D& t)
{
    double sum = 0;
    for (const glm::vec4& p : t.GetPixels()) sum += p.a;
    return sum;
}

void ExpectColour(const glm::vec4& got, const glm::vec4& want, const std::string& what, float tolerance = 0.01f)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[k], want[k], tolerance) << what << ", channel " << k;
}

// What each element and attribute draws, on drawings small enough to reason about pixel by pixel.
TEST(SvgPictureTest, ShapesPaintsAndCoverage)
{
    const glm::vec4 red{1, 0, 0, 1}, clear{0, 0, 0, 0};

    // Pixel-aligned rect: exact colour inside, nothing outside; the picture keeps the drawing's size.
    auto rect = Draw(Svg(10, 8, R"svg(<rect x="2" y="1" width="5" height="3" fill="#ff0000"/>)svg"));
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width(), 10);
    EXPECT_EQ(rect->height(), 8);
    ExpectColour(At(*rect, 2, 1), red, "rect's top-left pixel");
    ExpectColour(At(*rect, 6, 3), red, "rect's bottom-right pixel");
    ExpectColour(At(*rect, 7, 3), clear, "right of the rect");
    ExpectColour(At(*rect, 2, 4), clear, "below the rect");
    EXPECT_NEAR(AlphaSum(*rect), 15, 1e-3);

    // A half-covered column is half transparent, same colour.
    auto half = Draw(Svg(4, 2, R"svg(<rect x="0.5" width="2" height="2" fill="#00f"/>)svg"));
    ASSERT_TRUE(half);
    ExpectColour(At(*half, 0, 0), {0, 0, 1, 0.5f}, "left edge column");
    ExpectColour(At(*half, 1, 0), {0, 0, 1, 1}, "inside");
    ExpectColour(At(*half, 2, 0), {0, 0, 1, 0.5f}, "right edge column");

    // Area coverage: a circle's pixels add up to its area; an ellipse's too, after a transform.
    auto circle = Draw(Svg(40, 40, R"svg(<circle cx="20" cy="20" r="12.5" fill="black"/>)svg"));
    ASSERT_TRUE(circle);
    EXPECT_NEAR(AlphaSum(*circle), 3.14159265 * 12.5 * 12.5, 1.0);
    auto ellipse = Draw(Svg(60, 40, R"svg(<g transform="translate(30 20) scale(2 1)"><ellipse rx="10" ry="15" fill="black"/></g>)svg"));
    ASSERT_TRUE(ellipse);
    EXPECT_NEAR(AlphaSum(*ellipse), 3.14159265 * 20 * 15, 2.0);

    // Even-odd leaves the inner square open, nonzero (both drawn the same way round) fills it.
    const std::string squares = "M0 0 H10 V10 H0 Z M3 3 H7 V7 H3 Z";
    auto evenOdd = Draw(Svg(10, 10, "<path fill-rule=\"evenodd\" d=\"" + squares + "\"/>"));
    auto nonZero = Draw(Svg(10, 10, "<path d=\"" + squares + "\"/>"));
    ASSERT_TRUE(evenOdd && nonZero);
    EXPECT_NEAR(AlphaSum(*evenOdd), 100 - 16, 1e-3);
    EXPECT_NEAR(AlphaSum(*nonZero), 100, 1e-3);

    // Relative commands, curves and arcs end where they should: a closed half disc of radius 5.
    auto arc = Draw(Svg(20, 20, R"svg(<path d="m5 10 a5 5 0 0 1 10 0 z" fill="black"/>)svg"));
    ASSERT_TRUE(arc);
    EXPECT_NEAR(AlphaSum(*arc), 3.14159265 * 25 / 2, 0.5);
    ExpectColour(At(*arc, 10, 7), {0, 0, 0, 1}, "above the arc's chord");
    ExpectColour(At(*arc, 10, 12), clear, "below the chord");
    auto quad = Draw(Svg(20, 20, R"svg(<path d="M0 20 Q10 -20 20 20 Z"/>)svg"));
    ASSERT_TRUE(quad);
    EXPECT_NEAR(AlphaSum(*quad), 2.0 / 3.0 * 20 * 20, 1.0); // a parabola's segment: 2/3 of its box

    // Strokes: width, butt and round caps, dashes.
    auto butt = Draw(Svg(20, 10, R"svg(<path d="M5 5 H15" stroke="#000" stroke-width="4"/>)svg"));
    auto round = Draw(Svg(20, 10, R"svg(<path d="M5 5 H15" stroke="#000" stroke-width="4" stroke-linecap="round"/>)svg"));
    auto dashed = Draw(Svg(20, 10, R"svg(<path d="M0 5 H20" stroke="#000" stroke-width="2" stroke-dasharray="4 2"/>)svg"));
    ASSERT_TRUE(butt && round && dashed);
    EXPECT_NEAR(AlphaSum(*butt), 10 * 4, 1e-3);
    EXPECT_NEAR(AlphaSum(*round), 10 * 4 + 3.14159265 * 4, 0.3);
    ExpectColour(At(*dashed, 1, 5), {0, 0, 0, 1}, "first dash");
    ExpectColour(At(*dashed, 4, 5), clear, "first gap");
    ExpectColour(At(*dashed, 6, 5), {0, 0, 0, 1}, "second dash");
    EXPECT_NEAR(AlphaSum(*dashed), (4 + 4 + 4 + 2) * 2, 1e-3); // dashes at 0, 6, 12, 18..20

    // Opacity: on a shape it scales the paint; on a group it blends the finished group, so the
    // overlap of its two shapes is not darker than the rest.
    auto group = Draw(Svg(30, 10, R"svg(<g opacity="0.5"><rect width="20" height="10"/><rect x="10" width="20" height="10"/></g>)svg"));
    auto each = Draw(Svg(30, 10, R"svg(<rect width="20" height="10" opacity="0.5"/><rect x="10" width="20" height="10" opacity="0.5"/>)svg"));
    ASSERT_TRUE(group && each);
    EXPECT_NEAR(At(*group, 15, 5).a, 0.5f, 0.01f);
    EXPECT_NEAR(At(*each, 15, 5).a, 0.75f, 0.01f);

    // A clip path (even-odd, with a hole) keeps only what lies inside it.
    auto clipped = Draw(Svg(10, 10, R"svg(<defs><clipPath id="c"><path clip-rule="evenodd" d="M0 0 H10 V10 H0 Z M2 2 H8 V8 H2 Z"/></clipPath></defs>
        <rect width="10" height="10" fill="#0f0" clip-path="url(#c)"/>)svg"));
    ASSERT_TRUE(clipped);
    EXPECT_NEAR(AlphaSum(*clipped), 100 - 36, 1e-3);
    ExpectColour(At(*clipped, 5, 5), clear, "inside the clip's hole");

    // A vertical linear gradient over the shape's box; a pattern tile repeats; <use> with a
    // transform draws what it refers to; a viewBox scales everything.
    auto gradient = Draw(Svg(4, 11, R"svg(<defs><linearGradient id="g" x2="0" y2="1"><stop offset="0" stop-color="#000"/>
        <stop offset="1" stop-color="#fff"/></linearGradient></defs><rect width="4" height="11" fill="url(#g)"/>)svg"));
    ASSERT_TRUE(gradient);
    ExpectColour(At(*gradient, 1, 5), {0.5f, 0.5f, 0.5f, 1}, "gradient's middle row");
    EXPECT_LT(At(*gradient, 1, 1).r, At(*gradient, 1, 9).r);
    auto pattern = Draw(Svg(12, 4, R"svg(<defs><pattern id="p" width="4" height="4" patternUnits="userSpaceOnUse">
        <rect width="2" height="4" fill="#f00"/></pattern></defs><rect width="12" height="4" fill="url(#p)"/>)svg"));
    ASSERT_TRUE(pattern);
    for (int x : {0, 4, 8}) ExpectColour(At(*pattern, x, 2), red, "tile's red half at " + std::to_string(x));
    for (int x : {2, 6, 10}) EXPECT_LT(At(*pattern, x + 1, 2).a, 0.01f) << "tile's empty half at " << x;
    auto used = Draw(Svg(20, 20, R"svg(<defs><rect id="r" width="4" height="4" fill="#f00"/></defs>
        <use href="#r" transform="translate(10 12)"/>)svg"));
    ASSERT_TRUE(used);
    ExpectColour(At(*used, 11, 13), red, "the used rect, moved");
    EXPECT_NEAR(AlphaSum(*used), 16, 1e-3);
    auto viewBox = Draw(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 10 10"><rect width="5" height="5"/></svg>)svg");
    ASSERT_TRUE(viewBox);
    EXPECT_NEAR(AlphaSum(*viewBox), 100, 1e-3);
    // A drawing inside the drawing fills its viewport ("slice") and nothing outside it.
    auto nested = Draw(Svg(10, 10, R"svg(<svg x="2" y="3" width="4" height="4" viewBox="0 0 2 1" preserveAspectRatio="xMidYMid slice">
        <rect width="2" height="1" fill="#f00"/></svg>)svg"));
    ASSERT_TRUE(nested);
    EXPECT_NEAR(AlphaSum(*nested), 16, 1e-3);
    ExpectColour(At(*nested, 2, 3), red, "the viewport's corner");
    ExpectColour(At(*nested, 1, 3), clear, "left of the viewport");
}

// Damaged or unsupported files: nothing, and an error that names the file and the fault.
TEST(SvgPictureTest, FaultsAreNamed)
{
    struct Case {
        const char* svg;
        const char* says;
    };
    const Case cases[] = {
        {"", "there is no element"},
        {"not a drawing at all", "there is no element"},
        {"<svg width=\"10\" height=\"10\"><rect width=\"4\" height=\"4\">", "<rect> (line 1) is not closed"},
        {"<svg width=\"10\" height=\"10\"></g></svg>", "</g> closes <svg>"},
        {"<svg width=\"10\" height=\"10\"><rect width=4/></svg>", "attribute width is not quoted"},
        {"<png/>", "the top element is <png>, not <svg>"},
        {"<svg width=\"0\" height=\"10\"/>", "width and height from 1 to 4096"},
        {"<svg width=\"9000\" height=\"10\"/>", "width and height from 1 to 4096"},
        {"<svg width=\"4096\" height=\"4096\"/>", "at most 4194304 pixels in all"},
        {"<svg width=\"ten\" height=\"10\"/>", "width \"ten\" is not a length"},
        {"<svg width=\"10\" height=\"10\">\n<text>hi</text></svg>", "line 2: <text>: is not drawn"},
        {"<svg width=\"10\" height=\"10\"><rect width=\"4\" height=\"4\" fill=\"#12\"/></svg>", "\"#12\" is not a colour"},
        {"<svg width=\"10\" height=\"10\"><rect width=\"4\" height=\"4\" fill=\"url(#nope)\"/></svg>", "no element has that id"},
        {"<svg width=\"10\" height=\"10\"><path d=\"M1 1 X 3\"/></svg>", "unknown command 'X'"},
        {"<svg width=\"10\" height=\"10\"><path d=\"M1 1 L 3\"/></svg>", "needs 2 numbers"},
        {"<svg width=\"10\" height=\"10\"><path d=\"M1 1 A 2 2 0 2 1 3 3\"/></svg>", "flag must be 0 or 1"},
        {"<svg width=\"10\" height=\"10\"><g transform=\"spin(3)\"/></svg>", "is not a transform"},
        {"<svg width=\"10\" height=\"10\"><rect width=\"4\" height=\"4\" mask=\"url(#m)\"/></svg>", "mask is not drawn"},
        {"<svg width=\"10\" height=\"10\"><g id=\"a\"><use href=\"#a\"/></g></svg>", "nested too deep"},
        {"<svg width=\"10\" height=\"10\"><defs><pattern id=\"p\" width=\"2\" height=\"2\" patternUnits=\"userSpaceOnUse\">"
         "<rect width=\"2\" height=\"2\" fill=\"url(#p)\"/></pattern></defs><rect width=\"9\" height=\"9\" fill=\"url(#p)\"/></svg>",
         "painted with another pattern"},
        {"<svg width=\"10\" height=\"10\"><g opacity=\".5\"><g opacity=\".5\"><g opacity=\".5\"><g opacity=\".5\">"
         "<g opacity=\".5\"><rect width=\"2\" height=\"2\"/></g></g></g></g></g></svg>", "group opacity is nested more than 4 deep"},
    };
    // Elements nested without end (a damaged file) are refused before they reach the stack.
    std::string deep = "<svg width=\"10\" height=\"10\">";
    for (int k = 0; k < 100000; ++k) deep += "<g>";
    std::string error;
    EXPECT_EQ(Texture2D::DecodeSVG(std::vector<unsigned char>(deep.begin(), deep.end()), "Pictures/Deep.svg", error), nullptr);
    EXPECT_NE(error.find("nested more than 256 deep"), std::string::npos) << error;
    for (const Case& c : cases) {
        const std::string svg = c.svg;
        std::string error;
        EXPECT_EQ(Texture2D::DecodeSVG(std::vector<unsigned char>(svg.begin(), svg.end()), "Pictures/Bad.svg", error), nullptr) << c.svg;
        EXPECT_EQ(error.rfind("Pictures/Bad.svg: not a drawing the game can read (", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << "for " << c.svg << ": " << error;
    }
}

std::vector<fs::path> ShippedDrawings()
{
    std::vector<fs::path> out;
    const fs::path assets = fs::path(CREASE_SOURCE_DIR) / "assets";
    for (const auto& e : fs::recursive_directory_iterator(assets)) {
        const fs::path rel = fs::relative(e.path(), assets);
        const std::string top = rel.begin()->string();
        if (e.path().extension() == ".svg" && (top == "Pictures" || top == "Themes")) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<unsigned char> Asset(const fs::path& rel)
{
    std::ifstream in(fs::path(CREASE_SOURCE_DIR) / "assets" / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A drawing drawn in bands of any height has the bytes of one drawn in a single band, where
// the bands cut through shapes, strokes, clip masks, group layers, nested drawings and pattern
// tiles (whose rows an edge crosses before the band starts).
TEST(SvgPictureTest, BandsDrawTheSameBytesAsOneBand)
{
    const std::string mixed = Svg(23, 29, R"svg(
        <defs>
          <clipPath id="c"><circle cx="11" cy="14" r="9.3"/></clipPath>
          <linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#204080"/><stop offset="1" stop-color="#f0c040" stop-opacity="0.5"/></linearGradient>
          <pattern id="p" width="3.5" height="4.25" patternUnits="userSpaceOnUse"><rect width="1.5" height="2" fill="#c03030"/></pattern>
        </defs>
        <rect x="0.3" y="0.7" width="22" height="27.6" fill="url(#g)"/>
        <g clip-path="url(#c)" opacity="0.6"><rect x="2" y="3" width="19" height="22" fill="url(#p)" stroke="#000" stroke-width="1.3"/></g>
        <path d="M1 28 L12 1.5 L22 27 Z" fill="none" stroke="#0a0" stroke-width="0.8" stroke-dasharray="2 1.5" stroke-linejoin="round"/>
        <svg x="4" y="9" width="9" height="7" viewBox="0 0 3 3"><circle cx="1.5" cy="1.5" r="2" fill="#fff" fill-opacity="0.7"/></svg>
        <ellipse cx="16" cy="21" rx="6" ry="2.2" transform="rotate(-35 16 21)" fill="#80f" opacity="0.5" stroke="#222"/>)svg");
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
        std::vector<int> bandRows;
    };
    const std::vector<Case> cases = {
        {"mixed fixture", std::vector<unsigned char>(mixed.begin(), mixed.end()), {1, 2, 5, 28}},
        {"Pictures/Level29.svg", Asset("Pictures/Level29.svg"), {7, 100}},
        {"Themes/Paper/background.svg", Asset("Themes/Paper/background.svg"), {61}},
        {"Themes/Stripes/background.svg", Asset("Themes/Stripes/background.svg"), {61}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto whole = SvgDrawing::Begin(c.bytes, c.name, error, 1 << 20);
        ASSERT_TRUE(whole) << error;
        auto once = whole->Finish(error);
        ASSERT_TRUE(once) << error;
        auto decoded = Texture2D::DecodeSVG(c.bytes, c.name, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_TRUE(decoded->Bytes() == once->Bytes()) << c.name << ": DecodeSVG's default bands";
        for (int rows : c.bandRows) {
            auto banded = SvgDrawing::Begin(c.bytes, c.name, error, rows);
            ASSERT_TRUE(banded) << error;
            int steps = 0;
            while (!banded->done()) {
                banded->Step();
                ++steps;
                EXPECT_EQ(banded->rowsDrawn(), std::min(steps * rows, banded->height()));
            }
            EXPECT_EQ(steps, (once->height() + rows - 1) / rows);
            auto texture = banded->Finish(error);
            ASSERT_TRUE(texture) << error;
            EXPECT_TRUE(texture->Bytes() == once->Bytes()) << c.name << " in bands of " << rows << " rows";
        }
    }
    // The fixture paints something in every band it was cut into, so the bands were not all
    // blank alike.
    std::string error;
    auto fixture = Texture2D::DecodeSVG(cases[0].bytes, "mixed", error);
    ASSERT_TRUE(fixture) << error;
    EXPECT_GT(AlphaSum(*fixture), 100.0);
}

// A fault that only drawing finds (an unknown paint server) shows when the first band is drawn,
// with DecodeSVG's words; one in the document shows at once.
TEST(SvgPictureTest, BandedDrawingsReportFaultsAsDecodeSvg)
{
    const std::string late = Svg(4, 40, R"svg(<rect width="4" height="40" fill="url(#none)"/>)svg");
    const std::vector<unsigned char> bytes(late.begin(), late.end());
    std::string decodeError, bandError;
    EXPECT_FALSE(Texture2D::DecodeSVG(bytes, "late.svg", decodeError));
    auto drawing = SvgDrawing::Begin(bytes, "late.svg", bandError, 3);
    ASSERT_TRUE(drawing) << "the document itself reads";
    EXPECT_FALSE(drawing->Step());
    EXPECT_TRUE(drawing->done()) << "a band that cannot be drawn ends the drawing";
    EXPECT_FALSE(drawing->Finish(bandError));
    EXPECT_EQ(bandError, decodeError);
    EXPECT_NE(decodeError.find("late.svg: not a drawing the game can read"), std::string::npos) << decodeError;

    const std::string early = "<svg width=\"4\" height=\"4\"><rect";
    std::string earlyError;
    EXPECT_FALSE(SvgDrawing::Begin(std::vector<unsigned char>(early.begin(), early.end()), "early.svg", earlyError));
    EXPECT_NE(earlyError.find("early.svg: not a drawing"), std::string::npos) << earlyError;
}

// The game's own drawings come out as the build's reference rasteriser (librsvg's rsvg-convert,
// run by the build into svg-reference/) draws them: same size, the same colours where the
// drawing is flat, and edges within a few levels of it.
TEST(SvgPictureTest, ShippedDrawingsMatchTheReferenceRasteriser)
{
    const fs::path references = fs::path(CREASE_BINARY_DIR) / "svg-reference";
    const std::vector<fs::path> drawings = ShippedDrawings();
    ASSERT_GE(drawings.size(), 30u);
    if (!fs::exists(references)) GTEST_SKIP() << references << " is missing (the build makes it with rsvg-convert)";
    for (const fs::path& rel : drawings) {
        std::ifstream in(fs::path(CREASE_SOURCE_DIR) / "assets" / rel, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto ours = Texture2D::DecodeSVG(bytes, rel.string(), error);
        ASSERT_TRUE(ours) << error;
        fs::path png = references / rel;
        png.replace_extension(".png");
        auto theirs = Texture2D::LoadPNG(png.string());
        ASSERT_TRUE(theirs) << png;
        ASSERT_EQ(ours->width(), theirs->width()) << rel;
        ASSERT_EQ(ours->height(), theirs->height()) << rel;
        // Compared premultiplied, as they are seen over anything.
        double sum = 0;
        std::size_t off = 0;
        float worst = 0;
        const auto& a = ours->GetPixels();
        const auto& b = theirs->GetPixels();
        for (std::size_t k = 0; k < a.size(); ++k) {
            float d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[k][c] * a[k].a - b[k][c] * b[k].a));
            d = std::max(d, std::abs(a[k].a - b[k].a));
            sum += d;
            worst = std::max(worst, d);
            if (d > 24.0f / 255.0f) ++off;
        }
        const double mean = sum / a.size();
        const double offShare = static_cast<double>(off) / a.size();
        EXPECT_LT(mean * 255, 2.5) << rel << ": mean difference in levels of 255";
        EXPECT_LT(offShare, 0.005) << rel << ": share of pixels more than 24 levels off (worst " << worst * 255 << ")";
        std::printf("  %-28s mean %.3f levels, %.4f%% of pixels > 24 levels off, worst %.0f\n", rel.string().c_str(), mean * 255,
                    offShare * 100, worst * 255);
    }
}

} // namespace
} // namespace crease
