/*
 * Draws an object tree on the CPU into a texture, in the passes of the game's renderer.
 * RenderFront sorts the enabled meshes into opaque and transparent items, then draws opaque items,
 * shadows, transparent items from far to near, and lines, all into one Target with a colour and a
 * depth buffer. That order matters, since later passes blend over earlier ones and are hidden by
 * the depth those left. Items borrow meshes and textures, so the tree must not change while
 * drawing. FramedPicture fits a square view around the drawn vertices and renders that.
 */
#include "authoring/Raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"

namespace crease::levels {

namespace {

// The renderer's constants (src/platform/Renderer.cpp and its paper shader), so the preview
// shows what the player sees.
constexpr float DISCARD_ALPHA = 0.004f;
// How far an object must rise towards the viewer, in world units, before it casts a shadow.
constexpr float SHADOW_LIFT = 0.02f;
constexpr float SHADOW_ALPHA = 0.18f;
constexpr int SHADOW_STEPS = 4;
const glm::vec2 SHADOW_OFFSET{0.06f, -0.08f};
const glm::vec4 SHADOW_COLOUR{0.1f, 0.08f, 0.05f, 1.0f};
// Just in front of depth 0, as smaller is nearer: shadows pass the depth test over paper lying at
// 0 but stay hidden behind pieces raised further.
constexpr float SHADOW_Z = -0.0005f;
constexpr double SUBPIXELS = 256.0;

// Both buffers hold width * height entries, row by row. The view is kept by reference and must
// outlive the Target; its extents must be positive, as the scales divide by them.
struct Target {
    const RasterView& view;
    // Must stay declared before `depth`, whose initialiser reads this vector's size. Depth starts
    // at infinity, so the first fragment at a pixel passes.
    std::vector<glm::vec4> colour;
    std::vector<float> depth;
    double sx, sy; // pixels per world unit

