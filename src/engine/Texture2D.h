#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace crease {

// A readable and writable picture: width × height RGBA colours with channels in [0, 1], stored
// row by row from the bottom row, so (0, 0) is the bottom-left pixel. Pictures keep one byte a
// channel, as their files have it (a quarter of the memory of floats); the first colour written
// that bytes cannot hold exactly turns the texture into floats, so the float API reads back
// what it was given.
// SetPixel changes the readable copy at once; Apply publishes the changes to whatever draws the
// texture, which re-uploads when version() has moved.
class Texture2D {
public:
    Texture2D() = default;
    // A new texture is transparent black.
    Texture2D(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    bool empty() const { return w == 0 || h == 0; }

    // Coordinates outside the texture read the nearest edge pixel, as a clamped sampler does.
    glm::vec4 GetPixel(int x, int y) const;
    // Writes outside the texture are ignored.
    void SetPixel(int x, int y, const glm::vec4& colour);
    std::vector<glm::vec4> GetPixels() const;
    // Replaces every pixel; the count must be width × height.
    bool SetPixels(const std::vector<glm::vec4>& colours);

    // The pixels as bytes, four a pixel (RGBA), in the same order: the texture's own copy when
    // it keeps bytes, else its colours rounded to them.
    std::vector<std::uint8_t> GetPixels32() const;
    // Replaces every pixel with bytes, four a pixel; the count must be width × height × 4. The
    // texture keeps bytes from then on.
    bool SetPixels32(std::vector<std::uint8_t> rgba);
    // Whether the pixels are held as bytes (then Bytes() is them) or as floats.
    bool HoldsBytes() const { return floats.empty(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    // A channel's byte as the float API reads it: byte / 255.
    static float Unit(std::uint8_t byte);

    void Apply() { ++appliedVersion; }
    std::uint64_t version() const { return appliedVersion; }

    std::string name;

    // Decodes a PNG file (any channel count; straight alpha). Returns nothing and logs one error
    // naming the file when it cannot be read.
    static std::shared_ptr<Texture2D> LoadPNG(const std::string& path);
    // The same from bytes in memory; nothing, with `error` naming the file, when undecodable.
    static std::shared_ptr<Texture2D> DecodePNG(const std::vector<unsigned char>& bytes, const std::string& file,
                                                std::string& error);
    // Draws an SVG drawing of the game's own (src/engine/SvgPicture.cpp says which part of SVG)
    // at its width and height in pixels; nothing, with `error` naming the file and the fault,
    // when it cannot.
    static std::shared_ptr<Texture2D> DecodeSVG(const std::vector<unsigned char>& bytes, const std::string& file,
                                                std::string& error);
    // Writes the texture as an 8-bit RGBA PNG; false (with an error line) when it cannot.
    bool SavePNG(const std::string& path) const;

private:
    friend class SvgDrawing; // draws into the bytes a band at a time
    int w = 0;
    int h = 0;
    void MakeFloats();
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x); }

    // One of the two holds the pixels (both are empty for an empty texture).
    std::vector<std::uint8_t> bytes;
    std::vector<glm::vec4> floats;
    std::uint64_t appliedVersion = 0;
};

} // namespace crease
