#pragma once

#include "geometry/Polygon2D.h"
#include "geometry/Vector2D.h"
#include "paper/PaperExtension.h"

#include <memory>

namespace crease {

class Texture2D;

// Pictures lined up with a sheet, for building levels (never during play). Polygons are world
// outlines in the paper plane; texture rows count from the bottom, as texture coordinates do.
namespace GameExtension {

// Sides above this are refused: no renderer of ours can draw them, and a picture rectangle far
// smaller than the sheet would otherwise ask for gigabytes.
inline constexpr int MAX_FITTED_TEXTURE_SIDE = 16384;

// A new texture over the bounding rectangle of outlinePolygon at the pixel density at which
// refTexture covers the bounding rectangle of mainTexturePolygon, with refTexture placed there,
// one source pixel per new pixel, cropped to the outline's rectangle; the rest transparent
// (the source's first colour at alpha 0, so filtering brings no foreign colour in).
// An empty texture, with one warning, when either rectangle has no width or height, the source
// has no pixels, or the result would have no pixels or more than MAX_FITTED_TEXTURE_SIDE on a
// side (or the picture lies beyond the reach of single precision).
std::shared_ptr<Texture2D> GetTextureFitOutlinePolygon(const Texture2D& refTexture, const Polygon2D& outlinePolygon,
                                                      const Polygon2D& mainTexturePolygon);

// The whole-pixel (truncated toward zero) position of point in a texture of the given size
// covering the rectangle (left, bot, width, height).
Ref<Vector2D> ConvertToTexturePosition(const Vector2D& point, double bot, double left, double width, double height,
                                      int textureWidth, int textuteHeight);

} // namespace GameExtension

} // namespace crease
