#include "Assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "LevelSession.h"
#include "Raster.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "level/BaseLevel.h"

namespace crease::levels {

namespace {

// A rendered pixel is right when each channel lies within the range of the expected colours of
// its 3 × 3 neighbourhood, widened by COLOUR_TOLERANCE. The range takes in what sampling does
// at a pixel's border: piece seams, antialiased picture edges, and fitted picture textures whose
// placement is rounded to whole texels, all of which mix a pixel with its neighbours by up to
// one pixel. The small tolerance covers the 8-bit steps of the pictures and float rounding of
// the texture coordinates. A wrong fold order or wrong texture coordinates move the picture by
// many pixels, or show paper instead, and fall far outside.
constexpr float COLOUR_TOLERANCE = 0.03f;
// Below this the rendered pixel lets something show through: nothing opaque lies under it.
constexpr float COVERED_ALPHA = 0.99f;
constexpr float OPAQUE_PICTURE = 0.5f;
// A picture pixel below this alpha is the antialiased rim of the drawing.
constexpr float EDGE_ALPHA = 0.99f;

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// How far the drawn meshes under root reach beyond the rectangle lo..hi: left, bottom, right,
// top, each 0 or more.
glm::vec4 SheetReach(GameObject& root, glm::vec2 lo, glm::vec2 hi)
{
    glm::vec4 reach(0.0f);
    ForEachDrawnVertex(root, [&](const glm::vec3& w) {
        reach = glm::max(reach, glm::vec4(lo.x - w.x, lo.y - w.y, w.x - hi.x, w.y - hi.y));
    });
    return reach;
}

} // namespace

AssemblyResult CheckAssembly(LevelSession& folded, const std::string& pictureResource)
{
    AssemblyResult result;
    Engine& engine = folded.engine();
    engine.MakeCurrent();
    BaseLevel& level = folded.level();
    if (level.isPlaying) {
        result.where = folded.name() + ": a fold is still turning";
        return result;
    }
    std::string error;
    const std::shared_ptr<Texture2D> picture = engine.resources().TryLoad<Texture2D>(pictureResource, error);
    if (!picture || picture->empty()) {
        result.where = picture ? pictureResource + ": the picture has no pixels" : error;
        return result;
    }
    MeshFilter* quad = level._meshFolder ? level._meshFolder->mainImageMesh.Get() : nullptr;
    if (quad == nullptr || !quad->mesh || quad->mesh->vertices().empty()) {
        result.where = folded.name() + ": the level has no flat picture quad to compare under";
        return result;
    }
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const glm::vec3& v : quad->mesh->vertices()) {
        const glm::vec3 w = quad->transform()->TransformPoint(v);
        lo = glm::min(lo, glm::vec2(w));
        hi = glm::max(hi, glm::vec2(w));
    }
    const glm::vec4 back = level.paperBackCreator ? level.paperBackCreator->color : glm::vec4(1.0f);

