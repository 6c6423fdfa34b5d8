/*
 * Turns the engine's list of UI items into GL draws, in list order and without depth testing. Init
 * compiles two programs and uploads the font. Render sets the shared state once, then sends images
 * through Quad and whole texts through PushQuad; both end in Draw, which picks the program and
 * issues one GL draw. Vertices pass through the caller's stream buffer, refilled for each draw.
 * inUse mirrors the bound program, so the GL state and that pointer have to change together.
 */
#include "platform/UIRenderer.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/UIHitTest.h"
#include "platform/TextureCache.h"

namespace crease {

namespace {

// These go to the shader as uShape, where UI_FRAGMENT rounds the quad for values between 0.5 and
// 1.5. SHAPE_GLYPH instead makes Draw choose the glyph program, which has no uShape.
constexpr float SHAPE_RECT = 0.0f;
constexpr float SHAPE_PILL = 1.0f;
constexpr float SHAPE_GLYPH = 2.0f;

// A switch's track colours, off and on; the image's own colour tints them.
const glm::vec4 SWITCH_OFF{0.80f, 0.79f, 0.76f, 1.0f};
const glm::vec4 SWITCH_ON{0.42f, 0.74f, 0.56f, 1.0f};

// How an image belongs to a switch: its track (drawn with the knob), or a fill or handle that
// the track's drawing stands in for.
enum class SwitchPart { None, Track, Covered };

// slider points to the switch for Track and Covered; with None it may be null or an ordinary
// slider. Only the exact fill and handle objects are covered, so another image inside a switch is
// drawn normally.
SwitchPart PartOfSwitch(const GameObject& object, const Slider*& slider)
{
    slider = object.GetComponent<Slider>();
    if (slider != nullptr && slider->IsSwitch()) return SwitchPart::Track;
    slider = object.GetComponentInParent<Slider>();
    if (slider == nullptr || !slider->IsSwitch()) return SwitchPart::None;
    const RectTransform* fill = slider->fillRect.Get();
    const RectTransform* handle = slider->handleRect.Get();
    if ((fill != nullptr && fill->gameObject() == &object) || (handle != nullptr && handle->gameObject() == &object))
        return SwitchPart::Covered;
    return SwitchPart::None;
}

} // namespace

UIRenderer::~UIRenderer()
{
    program.Release();
    glyphs.Release();
}

// A shader error takes precedence over a font error. If only the font fails, the result is also
// false but both programs are ready, and Render draws images and skips texts while no font is
// loaded.
bool UIRenderer::Init(const std::function<FontAtlas::Baked()>& bakeFont, std::string& error)
{
    // The programs compile while the typeface is baked or waited for.
    program.Begin(shaders::UI_VERTEX, shaders::UI_FRAGMENT);
    glyphs.Begin(shaders::UI_VERTEX, shaders::GLYPH_FRAGMENT);
    std::string fontError;
    font.Upload(bakeFont(), fontError);
    if (!program.Finish("ui", error) || !glyphs.Finish("ui text", error)) return false;
    error = fontError;
    return fontError.empty();
}

void UIRenderer::Quad(const glm::vec4& rect, const glm::vec4& uv, GLuint texture, const glm::vec4& color, float shape,
                      bool grayscale, GLuint streamBuffer, std::size_t& drawCalls)
{
    std::vector<float> vertices;
    PushQuad(vertices, rect, uv);
    Draw(vertices, texture, color, shape, grayscale, {rect.z - rect.x, rect.w - rect.y}, streamBuffer, drawCalls);
}

// rect and uv are min x, min y, max x, max y. Six vertices of x, y, u, v make two triangles: for
// rect (10, 20, 30, 40) they are (10, 20), (30, 20), (30, 40) and (10, 20), (30, 40), (10, 40).
void UIRenderer::PushQuad(std::vector<float>& out, const glm::vec4& rect, const glm::vec4& uv)
{
    const float v[] = {rect.x, rect.y, uv.x, uv.y, rect.z, rect.y, uv.z, uv.y, rect.z, rect.w, uv.z, uv.w,
                       rect.x, rect.y, uv.x, uv.y, rect.z, rect.w, uv.z, uv.w, rect.x, rect.w, uv.x, uv.w};
    out.insert(out.end(), std::begin(v), std::end(v));
}

void UIRenderer::Draw(const std::vector<float>& vertices, GLuint texture, const glm::vec4& color, float shape,
                      bool grayscale, const glm::vec2& size, GLuint streamBuffer, std::size_t& drawCalls)
{
    if (vertices.empty()) return;
    const ShaderProgram& p = shape == SHAPE_GLYPH ? glyphs : program;
    if (inUse != &p) {
        glUseProgram(p.program);
        inUse = &p;
    }
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(static_cast<GLuint>(p.aPosition));
    glVertexAttribPointer(static_cast<GLuint>(p.aPosition), 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(p.aUV));
    glVertexAttribPointer(static_cast<GLuint>(p.aUV), 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform4fv(p.uColor, 1, glm::value_ptr(color));
    // A pill is filled from color alone, even when a texture is passed. The glyph program has none
    // of uUseTexture, uGrayscale and uShape, so their locations are -1 and GL ignores those calls.
    glUniform1f(p.uUseTexture, texture != 0 && shape != SHAPE_PILL ? 1.0f : 0.0f);
    glUniform1f(p.uGrayscale, grayscale ? 1.0f : 0.0f);
    glUniform1f(p.uShape, shape);
    glUniform2f(p.uSize, size.x, size.y);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 4));
    ++drawCalls;
}

