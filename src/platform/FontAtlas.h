#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/GL.h"

namespace crease {

// The game's rounded typeface baked once into a coverage texture (Latin-1), and the layout of
// lines of text in screen pixels.
class FontAtlas {
public:
    struct Quad {
        glm::vec2 min, max;     // screen pixels, y up
        glm::vec2 uvMin, uvMax; // atlas coordinates
    };

    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // A typeface baked on the CPU, on any thread, before there is a GL context to hand it to.
    struct Baked;
    static Baked Bake(const std::vector<unsigned char>& ttf, const std::string& file);
    static Baked BakeFile(const std::string& file);
    // Hands a baked typeface to GL; false with the bake's error (naming the file) otherwise.
    bool Upload(Baked baked, std::string& error);
    // Reads a TrueType file and bakes it; false with `error` naming the file otherwise.
    bool Load(const std::vector<unsigned char>& ttf, const std::string& file, std::string& error);
    bool loaded() const { return texture != 0; }
    GLuint textureName() const { return texture; }

    // The width in pixels of one line drawn with a line height of `pixelHeight`.
    float LineWidth(const std::string& line, float pixelHeight) const;
    // Glyph quads of `text` (lines split at '\n') inside `rect` (min x, min y, max x, max y),
    // placed at the fractions `align` of the rectangle ((0, 1) upper left).
    std::vector<Quad> Layout(const std::string& text, float pixelHeight, const glm::vec4& rect, const glm::vec2& align) const;
    // How much of the atlas (in texture coordinates) one screen pixel spans at `pixelHeight`:
    // small text averages that much, so thin strokes do not fall between the samples.
    glm::vec2 PixelFootprint(float pixelHeight) const
    {
        if (pixelHeight <= 0.0f) return glm::vec2(0.0f);
        return glm::vec2(BAKE_HEIGHT / pixelHeight) / glm::vec2(ATLAS_WIDTH, ATLAS_HEIGHT);
    }

private:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // atlas pixels
        float xoff = 0, yoff = 0, advance = 0; // at the bake size, y down
    };
    const Glyph* Find(unsigned codepoint) const;

public:
    struct Baked {
        std::string error;
        std::vector<unsigned char> coverage; // ATLAS_WIDTH x ATLAS_HEIGHT, top row first
        std::vector<Glyph> glyphs;
        float ascent = 0.0f, descent = 0.0f;
    };

private:

    static constexpr int FIRST = 32;
    static constexpr int COUNT = 224; // up to U+00FF
    static constexpr float BAKE_HEIGHT = 80.0f;
    // The 224 glyphs at the bake size take 371 rows of this width.
    static constexpr int ATLAS_WIDTH = 1024;
    static constexpr int ATLAS_HEIGHT = 512;
    std::vector<Glyph> glyphs;
    float ascent = 0.0f; // at the bake size
    float descent = 0.0f;
    GLuint texture = 0;
};

// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::vector<unsigned> DecodeUtf8(const std::string& text);

} // namespace crease