    explicit Target(const RasterView& v)
        : view(v), colour(static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height), v.background),
          depth(colour.size(), INFINITY), sx(v.width / double(v.max.x - v.min.x)), sy(v.height / double(v.max.y - v.min.y))
    {
    }
    // y is not flipped, so row 0 is at the bottom of the view. z is dropped without a perspective
    // divide: the view looks straight along z.
    glm::dvec2 ToPixels(const glm::vec3& w) const { return {(w.x - view.min.x) * sx, (w.y - view.min.y) * sy}; }
    // As a GPU does, vertices snap to a grid of 1/256 pixel: the corners two pieces share, met
    // through different transforms, then coincide exactly and no crack opens between them.
    static glm::dvec2 Snap(glm::dvec2 p) { return glm::round(p * SUBPIXELS) / SUBPIXELS; }
    glm::dvec2 ToWorld(double px, double py) const { return {view.min.x + px / sx, view.min.y + py / sy}; }
};

// One mesh to draw. A null texture means flat colour, and `lift` is how far the mesh rises towards
// the viewer, left at 0 for one that casts no shadow.
struct Item {
    const Mesh* mesh;
    glm::mat4 model;
    glm::vec4 colour;
    const Texture2D* texture;
    float lift;
};

// A pixel index from a coordinate, kept within a pixel of [0, size) so that far-off or broken
// values (level files are outside input) neither overflow the cast nor read outside.
int PixelIndex(double v, int size)
{
    if (!std::isfinite(v))
        return 0;
    // The clamp comes before the cast, which would be undefined for a value outside int. With size
    // 100, 1e12 becomes 101 and -50 becomes -1; callers still clip to the last valid index.
    return static_cast<int>(std::floor(std::clamp(v, -1.0, size + 1.0)));
}

glm::vec4 Sample(const Texture2D& t, glm::vec2 uv, Sampling sampling)
{
    // Coordinates are limited before scaling for the same reason, and a non-finite one reads from
    // 0.
    const double x = std::isfinite(uv.x) ? std::clamp(double(uv.x), -1.0, 2.0) * t.width() : 0.0;
    const double y = std::isfinite(uv.y) ? std::clamp(double(uv.y), -1.0, 2.0) * t.height() : 0.0;
    if (sampling == Sampling::Nearest)
        return t.GetPixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    // GL's linear filter: texel centres at half-integers, clamped to the edge.
    const double fx = x - 0.5, fy = y - 0.5;
    // floor, not a plain cast, because fx is negative left of the first texel's centre: x = 0.2
    // gives fx = -0.3, so x0 = -1 and the weight ax = 0.7. A cast would give x0 = 0 and a negative
    // weight.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float ax = static_cast<float>(fx - x0), ay = static_cast<float>(fy - y0);
    const glm::vec4 bottom = t.GetPixel(x0, y0) * (1.0f - ax) + t.GetPixel(x0 + 1, y0) * ax;
    const glm::vec4 top = t.GetPixel(x0, y0 + 1) * (1.0f - ax) + t.GetPixel(x0 + 1, y0 + 1) * ax;
    return bottom * (1.0f - ay) + top * ay;
}

void Put(Target& target, std::size_t at, const glm::vec4& c, bool blend)
{
    glm::vec4& d = target.colour[at];
    // Without blending the colour is replaced whole, alpha included.
    if (!blend) {
        d = c;
        return;
    }
    // glBlendFuncSeparate(SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE, ONE_MINUS_SRC_ALPHA)
    const glm::vec3 rgb = glm::vec3(c) * c.a + glm::vec3(d) * (1.0f - c.a);
    // Alpha accumulates instead of being weighted by itself: 0.5 over 0.5 gives 0.75.
    d = glm::vec4(rgb, c.a + d.a * (1.0f - c.a));
}

// A pixel centre exactly on an edge belongs to the triangle that has it as a top or left edge,
// so triangles (and pieces) that share an edge never both draw, or blend twice, over it.
bool TopLeft(const glm::dvec2& a, const glm::dvec2& b)
{
    // Holds only for counter-clockwise triangles with y upwards, where left edges run down and top
    // edges run left. DrawTriangle turns its corners that way before asking.
    const glm::dvec2 d = b - a;
    return d.y < 0.0 || (d.y == 0.0 && d.x < 0.0);
}

// Twice the signed area of a, b, p: positive with p to the left of a→b. DrawTriangle uses it both
// as its inside test and, divided by the whole area, as a corner's weight.
double Edge(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

struct DrawMode {
    bool blend;
    bool depthWrite;
};

void DrawTriangle(Target& target, const glm::vec3 (&w)[3], const glm::vec2 (&uv)[3], const glm::vec4& colour,
                  const Texture2D* texture, DrawMode mode)
{
    glm::dvec2 p[3] = {Target::Snap(target.ToPixels(w[0])), Target::Snap(target.ToPixels(w[1])),
                       Target::Snap(target.ToPixels(w[2]))};
    // Maps each corner in `p` back to its place in `w` and `uv`. Only `p` is swapped below, so
    // depth and texture coordinates must be read through this.
    int order[3] = {0, 1, 2};
    double area = Edge(p[0], p[1], p[2]);
    // A triangle seen edge-on covers nothing and would divide by zero below; broken vertices make
    // the area non-finite.
    if (area == 0.0 || !std::isfinite(area))
        return;
    if (area < 0.0) {
        // No culling: both faces draw; turn the triangle counter-clockwise.
        std::swap(order[1], order[2]);
        std::swap(p[1], p[2]);
        area = -area;
    }
    const int W = target.view.width, H = target.view.height;
    const double minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    const double minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    // The box of pixels whose centres may be covered, clipped to the image. A triangle beyond the
    // right side of a 100 pixel image gives x0 = 101 and x1 = 99, so the loop does not run.
    const int x0 = std::max(0, PixelIndex(minX - 0.5, W));
    const int x1 = std::min(W - 1, PixelIndex(maxX + 0.5, W));
    const int y0 = std::max(0, PixelIndex(minY - 0.5, H));
    const int y1 = std::min(H - 1, PixelIndex(maxY + 0.5, H));
    // Entry k belongs to the edge opposite corner k, in the same order as `e` below.
    const bool tl[3] = {TopLeft(p[1], p[2]), TopLeft(p[2], p[0]), TopLeft(p[0], p[1])};
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::dvec2 c(x + 0.5, y + 0.5);
            const double e[3] = {Edge(p[1], p[2], c), Edge(p[2], p[0], c), Edge(p[0], p[1], c)};
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k)
                inside = e[k] > 0.0 || (e[k] == 0.0 && tl[k]);
            if (!inside)
                continue;
            // Each edge value over the whole area is the weight of the opposite corner; the three
            // add up to 1.
            const double l[3] = {e[0] / area, e[1] / area, e[2] / area};
            const float z = static_cast<float>(l[0] * w[order[0]].z + l[1] * w[order[1]].z + l[2] * w[order[2]].z);
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x);
            // An equal depth passes, so of two pieces at the same depth the one drawn later shows.
            if (z > target.depth[at])
                continue;
            glm::vec4 frag = colour;
            if (texture != nullptr) {
                const glm::vec2 t(static_cast<float>(l[0] * uv[order[0]].x + l[1] * uv[order[1]].x + l[2] * uv[order[2]].x),
                                  static_cast<float>(l[0] * uv[order[0]].y + l[1] * uv[order[1]].y + l[2] * uv[order[2]].y));
                frag *= Sample(*texture, t, target.view.sampling);
            }
            // Comes before the depth write, so clear parts of a picture leave no depth behind and
            // do not hide what is drawn there later.
            if (frag.a < DISCARD_ALPHA)
                continue;
            Put(target, at, frag, mode.blend);
            if (mode.depthWrite)
                target.depth[at] = z;
        }
    }
}

