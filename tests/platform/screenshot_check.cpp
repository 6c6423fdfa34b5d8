// Reads a picture of assets/scenes/ScreenshotTest.json, of any size, and checks what a player
// would see: the sheet there and white, the fold line's dashes where the line runs, the layer
// order by depth, the texts and the icon drawn where the canvas fit puts them. With --game SHOT
// it checks a picture of the game itself instead (the shots of gameplay-screenshot.sh). Prints
// every failed check; exit 1 if any.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace {

struct Rgb {
    int r, g, b;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // (x, y) from the top-left corner, as the file stores rows.
    Rgb At(int x, int y) const
    {
        const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// The picture's size, and the scene's camera: 10 units before the paper, 60 degrees of vertical
// view over the picture's height.
int W = 0, H = 0;
double PIXELS_PER_UNIT = 0.0;
// Pixels per canvas unit: the whole 1080 x 1920 reference stays visible.
double UI = 0.0;

// A box given in canvas units from the top-left corner of the picture, in pixels.
struct Box {
    int x0, y0, x1, y1;
};
Box FromTopLeft(double x, double y, double w, double h)
{
    return {static_cast<int>(std::lround(x * UI)), static_cast<int>(std::lround(y * UI)),
            static_cast<int>(std::lround((x + w) * UI)), static_cast<int>(std::lround((y + h) * UI))};
}
// The same for a box centred horizontally, `top` units below the top edge.
Box CentredFromTop(double top, double w, double h)
{
    const double left = W / UI / 2.0 - w / 2.0;
    return FromTopLeft(left, top, w, h);
}
// And one centred horizontally whose centre is `bottom` units above the bottom edge.
Box CentredFromBottom(double bottom, double w, double h)
{
    return CentredFromTop(H / UI - bottom - h / 2.0, w, h);
}

int failures = 0;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        ++failures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

std::string Describe(const Rgb& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A world point on the paper (z = 0) in picture pixels.
Rgb World(const Picture& p, double x, double y)
{
    const int px = static_cast<int>(std::lround(W / 2.0 + x * PIXELS_PER_UNIT));
    const int py = static_cast<int>(std::lround(H / 2.0 - y * PIXELS_PER_UNIT));
    return p.At(px, py);
}

void ExpectWorld(const Picture& p, double x, double y, const Rgb& want, int tolerance, const std::string& what)
{
    const Rgb got = World(p, x, y);
    Check(Near(got, want, tolerance), what + " at world (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                                          Describe(got) + ", expected " + Describe(want));
}

// Share of the pixels of a box (top-left x0, y0 to x1, y1, exclusive) that pass `test`.
template <typename Test>
double Share(const Picture& p, const Box& b, Test test)
{
    const int x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all)
            if (test(p.At(x, y))) ++hits;
    return all > 0 ? static_cast<double>(hits) / all : 0.0;
}

bool Dark(const Rgb& c)
{
    return c.r + c.g + c.b < 3 * 120;
}

bool White(const Rgb& c)
{
    return c.r > 240 && c.g > 240 && c.b > 240;
}

} // namespace

void CheckTestScene(const Picture& p)
{
    const Rgb background{245, 240, 227};
    const Rgb white{255, 255, 255};
    const Rgb line{51, 77, 128};
    const Rgb flap{64, 115, 217};

    // The sheet: white inside, the table's colour just outside its edges.
    for (auto [x, y] : {std::pair{1.5, 0.4}, {0.0, -1.8}, {-1.8, 1.8}, {0.3, 1.7}, {1.8, -1.8}})
        ExpectWorld(p, x, y, white, 4, "the sheet");
    for (auto [x, y] : {std::pair{2.15, 1.0}, {-2.15, -1.0}, {0.0, 2.15}, {0.0, -2.15}})
        ExpectWorld(p, x, y, background, 4, "the table beside the sheet");
    Check(Near(p.At(2, H / 2), background, 4), "the background at the left edge: " + Describe(p.At(2, H / 2)));

    // The fold line along y = 0, dashes of 0.4 and gaps of 0.2 from x = -2, and nothing above it.
    for (int i = 0; i < 7; ++i) ExpectWorld(p, -1.8 + 0.6 * i, 0.0, line, 30, "a dash of the fold line");
    for (int i = 0; i < 6; ++i) ExpectWorld(p, -1.5 + 0.6 * i, 0.0, white, 6, "a gap of the fold line");
    ExpectWorld(p, 0.0, 0.12, white, 6, "the paper just above the line");
    ExpectWorld(p, 0.0, -0.12, white, 6, "the paper just below the line");

    // Depth: the flap in front of the paper shows, the layer behind it is hidden.
    ExpectWorld(p, -1.0, 1.0, flap, 6, "the flap in front of the sheet");
    ExpectWorld(p, 1.0, 1.0, white, 4, "the sheet over the layer behind it");

    // The title "CREASE" in its box (900 x 160 units, 120 below the top, centred), and nothing
    // dark in the strip under it.
    const Box titleBox = CentredFromTop(120, 900, 160);
    const double title = Share(p, titleBox, Dark);
    Check(title > 0.05 && title < 0.5, "the title's box has " + std::to_string(title * 100) + "% dark pixels");
    Check(Share(p, CentredFromTop(290, 900, 110), Dark) == 0.0, "dark pixels under the title's box");
    // Centred: about as much ink in its left half as in its right.
    const int middle = (titleBox.x0 + titleBox.x1) / 2;
    const double left = Share(p, {titleBox.x0, titleBox.y0, middle, titleBox.y1}, Dark);
    const double right = Share(p, {middle, titleBox.y0, titleBox.x1, titleBox.y1}, Dark);
    Check(std::abs(left - right) < 0.3 * (left + right), "the title is not centred (left " + std::to_string(left) +
                                                              ", right " + std::to_string(right) + ")");

    // The button "PLAY" (520 x 140 units, its centre 200 above the bottom): green, with white
    // letters in the middle of it.
    const Box play = CentredFromBottom(200, 520, 140);
    const double label = Share(p, play, White);
    Check(label > 0.01 && label < 0.4, "the button's label covers " + std::to_string(label * 100) + "% of it");
    const Rgb corner = p.At(play.x0 + 4, play.y0 + 4);
    Check(Near(corner, Rgb{107, 189, 143}, 6), "the button's colour: " + Describe(corner));

    // The restart icon in the top-left corner (140 units square, 20 from the edges).
    const double icon = Share(p, FromTopLeft(20, 20, 140, 140), Dark);
    Check(icon > 0.05 && icon < 0.6, "the restart icon covers " + std::to_string(icon * 100) + "% of its box");

}

// The game's own shots share the helpers above.
#include "gameplay-screenshot-checks.inc"

int main(int argc, char** argv)
{
    const bool game = argc == 4 && std::string(argv[1]) == "--game";
    if (argc != 2 && !game) {
        std::fprintf(stderr, "usage: crease_screenshot_check [--game SHOT] PICTURE.png\n");
        return 2;
    }
    const char* file = argv[argc - 1];
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file, &p.w, &p.h, &channels, 4);
    if (data == nullptr) {
        std::printf("FAIL: %s cannot be read as a PNG\n", file);
        return 1;
    }
    p.px.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 4);
    stbi_image_free(data);
    W = p.w;
    H = p.h;
    PIXELS_PER_UNIT = (H / 2.0) / (10.0 * std::tan(30.0 * M_PI / 180.0));
    UI = std::min(W / 1080.0, H / 1920.0);
    // The game's camera keeps the 9 : 16 view's width on narrower screens, as the canvas does.
    if (game)
        PIXELS_PER_UNIT = (std::min<double>(H, W / 0.5625) / 2.0) / (10.0 * std::tan(30.0 * M_PI / 180.0));

    if (!game)
        CheckTestScene(p);
    else if (!CheckGameShot(p, argv[2]))
        return 2;
    if (failures == 0) std::printf("screenshot: every check passed\n");
    return failures == 0 ? 0 : 1;
}
