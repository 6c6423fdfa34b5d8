/*
 * Turns the live scene into GL calls: Render resets the counters, draws the world, lays the
 * interface over it and then looks after the caches. DrawWorld gathers the meshes into two lists,
 * draws them with depth, builds a blurred shadow layer from the lifted ones and streams lines and
 * particles last. Screen quads, strips and the interface share the stream buffer and white texture
 * made in Init, so Init must come before the first Render. GL state carries over from one step to
 * the next, so moving a step also means checking which blending, depth, framebuffer and viewport
 * settings it inherits.
 */
#include "platform/Renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"

namespace crease {

namespace {

// Lifted flaps throw a shadow on the paper, offset down-right and spread the higher they are.
constexpr float SHADOW_LIFT = 0.02f;   // world units nearer than the paper before a shadow shows
constexpr float SHADOW_FULL = 0.08f;   // and the lift at which it has faded fully in
// Goes in as the alpha of the shadow colour for the whole layer; how much a single caster counts
// is set separately by its coverage.
constexpr float SHADOW_ALPHA = 0.26f;
// Negative because flaps lift towards z < 0. It serves both to flatten the casters and to find the
// depth of the finished layer.
constexpr float SHADOW_PLANE = -0.0005f; // just in front of the paper
// Whole-number division: a 1080 x 1920 frame gets a 270 x 480 layer.
constexpr int SHADOW_SCALE = 4;          // the shadow layer's pixels are this many screen pixels wide
// World units, multiplied by 0.5 + height: a height of 0.5 moves the shadow by the full offset,
// 0.1 by 0.6 of it.
const glm::vec2 SHADOW_OFFSET{0.06f, -0.08f};
const glm::vec3 SHADOW_COLOR{0.1f, 0.08f, 0.05f};

// Layout of the streamed vertices. The position must stay first, as its pointer is given as offset
// 0, while uv and color are found with offsetof.
struct StripVertex {
    glm::vec3 position;
    // Place within the shape rather than in a picture: -1 to 1 from edge to edge, 0 in the middle.
    glm::vec2 uv;
    glm::vec4 color;
};

// GL ties each pointer to the buffer bound at the time of the call, so the stream buffer must be
// bound before this.
void BindStripAttributes(const ShaderProgram& p)
{
    const GLsizei stride = sizeof(StripVertex);
    glEnableVertexAttribArray(static_cast<GLuint>(p.aPosition));
    glVertexAttribPointer(static_cast<GLuint>(p.aPosition), 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(p.aUV));
    glVertexAttribPointer(static_cast<GLuint>(p.aUV), 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(StripVertex, uv)));
    glEnableVertexAttribArray(static_cast<GLuint>(p.aColor));
    glVertexAttribPointer(static_cast<GLuint>(p.aColor), 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(StripVertex, color)));
}

// Splits a quad into triangles 0-1-2 and 0-2-3, so the corners must go round its edge in order.
// The stream is drawn without indices, hence six full vertices a quad.
void PushQuad(std::vector<StripVertex>& out, const glm::vec3 corner[4], const glm::vec2 uv[4], const glm::vec4& color)
{
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) out.push_back({corner[i], uv[i], color});
}

// One mesh as gathered for this frame. Its pointers are borrowed, and the same item feeds both the
// colour draw and the shadow draw.
struct MeshItem {
    const MeshRenderer* renderer;
    const MeshCache::Buffers* buffers;
    glm::mat4 model;
    glm::vec4 color;
    // 0 stands for plain colour.
    GLuint texture;
    float depth; // along the camera's view axis
    float lift;  // how far the nearest vertex sits in front of the paper (world z < 0)
    bool silhouette;
};

} // namespace

Renderer::Renderer() = default;

Renderer::~Renderer()
{
    // The names stay 0 until Init makes them, so nothing is deleted here when it never ran.
    if (streamBuffer != 0) glDeleteBuffers(1, &streamBuffer);
    if (whiteTexture != 0) glDeleteTextures(1, &whiteTexture);
    ReleaseShadowTargets();
    paper.Release();
    strip.Release();
    blur.Release();
    shadow.Release();
}