// The matrix and the colour are passed apart from the item, because a shadow draws the same mesh
// flattened and in its own colour.
void DrawItem(Target& target, const Item& item, const glm::mat4& model, const glm::vec4& colour, DrawMode mode)
{
    const Mesh& mesh = *item.mesh;
    const std::vector<glm::vec3>& vertices = mesh.vertices();
    const std::vector<glm::vec2>& uvs = mesh.uv();
    const std::vector<int>& tris = mesh.triangles();
    // Takes three indices at a time; one or two left over at the end are ignored.
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        glm::vec3 w[3];
        glm::vec2 uv[3];
        for (int k = 0; k < 3; ++k) {
            const auto i = static_cast<std::size_t>(tris[t + static_cast<std::size_t>(k)]);
            w[k] = glm::vec3(model * glm::vec4(vertices[i], 1.0f));
            // A mesh with fewer texture coordinates than vertices reads (0, 0) for the rest.
            uv[k] = i < uvs.size() ? uvs[i] : glm::vec2(0.0f);
        }
        DrawTriangle(target, w, uv, colour, item.texture, mode);
    }
}

void DrawShadows(Target& target, const std::vector<Item>& items)
{
    for (const Item& item : items) {
        if (item.lift < SHADOW_LIFT)
            continue;
        const float height = std::min(item.lift, 2.0f);
        // Shadows fade with height: a lift of 0.5 keeps the full 0.18, a lift of 1 gives 0.18 *
        // 0.8 = 0.144. A textured item is not weighted by its colour's alpha here, and its
        // picture's alpha still shapes the shadow when sampled.
        const float alpha = SHADOW_ALPHA * std::clamp(1.2f - height * 0.4f, 0.3f, 1.0f) *
                            (item.texture != nullptr ? 1.0f : item.colour.a);
        const glm::vec2 centre(item.model[3]);
        // Several copies, each a little larger, overlap into a shadow that is dark in the middle
        // and soft at the rim. At height 1 the last one is 1 + 0.035 * 3 * 1.5 = 1.1575 times the
        // size.
        for (int k = 0; k < SHADOW_STEPS; ++k) {
            const float grow = 1.0f + 0.035f * static_cast<float>(k) * (0.5f + height);
            glm::mat4 flatten(1.0f);
            flatten[0][0] = grow;
            flatten[1][1] = grow;
            flatten[2][2] = 0.0f;
            // centre * (1 - grow) cancels the shift that scaling causes, so the copy grows about
            // the object's origin; the offset then moves it, further for higher pieces. With z
            // scaled to 0, the whole copy lies at SHADOW_Z.
            flatten[3] = glm::vec4(centre * (1.0f - grow) + SHADOW_OFFSET * (0.5f + height), SHADOW_Z, 1.0f);
            glm::vec4 colour = SHADOW_COLOUR;
            colour.a = alpha / SHADOW_STEPS * 1.6f;
            // Writes no depth: otherwise a transparent piece at depth 0, drawn later, would fail
            // against the shadow in front of it.
            DrawItem(target, item, flatten * item.model, colour, {true, false});
        }
    }
}