    const int W = picture->width(), H = picture->height();
    if (!(hi.x > lo.x) || !(hi.y > lo.y)) {
        result.where = folded.name() + ": the flat picture quad has no area";
        return result;
    }
    // The view takes in whatever of the sheet reaches beyond the picture, in whole pixels of it.
    const glm::vec2 pixel((hi.x - lo.x) / W, (hi.y - lo.y) / H);
    const glm::vec4 reach = SheetReach(folded.root(), lo, hi);
    // At most the picture's own size on each side: the pixels beyond only need to be counted.
    auto margin = [](float beyond, float size, int limit) {
        if (!(beyond > 0.0f))
            return 0;
        return static_cast<int>(std::min(static_cast<float>(limit), std::ceil(beyond / size - 1e-3f)));
    };
    const int ml = margin(reach[0], pixel.x, W), mb = margin(reach[1], pixel.y, H);
    const int mr = margin(reach[2], pixel.x, W), mt = margin(reach[3], pixel.y, H);
    RasterView view;
    view.min = lo - glm::vec2(ml * pixel.x, mb * pixel.y);
    view.max = hi + glm::vec2(mr * pixel.x, mt * pixel.y);
    view.width = W + ml + mr;
    view.height = H + mb + mt;
    const Texture2D seen = RenderFront(folded.root(), view);
    int strayLeft = view.width, strayRight = -1, strayBottom = view.height, strayTop = -1;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const bool outside = x < ml || x >= ml + W || y < mb || y >= mb + H;
            if (!outside || seen.GetPixel(x, y).a <= 0.5f)
                continue;
            ++result.strayPixels;
            strayLeft = std::min(strayLeft, x - ml), strayRight = std::max(strayRight, x - ml);
            strayBottom = std::min(strayBottom, y - mb), strayTop = std::max(strayTop, y - mb);
        }

    std::vector<glm::vec3> expected(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const glm::vec4 p = picture->GetPixel(x, y);
            expected[static_cast<std::size_t>(y) * W + x] = glm::vec3(p) * p.a + glm::vec3(back) * (1.0f - p.a);
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (picture->GetPixel(x, y).a <= OPAQUE_PICTURE)
                continue;
            ++result.opaquePixels;
            const glm::vec4 r = seen.GetPixel(x + ml, y + mb);
            bool right = r.a >= COVERED_ALPHA;
            if (!right && picture->GetPixel(x, y).a < EDGE_ALPHA) {
                // The drawing's antialiased rim along the sheet's outline: its pixel centre may
                // fall just off the sheet. Right when the sheet is there beside it.
                for (int dy = -1; dy <= 1 && !right; ++dy)
                    for (int dx = -1; dx <= 1 && !right; ++dx)
                        right = seen.GetPixel(x + ml + dx, y + mb + dy).a >= COVERED_ALPHA;
                if (right)
                    continue;
            }
            if (right) {
                glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = std::clamp(x + dx, 0, W - 1), ny = std::clamp(y + dy, 0, H - 1);
                        const glm::vec3& e = expected[static_cast<std::size_t>(ny) * W + nx];
                        low = glm::min(low, e);
                        high = glm::max(high, e);
                    }
                for (int k = 0; k < 3 && right; ++k)
                    right = r[k] >= low[k] - COLOUR_TOLERANCE && r[k] <= high[k] + COLOUR_TOLERANCE;
            }
            if (right)
                continue;
            if (result.wrongPixels++ == 0) {
                result.left = result.right = x;
                result.bottom = result.top = y;
            }
            result.left = std::min(result.left, x);
            result.right = std::max(result.right, x);
            result.bottom = std::min(result.bottom, y);
            result.top = std::max(result.top, y);
        }

    auto box = [&](int l, int r, int b, int t) {
        return "columns " + std::to_string(l) + " to " + std::to_string(r) + " and rows " + std::to_string(b) + " to " +
               std::to_string(t) + " from the picture's bottom left (world x " + Number(lo.x + l * pixel.x) + " to " +
               Number(lo.x + (r + 1) * pixel.x) + ", y " + Number(lo.y + b * pixel.y) + " to " + Number(lo.y + (t + 1) * pixel.y) +
               ")";
    };
    if (result.opaquePixels == 0) {
        result.where = pictureResource + ": the picture has no opaque pixel to compare";
    } else if (result.wrongPixels == 0) {
        result.where = "all " + std::to_string(result.opaquePixels) + " opaque pixels of " + pictureResource + " are shown";
    } else {
        result.where = std::to_string(result.wrongPixels) + " of " + std::to_string(result.opaquePixels) + " opaque pixels of " +
                       pictureResource + " (" + Number(100.0 * result.share()) + "%) are not shown, in " +
                       box(result.left, result.right, result.bottom, result.top);
    }
    if (result.strayPixels > 0)
        result.where += "; the sheet lies outside the picture over " + std::to_string(result.strayPixels) + " pixels, in " +
                        box(strayLeft, strayRight, strayBottom, strayTop);
    return result;
}

} // namespace crease::levels
