#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/Texture2D.h"

namespace crease {

class GameObject;

namespace levels {

enum class Sampling { Nearest, Bilinear };

// What to draw and how: an orthographic view along +z over a world rectangle of the paper plane.
struct RasterView {
    glm::vec2 min{0.0f};
    glm::vec2 max{1.0f};
    int width = 0;
    int height = 0;
    // Where nothing is drawn; a clear background leaves the image's alpha as the coverage.
    glm::vec4 background{0.0f};
    // The real renderer samples bilinearly.
    Sampling sampling = Sampling::Bilinear;
    // Also the fold lines of the root's engine (they live in the scene's line pool, not under
    // the level), drawn over everything as the renderer does.
    bool lines = false;
    // The soft shadows lifted flaps throw on the paper.
    bool shadows = false;
};

// Draws every active mesh renderer under `root` (root included) the way the game's renderer
// does, in software: opaque meshes first in tree order, then see-through ones (textured, or
// with a colour alpha below 1) far to near, each fragment depth-tested per pixel (a smaller z
// is nearer; on equal depth the later one wins), textured meshes showing "_MainTex" through
// their UVs times "_Color", blended over what lies behind them, and fully clear texels
// discarded. Faces are not culled: a turned flap still shows. Pixel (x, y) of the result, row 0
// at the bottom, is the view's point at the pixel's centre.
Texture2D RenderFront(GameObject& root, const RasterView& view);

// The level under `root` as the player sees it now, framed square around everything it draws
// with a little room, on a clear background: a small picture of a folded sheet.
std::shared_ptr<Texture2D> FramedPicture(GameObject& root, int side);

// Every vertex, in world space, of the meshes under root that are drawn (active, enabled).
void ForEachDrawnVertex(GameObject& root, const std::function<void(const glm::vec3&)>& visit);


} // namespace levels
} // namespace crease
