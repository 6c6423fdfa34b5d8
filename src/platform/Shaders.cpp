/*
 * Compiles and links GLSL programs in two steps and holds the source text of the shaders. Begin
 * queues the compiling and linking without asking for a result; Finish then reads the status,
 * fills error on failure and otherwise looks up the attribute and uniform locations. Build runs
 * the two back to back. The names looked up must match the declarations in the sources below, and
 * a name that a program does not use gets the location -1.
 */
#include "platform/Shaders.h"

#include <vector>

namespace crease {

namespace {

// Returns the shader without asking for its status, since that question would make the caller wait
// for the driver. Compiled asks it later.
GLuint Compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Waits until the driver has the result. On failure error becomes the program's name, the stage
// and the driver's log, as in "ui vertex shader: ...".
bool Compiled(GLuint shader, GLenum kind, const std::string& name, std::string& error)
{
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log.data();
    return false;
}

} // namespace

bool ShaderProgram::Build(const char* vertexSource, const char* fragmentSource, const std::string& name, std::string& error)
{
    Begin(vertexSource, fragmentSource);
    return Finish(name, error);
}

// Linking is requested even if a compile fails; the link then fails too, and Finish reports the
// compile error instead. Each call needs a Finish after it, which gives up the two shader objects.
void ShaderProgram::Begin(const char* vertexSource, const char* fragmentSource)
{
    vertexShader = Compile(GL_VERTEX_SHADER, vertexSource);
    fragmentShader = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
}

bool ShaderProgram::Finish(const std::string& name, std::string& error)
{
    // A failed vertex shader ends the check, so error holds the log of the first failing stage
    // only.
    const bool compiled = Compiled(vertexShader, GL_VERTEX_SHADER, name, error) &&
                          Compiled(fragmentShader, GL_FRAGMENT_SHADER, name, error);
    // The shaders are still attached, so GL only marks them for deletion here and frees them
    // together with the program.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    vertexShader = fragmentShader = 0;
    GLint ok = 0;
    if (compiled) glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (compiled) {
            char log[1024] = {0};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            error = name + " program: " + log;
        }
        glDeleteProgram(program);
        program = 0;
        return false;
    }
    // Locations exist only after a successful link. GL ignores a glUniform call with location -1,
    // so callers may set uniforms this program lacks; attribute locations have no such allowance.
    aPosition = glGetAttribLocation(program, "aPosition");
    aUV = glGetAttribLocation(program, "aUV");
    aColor = glGetAttribLocation(program, "aColor");
    uMatrix = glGetUniformLocation(program, "uMatrix");
    uColor = glGetUniformLocation(program, "uColor");
    uTexture = glGetUniformLocation(program, "uTexture");
    uUseTexture = glGetUniformLocation(program, "uUseTexture");
    uGrayscale = glGetUniformLocation(program, "uGrayscale");
    uShape = glGetUniformLocation(program, "uShape");
    uSize = glGetUniformLocation(program, "uSize");
    uSilhouette = glGetUniformLocation(program, "uSilhouette");
    uStep = glGetUniformLocation(program, "uStep");
    uDepth = glGetUniformLocation(program, "uDepth");
    return true;
}

// Can be called repeatedly, and on a program that was never built, because 0 marks that there is
// nothing to delete. The locations keep their old values.
void ShaderProgram::Release()
{
    if (program != 0) glDeleteProgram(program);
    program = 0;
}

