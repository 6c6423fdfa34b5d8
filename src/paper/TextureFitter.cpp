/*
 * Lays a picture, pixel for pixel and without resampling, into a new texture spanning a sheet's
 * bounding rectangle. The two rectangles and the picture's pixel size fix the new size and the
 * offset, which pass one number check before they become integers; then the overlap is copied in
 * the source's own storage, bytes or floats, over a transparent ground. Input that cannot be
 * fitted ends early with a warning and an empty texture rather than null. The point conversion at
 * the end stands alone and shares no state.
 */
#include "paper/TextureFitter.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace crease {

namespace {

// The fitted size and placement, kept wide: outside input may put the picture anywhere.
struct Fit {
    long long newWidth = 0;
    long long newHeight = 0;
    long long offsetX = 0;
    long long offsetY = 0;
};

// Truncates toward zero, so 0.9 becomes 0 and -2.7 becomes -2. The bound of 1e15 keeps the cast
// defined and leaves room to add a picture side to an offset later without overflow. NaN,
// infinities and larger values return false and leave out unchanged.
bool WholeNumber(double value, long long& out)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return false;
    out = static_cast<long long>(value);
    return true;
}

} // namespace

std::shared_ptr<Texture2D> GameExtension::GetTextureFitOutlinePolygon(const Texture2D& refTexture,
                                                                     const Polygon2D& outlinePolygon,
                                                                     const Polygon2D& mainTexturePolygon)
{
    float oB = 0, oL = 0, oT = 0, oR = 0;
    outlinePolygon.GetBoudary(oB, oL, oT, oR);
    Log::Info(LogId::FitOutline, oB, oL, oT, oR);
    float mB = 0, mL = 0, mT = 0, mR = 0;
    mainTexturePolygon.GetBoudary(mB, mL, mT, mR);
    Log::Info(LogId::FitPicture, mB, mL, mT, mR);
    const int W = refTexture.width();
    const int H = refTexture.height();
    Log::Info(LogId::FitPictureSize, W, H);

    const float ow = oR - oL;
    const float oh = oT - oB;
    const float mw = mR - mL;
    const float mh = mT - mB;
    // Written as "not greater" so that NaN sides are refused too.
    if (!(ow > 0.0f) || !(oh > 0.0f) || !(mw > 0.0f) || !(mh > 0.0f) || refTexture.empty()) {
        Log::Warning(Format("GetTextureFitOutlinePolygon: the sheet's rectangle is {0} x {1}, the picture's {2} x {3} "
                            "and the picture {4} x {5} pixels; every one must be larger than zero",
                            ow, oh, mw, mh, W, H));
        return std::make_shared<Texture2D>();
    }

    Fit f;
    // Sheet size times pixel density: a sheet 4 wide and a picture 2 wide with 100 columns give 4
    // × 100 ÷ 2 = 200 columns. A size that truncates to 0 is caught by the test for less than 1.
    const bool sized = WholeNumber(static_cast<double>(ow) * W / static_cast<double>(mw), f.newWidth) &&
                       WholeNumber(static_cast<double>(oh) * H / static_cast<double>(mh), f.newHeight);
    if (!sized || f.newWidth < 1 || f.newHeight < 1 || f.newWidth > MAX_FITTED_TEXTURE_SIDE ||
        f.newHeight > MAX_FITTED_TEXTURE_SIDE) {
        Log::Warning(Format("GetTextureFitOutlinePolygon: the fitted picture would not be 1 to {0} pixels on a side "
                            "(sheet {1} x {2}, picture {3} x {4} over {5} x {6} pixels)",
                            MAX_FITTED_TEXTURE_SIDE, ow, oh, mw, mh, W, H));
        return std::make_shared<Texture2D>();
    }
    // With 200 columns for a sheet 4 wide, a picture starting 1 to the right gets offset 1 × 200 ÷
    // 4 = 50; one starting to the left gets a negative offset. A product too large for a float
    // turns infinite and is refused by WholeNumber.
    const float productX = (mL - oL) * static_cast<float>(f.newWidth);
    const float productY = (mB - oB) * static_cast<float>(f.newHeight);
    if (!WholeNumber(static_cast<double>(productX) / static_cast<double>(ow), f.offsetX) ||
        !WholeNumber(static_cast<double>(productY) / static_cast<double>(oh), f.offsetY)) {
        Log::Warning("GetTextureFitOutlinePolygon: the picture lies too far from the sheet to be placed");
        return std::make_shared<Texture2D>();
    }
    // Ends are exclusive: offset 50 and W 100 fill columns 50 to 149. When the picture misses the
    // rectangle, an end falls at or before its start and the result stays wholly transparent.
    const long long xEnd = std::min(f.offsetX + W, f.newWidth);
    const long long yEnd = std::min(f.offsetY + H, f.newHeight);
    Log::Info(LogId::FitOverlap, f.offsetY, f.offsetX, yEnd, xEnd);

    const int newWidth = static_cast<int>(f.newWidth);
    const int newHeight = static_cast<int>(f.newHeight);
    auto result = std::make_shared<Texture2D>(newWidth, newHeight);
    Log::Info(LogId::FitNewSize, newWidth, newHeight);

    // Only the overlap of the picture and the sheet's rectangle is read, so no source pixel
    // outside the picture is ever asked for.
    const long long x0 = std::max(f.offsetX, 0LL);
    const long long y0 = std::max(f.offsetY, 0LL);
    const std::size_t count = static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight);
    if (refTexture.HoldsBytes()) {
        // Bytes in, bytes out: the fitted copy keeps a quarter of the memory of floats.
        const std::vector<std::uint8_t>& source = refTexture.Bytes();
        std::vector<std::uint8_t> pixels(count * 4);
        for (std::size_t i = 0; i < count; ++i)
            std::copy_n(source.begin(), 3, pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
        // The test xEnd > x0 comes before the copy because the difference is cast to an unsigned
        // count, where a negative one would become huge.
        for (long long y = y0; xEnd > x0 && y < yEnd; ++y) {
            // At offset -30, x0 is 0 and reading starts at source column 30.
            const std::size_t from = static_cast<std::size_t>((y - f.offsetY) * W + (x0 - f.offsetX)) * 4;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from), static_cast<std::size_t>(xEnd - x0) * 4,
                        pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y * newWidth + x0) * 4));
        }
        result->SetPixels32(std::move(pixels));
    } else {
        const glm::vec4 first = refTexture.GetPixel(0, 0);
        std::vector<glm::vec4> pixels(count, glm::vec4(first.r, first.g, first.b, 0.0f));
        for (long long y = y0; y < yEnd; ++y)
            for (long long x = x0; x < xEnd; ++x)
                pixels[static_cast<std::size_t>(y * newWidth + x)] =
                    refTexture.GetPixel(static_cast<int>(x - f.offsetX), static_cast<int>(y - f.offsetY));
        result->SetPixels(pixels);
    }
    result->Apply();
    return result;
}

// Multiplies before dividing: a point 2 right of left, in a rectangle 4 wide with 100 columns,
// lands on 2 × 100 ÷ 4 = 50. Nothing is clamped, so points outside the rectangle give positions
// outside the texture.
Ref<Vector2D> GameExtension::ConvertToTexturePosition(const Vector2D& point, double bot, double left, double width,
                                                     double height, int textureWidth, int textuteHeight)
{
    // std::trunc rather than a cast to int: a degenerate rectangle gives infinities, not
    // undefined behaviour.
    return Vector2D::New(std::trunc((point.x - left) * textureWidth / width),
                         std::trunc((point.y - bot) * textuteHeight / height));
}

} // namespace crease