void DrawLines(Target& target, Engine& engine)
{
    const int W = target.view.width, H = target.view.height;
    // Searches the whole engine, not just the tree under the root. Lines are not tested against
    // depth, so they appear over any paper.
    for (LineRenderer* line : engine.FindObjectsOfType<LineRenderer>(false)) {
        glm::vec4 colour = line->color;
        if (line->material)
            colour *= line->material->color();
        const double half = line->width * 0.5;
        // Written as a negation so that a NaN width is skipped along with zero and negative ones.
        if (!(half > 0.0) || !std::isfinite(half))
            continue;
        for (const auto& [a3, b3] : line->DrawnSegments()) {
            const glm::dvec2 a(a3.x, a3.y), b(b3.x, b3.y);
            const glm::dvec2 pa = target.ToPixels(a3), pb = target.ToPixels(b3);
            // Half the width in pixels, plus one pixel so that rounding does not cut the soft rim.
            const double rx = half * target.sx + 1.0, ry = half * target.sy + 1.0;
            const int x0 = std::max(0, PixelIndex(std::min(pa.x, pb.x) - rx, W));
            const int x1 = std::min(W - 1, PixelIndex(std::max(pa.x, pb.x) + rx, W));
            const int y0 = std::max(0, PixelIndex(std::min(pa.y, pb.y) - ry, H));
            const int y1 = std::min(H - 1, PixelIndex(std::max(pa.y, pb.y) + ry, H));
            const glm::dvec2 ab = b - a;
            const double len2 = ab.x * ab.x + ab.y * ab.y;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const glm::dvec2 p = target.ToWorld(x + 0.5, y + 0.5);
                    // The nearest point of the segment, held between its ends, which gives round
                    // caps. A segment without length becomes a round dot.
                    const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
                    const glm::dvec2 q = a + ab * t;
                    // Distance in half widths, 1 at the rim: 0.8 gives an edge value of (1 - 0.8)
                    // * 3 = 0.6.
                    const double d = std::hypot(p.x - q.x, p.y - q.y) / half;
                    // The strip shader's soft edge: full inside two thirds of the half width.
                    const float edge = static_cast<float>(std::clamp((1.0 - d) * 3.0, 0.0, 1.0));
                    if (edge <= 0.0f)
                        continue;
                    Put(target, static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x),
                        {glm::vec3(colour), colour.a * edge}, true);
                }
        }
    }
}

} // namespace

