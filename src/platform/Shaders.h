#pragma once

#include <string>

#include "platform/GL.h"

namespace crease {

// A linked GLSL ES 1.00 program with its attribute and uniform places looked up once.
struct ShaderProgram {
    GLuint program = 0;
    GLint aPosition = -1;
    GLint aUV = -1;
    GLint aColor = -1;
    GLint uMatrix = -1;
    GLint uColor = -1;
    GLint uTexture = -1;
    GLint uUseTexture = -1;
    GLint uGrayscale = -1;
    GLint uShape = -1; // UI: 0 rectangle, 1 rounded (pill) with soft edge
    GLint uSize = -1;  // UI: the rectangle's size in pixels (rounded shape); a screen pixel's span of the atlas (glyphs)
    GLint uSilhouette = -1; // paper: only the texture's coverage counts, in "_Color"
    GLint uStep = -1;       // shadow blur: one texel along the blur's direction
    GLint uDepth = -1;      // shadow: the depth the screen-wide shadow is drawn at
    GLuint vertexShader = 0, fragmentShader = 0; // between Begin and Finish

    bool Build(const char* vertexSource, const char* fragmentSource, const std::string& name, std::string& error);
    // Build in two halves: Begin hands the sources to the driver, Finish waits for the result.
    // The driver (the browser's GPU process) compiles meanwhile, while the caller does other work.
    void Begin(const char* vertexSource, const char* fragmentSource);
    bool Finish(const std::string& name, std::string& error);
    void Release();
};

// The sources; GLSL ES 1.00 so the same ones serve WebGL.
namespace shaders {
// Paper and pictures: "_MainTex" times "_Color" when "_UsingTexture" is 1, else "_Color"; with
// "_Silhouette" 1 a flat "_Color" wherever the texture covers.
extern const char* const PAPER_VERTEX;
extern const char* const PAPER_FRAGMENT;
// Lines and particles: per-vertex colour; a line's uv.y runs across the strip and uv.x over its
// round end caps (0 along the straight middle), so the edges and ends come out soft.
extern const char* const STRIP_VERTEX;
extern const char* const STRIP_FRAGMENT;
// Shadows: one screen-wide layer of every lifted silhouette, blurred in two passes across a
// small texture, then laid over the scene at the paper's depth.
extern const char* const SCREEN_VERTEX;
extern const char* const BLUR_FRAGMENT;
extern const char* const SHADOW_FRAGMENT;
// The user interface in screen pixels.
extern const char* const UI_VERTEX;
extern const char* const UI_FRAGMENT;
extern const char* const GLYPH_FRAGMENT;
} // namespace shaders

} // namespace crease
