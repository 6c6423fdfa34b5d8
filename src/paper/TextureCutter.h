#pragma once

#include "geometry/Polygon2D.h"
#include "paper/PaperExtension.h"

#include <glm/vec2.hpp>

#include <memory>

namespace crease {

class Texture2D;

namespace GameExtension {

// cutTexturePolygon, holes included, carried into the pixel space of a width × height texture
// that covers the bounding rectangle of outlinePolygon: x = (p.x - left) × width ÷ rectWidth,
// likewise y, in double and unrounded.
Ref<Polygon2D> ToTexturePolygon(const Polygon2D& outlinePolygon, const Polygon2D& cutTexturePolygon, int width,
                                int height);

// A new texture of refTexture's size, refTexture taken to cover the bounding rectangle of
// outlinePolygon, keeping the opaque pixels that lie inside cutTexturePolygon (keepInside) or
// outside it (otherwise); every other pixel is transparent (the source's first colour at alpha 0).
//
// Which pixels are inside: pixel (x, y) covers [x, x + 1) × [y, y + 1) and lies inside when its
// centre (x + 0.5, y + 0.5) is inside the polygon in pixel space and in none of its holes. A
// centre exactly on an edge is judged as if moved a hair to the left (and, on a horizontal edge,
// a far smaller hair down), so it belongs to the polygon whose inside is on its left side.
// Pieces that share their edges therefore share the picture out: each opaque pixel is kept by
// exactly one of them, the one whose mesh covers the pixel's centre.
//
// An empty texture, with one warning, when the outline's rectangle has no width or height.
std::shared_ptr<Texture2D> CutTextureWithPolygon(const Texture2D& refTexture, const Polygon2D& outlinePolygon,
                                                const Polygon2D& cutTexturePolygon, bool keepInside);
// The same after scaling cutTexturePolygon about the centre of its bounds.
std::shared_ptr<Texture2D> CutTextureWithPolygon(const Texture2D& refTexture, const Polygon2D& outlinePolygon,
                                                const Polygon2D& cutTexturePolygon, bool keepInside, glm::vec2 scale);

} // namespace GameExtension

} // namespace crease
