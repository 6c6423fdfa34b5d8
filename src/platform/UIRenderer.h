#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/FontAtlas.h"
#include "platform/GL.h"
#include "platform/Shaders.h"

namespace crease {

class Engine;
class TextureCache;

// Draws the user interface in screen pixels over the world: images (sprites, plain colours,
// fills, the grayscale effect), texts in the game's typeface, switches as rounded pills, each
// with its fading groups' alpha, in the model's draw order.
class UIRenderer {
public:
    UIRenderer() = default;
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // `bakeFont` gives the typeface, called once the driver has the shaders.
    bool Init(const std::function<FontAtlas::Baked()>& bakeFont, std::string& error);
    // Returns the number of items drawn and adds its draw calls to `drawCalls`.
    std::size_t Render(Engine& engine, const glm::ivec2& size, TextureCache& textures, GLuint streamBuffer,
                       GLuint whiteTexture, std::size_t& drawCalls);

    bool hasFont() const { return font.loaded(); }

private:
    void Quad(const glm::vec4& rect, const glm::vec4& uv, GLuint texture, const glm::vec4& color, float shape,
              bool grayscale, GLuint streamBuffer, std::size_t& drawCalls);
    static void PushQuad(std::vector<float>& out, const glm::vec4& rect, const glm::vec4& uv);
    void Draw(const std::vector<float>& vertices, GLuint texture, const glm::vec4& color, float shape, bool grayscale,
              const glm::vec2& size, GLuint streamBuffer, std::size_t& drawCalls);

    ShaderProgram program; // panels, pictures and pills
    ShaderProgram glyphs;
    const ShaderProgram* inUse = nullptr;
    FontAtlas font;
    bool warnedNoFont = false;
};

} // namespace crease
