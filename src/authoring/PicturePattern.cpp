/*
 * Reads colour patterns from their text form, writes and reads the paths that add a size to them,
 * and draws them into textures pixel by pixel. The path maker joins these steps: it splits a path
 * at its last '@', checks the size and the pattern, and draws. PatternPicturePath writes the form
 * that the path maker takes apart, so the two must change together.
 */
#include "authoring/PicturePattern.h"

#include "engine/Resources.h"
#include "engine/Texture2D.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace crease::levels {

namespace {

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty part, so
// the result has at least one entry. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

bool Colour(std::string_view text, glm::vec4& out)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    unsigned value = 0;
    // from_chars stops at the first character that is not a hex digit, so the end must be checked
    // as well: "#12345g" parses five digits and is refused. `out` is written only after the whole
    // text has passed.
    const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    if (ec != std::errc{} || end != text.data() + 7)
        return false;
    // Two hex digits per channel, red highest: #e07a5f holds 224, 122 and 95, giving about 0.88,
    // 0.48 and 0.37. Alpha is fixed at 1.
    out = {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f, 1.0f};
    return true;
}

// Gives -1 for an empty text, trailing characters or a number too large for int. A text such as
// "-5" does parse, so callers must still refuse values below 1.
int Whole(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() ? value : -1;
}

} // namespace

// substr stops at the end of a shorter text, which then simply compares unequal.
bool IsPatternPicture(std::string_view picture) { return picture.substr(0, PATTERN_PREFIX.size()) == PATTERN_PREFIX; }

bool ParsePattern(std::string_view picture, PicturePattern& out, std::string& error)
{
    out = PicturePattern{};
    if (!IsPatternPicture(picture)) {
        error = "is not a pattern (\"pattern:stripes:#e07a5f:#f2cc8f\")";
        return false;
    }
    const std::vector<std::string_view> parts = Split(picture.substr(PATTERN_PREFIX.size()), ':');
    const std::string_view kind = parts[0];
    // An unknown kind counts as two here, which has no effect because it is refused below.
    const std::size_t colours = kind == "plain" ? 1 : 2;
    if (kind == "plain")
        out.kind = PicturePattern::Kind::Plain;
    else if (kind == "stripes")
        out.kind = PicturePattern::Kind::Stripes;
    else if (kind == "checks")
        out.kind = PicturePattern::Kind::Checks;
    else if (kind == "dots")
        out.kind = PicturePattern::Kind::Dots;
    else {
        error = "names the pattern \"" + std::string(kind) + "\"; the patterns are plain, stripes, checks and dots";
        return false;
    }
    // The kind is a part as well, so plain needs 2 parts and the others 3. "pattern:dots:#3d405b"
    // has only 2 and is refused.
    if (parts.size() != colours + 1) {
        error = "pattern " + std::string(kind) + " takes " + (colours == 1 ? "one colour" : "two colours") +
                " as #rrggbb, each after a ':'";
        return false;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!Colour(parts[i], i == 1 ? out.first : out.second)) {
            error = "colour \"" + std::string(parts[i]) + "\" is not #rrggbb";
            return false;
        }
    }
    // Gives a plain pattern two equal colours, so mixing them yields the same colour whatever the
    // share.
    if (colours == 1)
        out.second = out.first;
    return true;
}

// The size is written as given. Its limits are enforced when the path is read back, not here.
std::string PatternPicturePath(std::string_view picture, glm::ivec2 size)
{
    return std::string(picture) + "@" + std::to_string(size.x) + "x" + std::to_string(size.y);
}