// Returns to the state before any layer existed. Zeroing the names makes a repeated call harmless,
// since GL may hand a deleted name out again.
void Renderer::ReleaseShadowTargets()
{
    if (shadowFramebuffer != 0) glDeleteFramebuffers(1, &shadowFramebuffer);
    // Both names come from one glGenTextures call, so the first stands for the pair.
    if (shadowTextures[0] != 0) glDeleteTextures(2, shadowTextures);
    shadowFramebuffer = 0;
    shadowTextures[0] = shadowTextures[1] = 0;
    shadowSize = glm::ivec2(0);
}

// Reuses the layer while the frame size holds and rebuilds it otherwise. A failed build releases
// everything, so the next frame with a caster tries again from the start.
bool Renderer::ShadowTargets(const glm::ivec2& size)
{
    // Keeps a side from becoming 0 in a tiny frame: 3 x 800 gives 1 x 200.
    const glm::ivec2 wanted = glm::max(size / SHADOW_SCALE, glm::ivec2(1));
    if (shadowFramebuffer != 0 && wanted == shadowSize) return true;
    ReleaseShadowTargets();
    glGenTextures(2, shadowTextures);
    for (GLuint texture : shadowTextures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, wanted.x, wanted.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // ES 2 samples a texture without mipmaps, and of a size that is no power of two, only with
        // a filter like this one and clamped edges. Linear filtering also smooths the layer when
        // it is stretched over the screen.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The caller may be drawing into a framebuffer of its own, such as an OffscreenTarget, so the
    // binding is put back afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    // Testing one texture is enough: the other has the same size and format, and DrawWorld swaps
    // them on this attachment.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shadowTextures[0], 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        ReleaseShadowTargets();
        return false;
    }
    shadowSize = wanted;
    return true;
}

