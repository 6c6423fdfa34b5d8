#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/GL.h"
#include "platform/MeshCache.h"
#include "platform/Shaders.h"
#include "platform/TextureCache.h"
#include "platform/UIRenderer.h"

namespace crease {

class Engine;

// Draws an engine's model as it stands, once a frame, into the bound framebuffer: the main
// camera's view of the meshes (opaque first, then see-through ones far to near), one soft shadow
// under everything lifted, the lines, the particles, and then the user interface over it all.
// Needs a current GL ES 2 context from Init to destruction.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and reads the typeface from `fontFile`; false with `error` otherwise.
    // Without the typeface texts are not drawn (one warning), everything else is.
    bool Init(const std::string& fontFile, std::string& error);
    // The same with the typeface from `bakeFont` (FontAtlas::BakeFile, perhaps on another thread
    // while the window opened), called once the driver has the shaders.
    bool Init(const std::function<FontAtlas::Baked()>& bakeFont, std::string& error);

    // The whole frame for a framebuffer of `size` pixels.
    void Render(Engine& engine, const glm::ivec2& size);

    struct Stats {
        std::size_t meshes = 0;
        std::size_t transparent = 0;
        std::size_t shadows = 0;
        std::size_t lineSegments = 0;
        std::size_t particles = 0;
        std::size_t uiItems = 0;
        std::size_t drawCalls = 0;
    };
    const Stats& lastFrame() const { return stats; }
    const TextureCache& textureCache() const { return textures; }
    const MeshCache& meshCache() const { return meshes; }

private:
    void DrawWorld(Engine& engine, const glm::ivec2& size);
    // The small coverage textures the shadows are drawn and blurred in, for a frame of `size`.
    bool ShadowTargets(const glm::ivec2& size);
    void ReleaseShadowTargets();
    void DrawScreenQuad(const ShaderProgram& program);

    ShaderProgram paper;
    ShaderProgram strip;
    ShaderProgram blur;
    ShaderProgram shadow;
    GLuint shadowFramebuffer = 0;
    GLuint shadowTextures[2] = {0, 0};
    glm::ivec2 shadowSize{0};
    TextureCache textures;
    MeshCache meshes;
    UIRenderer ui;
    GLuint streamBuffer = 0;
    GLuint whiteTexture = 0;
    Stats stats;
    unsigned framesDrawn = 0;
};

} // namespace crease