// Returns the length of the draw list, so covered switch parts and empty fills or texts count too.
std::size_t UIRenderer::Render(Engine& engine, const glm::ivec2& size, TextureCache& textures, GLuint streamBuffer,
                               GLuint whiteTexture, std::size_t& drawCalls)
{
    const std::vector<UIDrawItem> items = CollectDrawList(engine);
    if (items.empty()) return 0;
    const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y));
    // program comes last and so stays bound, which is what inUse is set to afterwards.
    for (const ShaderProgram* p : {&glyphs, &program}) {
        glUseProgram(p->program);
        glUniformMatrix4fv(p->uMatrix, 1, GL_FALSE, glm::value_ptr(pixels));
        glUniform1i(p->uTexture, 0);
    }
    inUse = &program;
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: 0.5 over 1 gives 0.5 +
    // 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::vec2 screen(size);
    for (const UIDrawItem& item : items) {
        const GameObject& object = *item.graphic->gameObject();
        const glm::vec4 rect(item.screenRect.min, item.screenRect.max);
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            const Slider* slider = nullptr;
            switch (PartOfSwitch(object, slider)) {
            case SwitchPart::Track: {
                const float on = slider->normalizedValue();
                const glm::vec4 track = glm::mix(SWITCH_OFF, SWITCH_ON, on) * item.color;
                Quad(rect, {0, 0, 1, 1}, whiteTexture, track, SHAPE_PILL, false, streamBuffer, drawCalls);
                // The knob sits inside the track, at its left end when off and its right end when on.
                const glm::vec2 size = item.screenRect.size();
                // For a 60 x 30 track pad is 3 and d is 24, leaving 60 - 6 - 24 = 30 pixels of
                // travel: the knob starts 3 pixels in when off and 33 when on, ending 3 short of
                // the right edge.
                const float pad = std::min(size.x, size.y) * 0.1f;
                const float d = std::min(size.x, size.y) - 2.0f * pad;
                const float x = item.screenRect.min.x + pad + (size.x - 2.0f * pad - d) * on;
                const float y = item.screenRect.min.y + pad;
                Quad({x, y, x + d, y + d}, {0, 0, 1, 1}, whiteTexture, glm::vec4(1.0f, 1.0f, 1.0f, item.color.a), SHAPE_PILL,
                     false, streamBuffer, drawCalls);
                continue;
            }
            case SwitchPart::Covered: continue;
            case SwitchPart::None: break;
            }
            const UIRect part = image->DrawnPart(item.screenRect);
            if (part.size().x <= 0.0f || part.size().y <= 0.0f) continue;
            // Without a sprite, or with an empty texture, the white texture with full coordinates
            // gives a plain rectangle in the item's colour.
            GLuint texture = image->sprite ? textures.Get(image->sprite.texture) : 0;
            const glm::vec4 uv = texture != 0 ? image->DrawnUV() : glm::vec4(0, 0, 1, 1);
            Quad({part.min, part.max}, uv, texture != 0 ? texture : whiteTexture, item.color, SHAPE_RECT,
                 image->grayscale, streamBuffer, drawCalls);
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            if (!font.loaded() || text->text.empty()) continue;
            UIFrame frame;
            UIRect local;
            if (!ResolveObject(object, screen, frame, local)) continue;
            // abs keeps the height positive for a mirrored object: size 20 at scale -1.5 gives 30
            // pixels.
            const float pixelHeight = static_cast<float>(text->fontSize) * std::abs(frame.scale.y);
            const glm::vec2 align = Text::AlignmentPoint(text->alignment);
            // One draw for the whole text.
            std::vector<float> glyphs;
            for (const FontAtlas::Quad& q : font.Layout(text->text, pixelHeight, rect, align))
                PushQuad(glyphs, {q.min, q.max}, {q.uvMin, q.uvMax});
            Draw(glyphs, font.textureName(), item.color, SHAPE_GLYPH, false, font.PixelFootprint(pixelHeight), streamBuffer,
                 drawCalls);
        }
    }
    // glClear obeys the depth mask, so leaving it off would stop a later depth clear from working.
    // Depth testing stays off and blending on for whatever draws next.
    glDepthMask(GL_TRUE);
    return items.size();
}

} // namespace crease