namespace shaders {

const char* const PAPER_VERTEX = R"(
attribute vec3 aPosition;
attribute vec2 aUV;
uniform mat4 uMatrix;
varying vec2 vUV;
void main() {
    vUV = aUV;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// In 8-bit alpha the 0.004 cut drops 0 and 1 (1/255 is about 0.0039) and keeps 2 (about 0.0078).
// The silhouette branch takes only the texture's alpha, so the picture's own colours do not show.
const char* const PAPER_FRAGMENT = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform float uUseTexture;
uniform float uSilhouette;
varying vec2 vUV;
void main() {
    vec4 c = uColor;
    if (uUseTexture > 0.5) {
        vec4 t = texture2D(uTexture, vUV);
        if (uSilhouette > 0.5) c.a *= t.a;
        else c *= t;
    }
    // Fully clear texels must not hide what lies behind them in the depth buffer.
    if (c.a < 0.004) discard;
    gl_FragColor = c;
}
)";

const char* const STRIP_VERTEX = R"(
attribute vec3 aPosition;
attribute vec2 aUV;
attribute vec4 aColor;
uniform mat4 uMatrix;
varying vec2 vUV;
varying vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// A strip stays opaque out to two thirds of its half width and fades from there: at length 0.8, a
// is 0.2 * 3 = 0.6. A dot fades from 0.75, so 0.9 gives 0.1 * 4 = 0.4. Shape 2 enters neither
// branch and keeps a at 1.
const char* const STRIP_FRAGMENT = R"(
precision mediump float;
uniform float uShape; // 0 line strip (soft edges, round ends), 1 round dot, 2 flat square
varying vec2 vUV;
varying vec4 vColor;
void main() {
    float a = 1.0;
    if (uShape < 0.5) {
        a = clamp((1.0 - length(vUV)) * 3.0, 0.0, 1.0);
    } else if (uShape < 1.5) {
        float d = length(vUV);
        a = clamp((1.0 - d) * 4.0, 0.0, 1.0);
    }
    if (a <= 0.0) discard;
    gl_FragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Positions are clip coordinates from -1 to 1, turned into texture coordinates from 0 to 1: (-1,
// -1) reads (0, 0) and (0, 0) reads (0.5, 0.5). With w at 1, uDepth is the normalised depth
// itself.
const char* const SCREEN_VERTEX = R"(
attribute vec2 aPosition;
uniform float uDepth;
varying vec2 vUV;
void main() {
    vUV = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, uDepth, 1.0);
}
)";

// Nine taps of a Gaussian along uStep; only the coverage (alpha) is carried.
const char* const BLUR_FRAGMENT = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec2 uStep;
varying vec2 vUV;
void main() {
    float a = texture2D(uTexture, vUV).a * 0.2270;
    a += (texture2D(uTexture, vUV + uStep * 1.3846).a + texture2D(uTexture, vUV - uStep * 1.3846).a) * 0.3162;
    a += (texture2D(uTexture, vUV + uStep * 3.2308).a + texture2D(uTexture, vUV - uStep * 3.2308).a) * 0.0703;
    gl_FragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

const char* const SHADOW_FRAGMENT = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uColor;
varying vec2 vUV;
void main() {
    float a = texture2D(uTexture, vUV).a * uColor.a;
    if (a < 0.004) discard;
    gl_FragColor = vec4(uColor.rgb, a);
}
)";

const char* const UI_VERTEX = R"(
attribute vec2 aPosition;
attribute vec2 aUV;
uniform mat4 uMatrix;
varying vec2 vUV;
void main() {
    vUV = aUV;
    gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
}
)";

// uShape 1: a pill over the quad (uv 0..1 across it), edges smoothed over a pixel. Text has a
// program of its own: a software rasteriser runs every branch for every pixel, so the glyphs'
// sixteen samples would be paid by every panel on the screen.
const char* const UI_FRAGMENT = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform float uUseTexture;
uniform float uGrayscale;
uniform float uShape;
uniform vec2 uSize;
varying vec2 vUV;
void main() {
    vec4 c = vec4(1.0);
    if (uUseTexture > 0.5) {
        c = texture2D(uTexture, vUV);
    }
    if (uGrayscale > 0.5) {
        float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = vec3(y);
    }
    c *= uColor;
    if (uShape > 0.5 && uShape < 1.5) {
        vec2 p = vUV * uSize;
        float r = min(uSize.x, uSize.y) * 0.5;
        vec2 q = abs(p - uSize * 0.5) - (uSize * 0.5 - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    gl_FragColor = c;
}
)";

// The texture's alpha is coverage; uSize is one screen pixel's span of the atlas: 4 x 4 samples
// across it keep the strokes of text drawn far below the atlas's size.
const char* const GLYPH_FRAGMENT = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec2 uSize;
varying vec2 vUV;
void main() {
    float a = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a += texture2D(uTexture, vUV + uSize * (vec2(float(i), float(j)) - 1.5) * 0.25).a;
    gl_FragColor = vec4(1.0, 1.0, 1.0, a / 16.0) * uColor;
}
)";

} // namespace shaders

} // namespace crease
