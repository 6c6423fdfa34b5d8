/*
 * Cuts a picture by a polygon given in world units: pixels on the kept side stay as they are and
 * the rest become fully transparent. The polygon is mapped into pixel space through the bounding
 * rectangle of the sheet's outline, so the texture is taken to span exactly that rectangle, with
 * row 0 at the bottom. Each pixel is judged by its centre. Byte and float textures have separate
 * storage paths but share one test, and the overload with a scale resizes the polygon before
 * handing over to the main function.
 */
#include "paper/TextureCutter.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/Texture2D.h"

#include <algorithm>
#include <vector>

namespace crease {

namespace {

Ref<Polygon2D> ToPixelSpace(const Polygon2D& polygon, double bot, double left, double scaleX, double scaleY)
{
    Ref<Polygon2D> result = Polygon2D::New();
    // Built directly, not through AddPoint: the grid snap and merge rules are for world units,
    // not pixels.
    for (const Ref<Vector2D>& p : polygon.pointsList)
        result->pointsList.push_back(Vector2D::New((p->x - left) * scaleX, (p->y - bot) * scaleY));
    // Holes go through the same shift and scale as the ring, so they keep their place within it.
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        result->holesList.push_back(ToPixelSpace(*hole, bot, left, scaleX, scaleY));
    return result;
}

} // namespace

Ref<Polygon2D> GameExtension::ToTexturePolygon(const Polygon2D& outlinePolygon, const Polygon2D& cutTexturePolygon,
                                               int width, int height)
{
    float bot = 0, left = 0, top = 0, right = 0;
    outlinePolygon.GetBoudary(bot, left, top, right);
    const float rectWidth = right - left;
    const float rectHeight = top - bot;
    // For a sheet from (-1, -1) to (1, 1) and a 100 x 100 texture both scales are 50, so the point
    // (0, 0) lands on pixel position (50, 50). The rectangle must have a width and height other
    // than zero; CutTextureWithPolygon tests this before it calls.
    return ToPixelSpace(cutTexturePolygon, bot, left, width / static_cast<double>(rectWidth),
                        height / static_cast<double>(rectHeight));
}

std::shared_ptr<Texture2D> GameExtension::CutTextureWithPolygon(const Texture2D& refTexture,
                                                               const Polygon2D& outlinePolygon,
                                                               const Polygon2D& cutTexturePolygon, bool keepInside)
{
    Log::Info(LogId::CutOutline, outlinePolygon.ToString(""), cutTexturePolygon.ToString(""));
    const int W = refTexture.width();
    const int H = refTexture.height();
    float bot = 0, left = 0, top = 0, right = 0;
    outlinePolygon.GetBoudary(bot, left, top, right);
    const float width = right - left;
    const float height = top - bot;
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        Log::Warning(Format("CutTextureWithPolygon: the sheet's rectangle is {0} x {1}; both must be larger than zero",
                            width, height));
        return std::make_shared<Texture2D>();
    }

    const Ref<Polygon2D> pixelPolygon = ToTexturePolygon(outlinePolygon, cutTexturePolygon, W, H);
    // Centres outside the ring's bounds are outside; the bounds are judged strictly so a centre
    // on the ring is still left to the full test and its tie rule.
    double minX = 0, minY = 0, maxX = -1, maxY = -1;
    for (std::size_t k = 0; k < pixelPolygon->pointsList.size(); ++k) {
        const Vector2D& p = *pixelPolygon->pointsList[k];
        // The first point sets all four bounds outright. The starting values, with max below min,
        // describe an empty box and last only when the polygon has no points.
        minX = k == 0 ? p.x : std::min(minX, p.x);
        minY = k == 0 ? p.y : std::min(minY, p.y);
        maxX = k == 0 ? p.x : std::max(maxX, p.x);
        maxY = k == 0 ? p.y : std::max(maxY, p.y);
    }
    // With fewer than three points no pixel counts as inside, so keepInside true clears the whole
    // picture and false keeps all of it.
    const bool ring = pixelPolygon->pointsList.size() >= 3;

    // Every pixel with some colour whose centre lies on the kept side.
    auto forKept = [&](auto opaque, auto keep) {
        Vector2D centre;
        for (int y = 0; y < H; ++y) {
            centre.y = y + 0.5;
            for (int x = 0; x < W; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x);
                // A transparent pixel ends up transparent whichever side it lies on, so it can
                // skip the polygon test.
                if (!opaque(i))
                    continue;
                centre.x = x + 0.5;
                const bool maybeInside = ring && centre.x >= minX && centre.x <= maxX && centre.y >= minY && centre.y <= maxY;
                const bool inside = maybeInside && pixelPolygon->PointInPoly(centre);
                if (inside == keepInside)
                    keep(i);
            }
        }
    };
    auto result = std::make_shared<Texture2D>(W, H);
    if (refTexture.HoldsBytes()) {
        // The picture's bytes as they are: a piece's copy costs a quarter of the memory of floats.
        const std::vector<std::uint8_t>& source = refTexture.Bytes();
        std::vector<std::uint8_t> pixels(source.size());
        // Every pixel starts with the colour of the first one and alpha 0, the alpha coming from
        // the zero-filled vector. Filtering across the cut edge then blends towards that colour
        // and not towards black.
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            std::copy_n(source.begin(), 3, pixels.begin() + static_cast<std::ptrdiff_t>(i));
        forKept([&](std::size_t i) { return source[i * 4 + 3] != 0; },
                [&](std::size_t i) {
                    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
                });
        result->SetPixels32(std::move(pixels));
    } else {
        const glm::vec4 first = refTexture.GetPixel(0, 0);
        const std::vector<glm::vec4> source = refTexture.GetPixels();
        // The same starting state as in the byte path: the first pixel's colour with alpha 0,
        // overwritten where a pixel is kept.
        std::vector<glm::vec4> pixels(source.size(), glm::vec4(first.r, first.g, first.b, 0.0f));
        forKept([&](std::size_t i) { return source[i].a != 0.0f; }, [&](std::size_t i) { pixels[i] = source[i]; });
        result->SetPixels(pixels);
    }
    result->Apply();
    return result;
}

std::shared_ptr<Texture2D> GameExtension::CutTextureWithPolygon(const Texture2D& refTexture,
                                                               const Polygon2D& outlinePolygon,
                                                               const Polygon2D& cutTexturePolygon, bool keepInside,
                                                               glm::vec2 scale)
{
    const Rect r = cutTexturePolygon.GetBounds();
    // The pivot is the middle of the bounding box, not the centroid: bounds starting at x = 0 with
    // width 2 give x = 1. Only the cutting polygon is scaled; the outline, and with it the mapping
    // to pixels, is unchanged.
    const Vector2D centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    return CutTextureWithPolygon(refTexture, outlinePolygon, *cutTexturePolygon.ToScale(scale, &centre), keepInside);
}

} // namespace crease