Texture2D RenderFront(GameObject& root, const RasterView& view)
{
    // The negated comparisons refuse NaN bounds too. An unusable view gives an empty texture
    // rather than an error.
    if (view.width <= 0 || view.height <= 0 || !(view.max.x > view.min.x) || !(view.max.y > view.min.y))
        return Texture2D();
    Target target(view);
    // Textured items count as transparent whatever their colour, since a picture may have clear or
    // half-clear pixels.
    std::vector<Item> opaque, transparent;
    // Without an engine only the root itself is drawn, not its children, and no lines.
    Engine* engine = root.engine();
    auto collect = [&](GameObject* object) {
        const MeshFilter* filter = object->GetComponent<MeshFilter>();
        if (filter == nullptr || !filter->mesh)
            return;
        // Several enabled renderers on one object each add an item, all sharing the object's one
        // mesh.
        for (MeshRenderer* r : object->GetComponents<MeshRenderer>()) {
            if (!r->isActiveAndEnabled())
                continue;
            Item item{filter->mesh.get(), r->transform()->localToWorldMatrix(), glm::vec4(1.0f), nullptr, 0.0f};
            if (const Material* m = r->material.get()) {
                item.colour = m->color();
                if (m->GetInt("_UsingTexture") == 1) {
                    const std::shared_ptr<Texture2D> t = m->mainTexture();
                    // The raw pointer is used after this shared_ptr is gone, so the texture must
                    // be held elsewhere until drawing ends.
                    item.texture = t && !t->empty() ? t.get() : nullptr;
                }
            }
            if (r->castShadows) {
                // Starts at 0, so a mesh wholly behind that plane has no lift; one whose nearest
                // vertex is at z = -0.3 has a lift of 0.3.
                float nearest = 0.0f;
                for (const glm::vec3& v : item.mesh->vertices())
                    nearest = std::min(nearest, (item.model * glm::vec4(v, 1.0f)).z);
                item.lift = -nearest;
            }
            (item.texture != nullptr || item.colour.a < 1.0f ? transparent : opaque).push_back(item);
        }
    };
    if (engine != nullptr)
        engine->VisitTree(&root, collect);
    else
        collect(&root);

    // No blending here, so the depth test alone decides between pieces and their order matters
    // only at equal depth.
    for (const Item& item : opaque)
        DrawItem(target, item, item.model, item.colour, {false, true});
    // Shadows come after the opaque paper they fall on and before the transparent pieces, which
    // then cover them.
    if (view.shadows) {
        DrawShadows(target, opaque);
        DrawShadows(target, transparent);
    }
    // Far to near by the object's origin, as the renderer sorts them.
    std::stable_sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.model[3].z > b.model[3].z; });
    // These write depth as well as blend, so the far ones must come first: a nearer piece drawn
    // earlier would keep a farther one from showing through it. The stable sort leaves pieces at
    // equal depth in the order they were collected.
    for (const Item& item : transparent)
        DrawItem(target, item, item.model, item.colour, {true, true});
    if (view.lines && engine != nullptr)
        DrawLines(target, *engine);

    Texture2D image(view.width, view.height);
    image.SetPixels(target.colour);
    return image;
}

// The root must belong to an engine, which is used at once. Vertices arrive in world space, once
// per entry in the mesh's list rather than once per triangle.
void ForEachDrawnVertex(GameObject& root, const std::function<void(const glm::vec3&)>& visit)
{
    root.engine()->VisitTree(&root, [&](GameObject* object) {
        const MeshFilter* filter = object->GetComponent<MeshFilter>();
        const MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
        if (filter == nullptr || !filter->mesh || renderer == nullptr || !renderer->isActiveAndEnabled())
            return;
        for (const glm::vec3& v : filter->mesh->vertices())
            visit(object->transform()->TransformPoint(v));
    });
}

std::shared_ptr<Texture2D> FramedPicture(GameObject& root, int side)
{
    // Starts inside out, so the first vertex sets both corners. If none is visited, hi stays below
    // lo and the result is null.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    ForEachDrawnVertex(root, [&](const glm::vec3& w) {
        lo = glm::min(lo, glm::vec2(w));
        hi = glm::max(hi, glm::vec2(w));
    });
    if (!(hi.x >= lo.x))
        return nullptr;
    RasterView view;
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Half the side of a square view around the longer extent, with 8% added as a margin: 2 by 3
    // units gives 3 * 0.5 * 1.08 = 1.62. The floor of 0.01 keeps the view from being empty when
    // all vertices coincide.
    const float half = std::max({hi.x - lo.x, hi.y - lo.y, 0.01f}) * 0.5f * 1.08f;
    view.min = centre - glm::vec2(half);
    view.max = centre + glm::vec2(half);
    view.width = view.height = side;
    view.shadows = true;
    auto picture = std::make_shared<Texture2D>(RenderFront(root, view));
    picture->Apply();
    return picture;
}

} // namespace crease::levels