std::shared_ptr<Texture2D> DrawPattern(const PicturePattern& pattern, glm::ivec2 size)
{
    // Zero or negative sides become 1 and large ones the maximum, so the texture has at least one
    // pixel and its memory is bounded.
    const int w = std::clamp(size.x, 1, MAX_PATTERN_SIDE), h = std::clamp(size.y, 1, MAX_PATTERN_SIDE);
    auto texture = std::make_shared<Texture2D>(w, h);
    // The pattern's scale follows the picture's, so it looks the same on any sheet's size.
    const double period = std::max(8.0, std::max(w, h) / 7.0);
    std::vector<glm::vec4> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels are judged at their centres, half a pixel in from their corners.
            const double px = x + 0.5, py = y + 0.5;
            // How much of the pixel is the second colour; edges cover by distance, so they are smooth.
            double cover = 0.0;
            switch (pattern.kind) {
            case PicturePattern::Kind::Plain:
                break;
            case PicturePattern::Kind::Stripes: {
                // Diagonal bands half a period wide; the distance is taken across the band.
                const double across = (px + py) / std::sqrt(2.0);
                // Place within one repeat, from 0 to 1. Repeats are period / sqrt(2) apart across
                // the bands, which is one full period along a row or a column.
                const double phase = std::fmod(across, period / std::sqrt(2.0)) / (period / std::sqrt(2.0));
                // Distance in pixels to the nearer band edge, at phase 0.25 or 0.75.
                const double edge = std::min(std::abs(phase - 0.25), std::abs(phase - 0.75)) * period / std::sqrt(2.0);
                const bool inside = phase > 0.25 && phase < 0.75;
                // The signed distance plus a half: a centre right on the edge gets an even mix,
                // and half a pixel to either side the colour is pure.
                cover = std::clamp(0.5 + (inside ? edge : -edge), 0.0, 1.0);
                break;
            }
            case PicturePattern::Kind::Checks: {
                const double half = period / 2.0;
                const double cx = std::fmod(px, 2 * half), cy = std::fmod(py, 2 * half);
                // Distance to the nearest upright border between squares; within one repeat these
                // lie at 0, half and 2 * half.
                const double dx = std::min({std::abs(cx - half), cx, 2 * half - cx});
                const double dy = std::min({std::abs(cy - half), cy, 2 * half - cy});
                // The second colour fills the squares where exactly one of the column and the row
                // is in its first half.
                const bool second = (cx < half) != (cy < half);
                // On a border both sides come to 0.5, so the colours meet evenly; from half a
                // pixel inside, the square has its own colour alone. The next line flips the share
                // for squares of the first colour.
                cover = std::clamp(0.5 + std::min(dx, dy), 0.0, 1.0);
                cover = second ? cover : 1.0 - cover;
                break;
            }
            case PicturePattern::Kind::Dots: {
                // Dots on a staggered grid, every other row shifted by half a period.
                const double row = std::floor(py / period);
                const double shift = std::fmod(row, 2.0) == 0.0 ? 0.0 : period / 2.0;
                const double cx = std::fmod(px + shift, period) - period / 2.0;
                const double cy = py - (row + 0.5) * period;
                // The radius is 0.3 of a period. With a period of 20 that is 6 pixels: the share
                // is 1 up to 5.5 from the dot's centre, 0.5 at 6 and 0 from 6.5 on.
                cover = std::clamp(period * 0.3 - std::sqrt(cx * cx + cy * cy) + 0.5, 0.0, 1.0);
                break;
            }
            }
            pixels[static_cast<std::size_t>(y) * w + x] = glm::mix(pattern.first, pattern.second, static_cast<float>(cover));
        }
    }
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

void RegisterPatternPictures()
{
    Resources::RegisterPathMaker<Texture2D>(
        std::string(PATTERN_PREFIX), [](const std::string& path, std::string& error) -> std::shared_ptr<void> {
            // The 'x' is looked for only after the last '@', so letters in the pattern itself
            // cannot be taken for the size separator.
            const std::size_t at = path.rfind('@');
            const std::size_t by = at == std::string::npos ? std::string::npos : path.find('x', at);
            const int w = by == std::string::npos ? -1 : Whole(std::string_view(path).substr(at + 1, by - at - 1));
            const int h = by == std::string::npos ? -1 : Whole(std::string_view(path).substr(by + 1));
            // A missing mark or a malformed number arrives as -1 and is refused here too. Sizes
            // out of range are refused rather than clamped as in DrawPattern, so a loaded texture
            // has exactly the size its path states.
            if (w < 1 || h < 1 || w > MAX_PATTERN_SIDE || h > MAX_PATTERN_SIDE) {
                error = path + ": a pattern picture ends in its size, @WxH, each side 1 to " +
                        std::to_string(MAX_PATTERN_SIDE);
                return nullptr;
            }
            PicturePattern pattern;
            std::string why;
            // Getting here means the '@' was found, so `at` is a real position and cuts the size
            // off the pattern.
            if (!ParsePattern(std::string_view(path).substr(0, at), pattern, why)) {
                error = path + ": " + why;
                return nullptr;
            }
            std::shared_ptr<Texture2D> texture = DrawPattern(pattern, {w, h});
            texture->name = path;
            return texture;
        });
}

} // namespace crease::levels