// Covers the viewport with two triangles given straight in clip coordinates. The caller sets the
// program in use, its uniforms, the blending and the viewport; this overwrites the stream buffer
// and leaves the position attribute enabled.
void Renderer::DrawScreenQuad(const ShaderProgram& program)
{
    static const float corners[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
    glEnableVertexAttribArray(static_cast<GLuint>(program.aPosition));
    glVertexAttribPointer(static_cast<GLuint>(program.aPosition), 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats.drawCalls;
}

bool Renderer::Init(const std::string& fontFile, std::string& error)
{
    // The path is captured by reference, so the callable must not be kept beyond this call.
    return Init([&] { return FontAtlas::BakeFile(fontFile); }, error);
}

bool Renderer::Init(const std::function<FontAtlas::Baked()>& bakeFont, std::string& error)
{
    // The programs compile while the typeface is baked (UIRenderer::Init).
    paper.Begin(shaders::PAPER_VERTEX, shaders::PAPER_FRAGMENT);
    strip.Begin(shaders::STRIP_VERTEX, shaders::STRIP_FRAGMENT);
    blur.Begin(shaders::SCREEN_VERTEX, shaders::BLUR_FRAGMENT);
    shadow.Begin(shaders::SCREEN_VERTEX, shaders::SHADOW_FRAGMENT);
    glGenBuffers(1, &streamBuffer);
    // A single white texel to bind when a draw has no picture, so the sampler still has a complete
    // texture behind it.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Sampled like every picture (linear, clamped), so plain and textured draws share the
    // driver's compiled pipeline state: a software rasteriser compiles one per combination, on
    // first use, in the frame that needs it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    std::string fontError;
    if (!ui.Init(bakeFont, fontError)) {
        // One string carries two kinds of failure: an error starting with "ui " ends Init,
        // anything else only costs the texts. That prefix is therefore part of the agreement with
        // UIRenderer.
        if (fontError.rfind("ui ", 0) == 0) {
            error = fontError;
            return false;
        }
        Log::Warning("texts will not be drawn: " + fontError);
    }
    // Finishing comes after the bake to keep the overlap. The chain stops at the first failure, so
    // later programs are not finished then.
    return paper.Finish("paper", error) && strip.Finish("strip", error) && blur.Finish("shadow blur", error) &&
           shadow.Finish("shadow", error);
}

void Renderer::Render(Engine& engine, const glm::ivec2& size)
{
    // Cleared at the start, so lastFrame() keeps describing the finished frame until the next
    // Render.
    stats = Stats{};
    engine.MakeCurrent();
    glViewport(0, 0, size.x, size.y);
    DrawWorld(engine, size);
    stats.uiItems = ui.Render(engine, size, textures, streamBuffer, whiteTexture, stats.drawCalls);
    textures.PrepareOne(engine.resources().CachedOfType<Texture2D>());
    // Dropped textures and meshes give their GL memory back now and then, not every frame.
    if (++framesDrawn % 120 == 0) {
        textures.Sweep();
        meshes.Sweep();
    }
}

void Renderer::DrawWorld(Engine& engine, const glm::ivec2& size)
{
    Camera* camera = Camera::main();
    const glm::vec4 background = camera != nullptr ? camera->backgroundColor : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // The background's own alpha is left out, so the frame starts opaque.
    glClearColor(background.r, background.g, background.b, 1.0f);
    // glClear obeys the depth mask. Were it still off from earlier drawing, the old depths would
    // survive and hide the new frame.
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Tested after the clear, so a scene without a camera shows plain black instead of stale
    // pixels.
    if (camera == nullptr || size.x <= 0 || size.y <= 0) return;

    const glm::mat4 view = camera->worldToCameraMatrix();
    const glm::mat4 viewProjection = camera->projectionMatrix() * view;
    const glm::vec3 eye = camera->transform()->position();
    const glm::vec3 forward = camera->transform()->forward();
    const glm::vec3 up = camera->transform()->up();
    // Up cross forward points right in a left-handed frame: (0,1,0) and (0,0,1) give (1,0,0). The
    // particles are spread along it.
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));

    // ---- meshes ----
    std::vector<MeshItem> opaque;
    std::vector<MeshItem> transparent;
    for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>(false)) {
        const MeshFilter* filter = r->gameObject()->GetComponent<MeshFilter>();
        if (filter == nullptr || !filter->mesh) continue;
        const MeshCache::Buffers* buffers = meshes.Get(filter->mesh);
        if (buffers == nullptr) continue;
        MeshItem item{r, buffers, r->transform()->localToWorldMatrix(), glm::vec4(1.0f), 0, 0.0f, 0.0f, false};
        // A textured mesh is sorted with the see-through ones whatever its alpha, since its
        // picture may have clear parts.
        bool usesTexture = false;
        if (const Material* m = r->material.get()) {
            item.color = m->color();
            item.silhouette = m->GetInt("_Silhouette") == 1;
            if (m->GetInt("_UsingTexture") == 1) {
                // When the cache gives 0 the mesh falls back to its plain colour, and only its
                // alpha decides which list it joins.
                item.texture = textures.Get(m->mainTexture());
                usesTexture = item.texture != 0;
            }
        }
        const glm::vec3 centre = glm::vec3(item.model[3]);
        // Measured to the mesh's origin, so one number places the whole mesh: with the eye at z
        // -10 looking along +z, an origin at z -0.5 has depth 9.5.
        item.depth = glm::dot(centre - eye, forward);
        if (r->castShadows) {
            // Starting at 0 keeps the lift from going negative for a mesh behind the paper.
            // Vertices at z -0.05 and 0.01 give a lift of 0.05. This walks all the vertices each
            // frame, so meshes that cast nothing skip it and keep a lift of 0.
            float nearest = 0.0f;
            for (const glm::vec3& v : filter->mesh->vertices())
                nearest = std::min(nearest, (item.model * glm::vec4(v, 1.0f)).z);
            item.lift = -nearest;
        }
        (usesTexture || item.color.a < 1.0f ? transparent : opaque).push_back(item);
    }
    stats.meshes = opaque.size() + transparent.size();
    // A part of the mesh count above, not an addition to it.
    stats.transparent = transparent.size();

    glUseProgram(paper.program);
    glUniform1i(paper.uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    // At equal depth the later draw wins, where GL's default of GL_LESS would keep the earlier
    // one.
    glDepthFunc(GL_LEQUAL);
    // Paper has two faces: a flap turned over still shows.
    glDisable(GL_CULL_FACE);
    // Shared by the colour and shadow passes, which is why matrix, colour and silhouette are
    // passed in beside the item. The paper program must be in use; blending, depth and framebuffer
    // are left to the caller.
    auto draw = [&](const MeshItem& item, const glm::mat4& model, const glm::vec4& color, GLuint texture,
                    bool silhouette) {
        const glm::mat4 mvp = viewProjection * model;
        glUniformMatrix4fv(paper.uMatrix, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniform4fv(paper.uColor, 1, glm::value_ptr(color));
        glUniform1f(paper.uUseTexture, texture != 0 ? 1.0f : 0.0f);
        glUniform1f(paper.uSilhouette, silhouette ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : whiteTexture);
        glBindBuffer(GL_ARRAY_BUFFER, item.buffers->vertices);
        glEnableVertexAttribArray(static_cast<GLuint>(paper.aPosition));
        // Five floats a vertex, position then uv: a stride of 20 bytes with uv at byte 12. The
        // buffers from MeshCache must match this.
        glVertexAttribPointer(static_cast<GLuint>(paper.aPosition), 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(paper.aUV));
        glVertexAttribPointer(static_cast<GLuint>(paper.aUV), 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        if (item.buffers->indexed) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, item.buffers->indices);
            // With an index buffer bound, nullptr means byte offset 0. Indices are 16 bits wide,
            // so a mesh can address at most 65536 vertices.
            glDrawElements(GL_TRIANGLES, item.buffers->count, GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(GL_TRIANGLES, 0, item.buffers->count);
        }
        ++stats.drawCalls;
    };

    // Opaque meshes blend too: with an alpha of 1 that writes exactly their colour, and they
    // share the see-through meshes' pipeline state instead of needing one of their own.
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque frame stays opaque: 0.5 drawn over 1 gives 0.5 + 0.5
    // = 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    for (const MeshItem& item : opaque) draw(item, item.model, item.color, item.texture, item.silhouette);

    // See-through pictures far to near; clear texels are discarded, so writing depth is safe.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Stable, so meshes at the same depth keep the order they were gathered in.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const MeshItem& a, const MeshItem& b) { return a.depth > b.depth; });
    glDepthMask(GL_TRUE);
    for (const MeshItem& item : transparent) draw(item, item.model, item.color, item.texture, item.silhouette);

    // Shadows: every lifted mesh's silhouette (its texture's coverage, never its picture),
    // flattened onto the paper and shifted by its height, goes into one small coverage layer,
    // where overlaps do not darken twice; blurred there, the layer is laid over the scene at the
    // paper's depth, so whatever is lifted still covers its own shadow.
    std::vector<const MeshItem*> casters;
    // These pointers lead into the two lists, so neither may grow or be sorted again from here on.
    for (const std::vector<MeshItem>* list : {&opaque, &transparent})
        for (const MeshItem& item : *list)
            if (item.lift >= SHADOW_LIFT) casters.push_back(&item);
    // Without casters no layer is even allocated, and if it cannot be built the frame simply goes
    // on without shadows.
    if (!casters.empty() && ShadowTargets(size)) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shadowTextures[0], 0);
        glViewport(0, 0, shadowSize.x, shadowSize.y);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // Alphas add up towards 1 but not past it: 0.5 over 0.5 gives 0.75, and anything over 1
        // stays 1.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (const MeshItem* item : casters) {
            // Beyond a height of 2 the shadow stops growing and moving away.
            const float height = std::min(item->lift, 2.0f);
            // Fading in over the first of the lift, so it never pops up.
            const float t = std::clamp((item->lift - SHADOW_LIFT) / (SHADOW_FULL - SHADOW_LIFT), 0.0f, 1.0f);
            // A smooth step: a lift of 0.035 gives t = 0.25 and about 0.16, a lift of 0.05 gives
            // 0.5. A plain mesh's own alpha thins its shadow as well.
            const float coverage = t * t * (3.0f - 2.0f * t) * (item->texture != 0 ? 1.0f : item->color.a);
            const glm::vec3 centre(item->model[3]);
            const float grow = 1.0f + 0.03f * height;
            // Applied after the model matrix, so it works in world space. glm indexes columns
            // first, which makes flatten[3] the translation.
            glm::mat4 flatten(1.0f);
            flatten[0][0] = grow;
            flatten[1][1] = grow;
            flatten[2][2] = 0.0f;
            // The first term keeps the growth centred on the mesh: with grow 1.06 a centre at x =
            // 2 lands at 2.12, and 2 * -0.06 takes it back. The offset is added to that.
            flatten[3] = glm::vec4(glm::vec2(centre) * (1.0f - grow) + SHADOW_OFFSET * (0.5f + height), SHADOW_PLANE, 1.0f);
            draw(*item, flatten * item->model, glm::vec4(1.0f, 1.0f, 1.0f, coverage), item->texture, true);
            ++stats.shadows;
        }
        // The screen quad supplies only positions, so this array is not left enabled with a
        // pointer into the last caster's buffer.
        glDisableVertexAttribArray(static_cast<GLuint>(paper.aUV));
        // Across, then down; each pass reads one texture and writes the other.
        glUseProgram(blur.program);
        glUniform1i(blur.uTexture, 0);
        // Each pass has to replace what its target held; blending would mix the old texels in.
        glDisable(GL_BLEND);
        // Pass 0 reads texture 0 and writes 1, pass 1 goes back, so the result ends in texture 0,
        // the one bound for the final quad. GL leaves reading a texture while drawing into it
        // undefined.
        for (int pass = 0; pass < 2; ++pass) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shadowTextures[1 - pass], 0);
            glBindTexture(GL_TEXTURE_2D, shadowTextures[pass]);
            // One texel along this pass's axis, in texture coordinates: 1/270 for a layer 270
            // wide.
            const glm::vec2 step = pass == 0 ? glm::vec2(1.0f / static_cast<float>(shadowSize.x), 0.0f)
                                             : glm::vec2(0.0f, 1.0f / static_cast<float>(shadowSize.y));
            glUniform2f(blur.uStep, step.x, step.y);
            glUniform1f(blur.uDepth, 0.0f);
            DrawScreenQuad(blur);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        // The layer had its own small viewport; kept, it would squeeze the rest of the frame into
        // a corner.
        glViewport(0, 0, size.x, size.y);

        // Takes the depth of the shadow plane straight in front of the eye and uses it for the
        // whole quad. That fits a camera facing the paper squarely; under a tilted one the plane's
        // depth would vary across the screen.
        const glm::vec4 plane = viewProjection * glm::vec4(glm::vec2(eye), SHADOW_PLANE, 1.0f);
        glUseProgram(shadow.program);
        glUniform1i(shadow.uTexture, 0);
        glUniform4f(shadow.uColor, SHADOW_COLOR.r, SHADOW_COLOR.g, SHADOW_COLOR.b, SHADOW_ALPHA);
        glUniform1f(shadow.uDepth, plane.w != 0.0f ? plane.z / plane.w : 0.0f);
        glBindTexture(GL_TEXTURE_2D, shadowTextures[0]);
        // The depth mask is still off from the caster pass, so the layer is tested against the
        // scene but leaves no depth of its own.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        DrawScreenQuad(shadow);
        glDisableVertexAttribArray(static_cast<GLuint>(shadow.aPosition));
        glDepthMask(GL_TRUE);
    }

    // ---- lines and particles, streamed ----
    std::vector<StripVertex> lineVertices;
    for (LineRenderer* line : engine.FindObjectsOfType<LineRenderer>(false)) {
        glm::vec4 color = line->color;
        if (line->material) color *= line->material->color();
        const float half = line->width * 0.5f;
        for (const auto& [a, b] : line->DrawnSegments()) {
            const glm::vec3 along = b - a;
            // Shorter than a millionth of a unit, a segment has no usable direction, and
            // normalizing it could give NaN.
            if (glm::dot(along, along) < 1e-12f) continue;
            const glm::vec3 d = glm::normalize(along);
            // Square to both the line and the view, so the ribbon faces the camera. A line running
            // along the view has no such side and is skipped.
            glm::vec3 side = glm::cross(d, forward);
            if (glm::dot(side, side) < 1e-12f) continue;
            side = glm::normalize(side) * half;
            // Round ends inside the dash's own length: a cap of half the width at each end (uv.x
            // runs -1..0 and 0..1 over them), the straight middle between (uv.x 0).
            const float length = glm::length(along);
            // Caps take at most half the dash each. With a width of 0.2, a dash 1 long splits into
            // 0.1, 0.8 and 0.1, while one 0.1 long becomes two caps of 0.05 around an empty
            // middle.
            const glm::vec3 cap = d * std::min(half, length * 0.5f);
            const glm::vec3 a1 = a + cap, b1 = b - cap;
            const glm::vec3 startCap[4] = {a - side, a1 - side, a1 + side, a + side};
            const glm::vec3 middle[4] = {a1 - side, b1 - side, b1 + side, a1 + side};
            const glm::vec3 endCap[4] = {b1 - side, b - side, b + side, b1 + side};
            const glm::vec2 startUV[4] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
            const glm::vec2 middleUV[4] = {{0, -1}, {0, -1}, {0, 1}, {0, 1}};
            const glm::vec2 endUV[4] = {{0, -1}, {1, -1}, {1, 1}, {0, 1}};
            PushQuad(lineVertices, startCap, startUV, color);
            PushQuad(lineVertices, middle, middleUV, color);
            PushQuad(lineVertices, endCap, endUV, color);
            ++stats.lineSegments;
        }
    }
    std::vector<StripVertex> dotVertices;
    for (ParticleSystem* system : engine.FindObjectsOfType<ParticleSystem>(false)) {
        // Restarts for each system. Taken modulo 7, it gives neighbouring squares different
        // starting angles, from 0 to 5.4 radians.
        std::size_t index = 0;
        for (const ParticleSystem::Particle& p : system->particles()) {
            // Confetti: small squares, each turned its own way, tumbling with its flight.
            const float angle = static_cast<float>(index++ % 7) * 0.9f + (p.startLife - p.life) * 6.0f;
            // u and v are the camera's right and up turned by the angle, each half the size long,
            // so the square spins while still facing the camera.
            const glm::vec3 u = (right * std::cos(angle) + up * std::sin(angle)) * (p.size * 0.5f);
            const glm::vec3 v = (-right * std::sin(angle) + up * std::cos(angle)) * (p.size * 0.5f);
            const glm::vec3 corners[4] = {p.position - u - v, p.position + u - v, p.position + u + v, p.position - u + v};
            const glm::vec2 uv[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            PushQuad(dotVertices, corners, uv, p.color);
            ++stats.particles;
        }
    }
    if (lineVertices.empty() && dotVertices.empty()) return;

    glUseProgram(strip.program);
    // The streamed positions are already in world space, so no model matrix is needed.
    glUniformMatrix4fv(strip.uMatrix, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Fold lines lie on the paper: they are drawn over it rather than fighting it for depth.
    glDisable(GL_DEPTH_TEST);
    // Uploads one batch and draws it in a single call; the stream buffer must be bound. The new
    // storage from glBufferData keeps the second batch from disturbing the first.
    auto flush = [&](const std::vector<StripVertex>& vertices, float shape) {
        if (vertices.empty()) return;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(StripVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        BindStripAttributes(strip);
        glUniform1f(strip.uShape, shape);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        ++stats.drawCalls;
    };
    flush(lineVertices, 0.0f);
    // On again for the particles, so paper in front of them hides them.
    glEnable(GL_DEPTH_TEST);
    flush(dotVertices, 2.0f);
    // Left enabled, it would keep pointing into the stream buffer, whose contents later draws
    // replace.
    glDisableVertexAttribArray(static_cast<GLuint>(strip.aColor));
    glDepthMask(GL_TRUE);
}

} // namespace crease
