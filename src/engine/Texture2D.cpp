/*
 * Holds a picture's pixels as bytes or as floats and moves them between memory and PNG data. An
 * empty float vector is the sign that the bytes are current, so a method that fills one vector
 * must clear the other. Single writes can only move a texture from bytes to floats; replacing all
 * the pixels can bring it back. The setters here leave the version alone, so their callers must
 * call Apply themselves, while a decoded picture has been applied once already. Loading and saving
 * both reverse the row order.
 */
#include "engine/Texture2D.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "engine/FileBytes.h"

// Private copies of the decoders: other parts of the program may carry their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <array>
#include <iterator>

namespace crease {

namespace {

const std::array<float, 256>& UnitTable()
{
    // The same values as dividing each byte by 255, without a division per channel.
    static const auto table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
        return t;
    }();
    return table;
}

// Rounds half away from zero, as lround does, without its call per channel.
std::uint8_t RoundedByte(float v)
{
    // Clamping first keeps the cast in range: 1.0 becomes 255.5 and is cut to 255, while 0.5
    // becomes 128.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The byte that reads back as exactly `v`, if there is one.
bool ExactByte(float v, std::uint8_t& out)
{
    // Written as a negated range test so that NaN fails it too and ends up stored as a float.
    if (!(v >= 0.0f && v <= 1.0f)) return false;
    out = RoundedByte(v);
    // 0.5 rounds to byte 128, which reads back as about 0.502, so it has no exact byte; 0 and 1
    // do.
    return UnitTable()[out] == v;
}

// On failure the earlier channels of `out` may already be written, so callers must not use it
// then.
bool ExactBytes(const glm::vec4& c, std::uint8_t* out)
{
    return ExactByte(c.r, out[0]) && ExactByte(c.g, out[1]) && ExactByte(c.b, out[2]) && ExactByte(c.a, out[3]);
}

} // namespace

float Texture2D::Unit(std::uint8_t byte)
{
    return UnitTable()[byte];
}

// Negative sizes count as 0. The byte count reads w and h, which works because they are declared
// before `bytes` and so are initialised first.
Texture2D::Texture2D(int width, int height)
    : w(std::max(width, 0)), h(std::max(height, 0)), bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0)
{
}

void Texture2D::MakeFloats()
{
    if (!floats.empty() || empty()) return;
    const auto& unit = UnitTable();
    floats.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = glm::vec4(unit[bytes[i * 4]], unit[bytes[i * 4 + 1]], unit[bytes[i * 4 + 2]], unit[bytes[i * 4 + 3]]);
    // Emptying the bytes keeps a single copy of the pixels; the shrink asks for their memory back,
    // which clear alone does not do.
    bytes.clear();
    bytes.shrink_to_fit();
}

glm::vec4 Texture2D::GetPixel(int x, int y) const
{
    // Must come before the clamps, whose upper bound would be -1 for an empty texture.
    if (empty()) return glm::vec4(0.0f);
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    if (!floats.empty()) return floats[Index(x, y)];
    const std::uint8_t* p = bytes.data() + Index(x, y) * 4;
    const auto& unit = UnitTable();
    return glm::vec4(unit[p[0]], unit[p[1]], unit[p[2]], unit[p[3]]);
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& colour)
{
    // An empty texture leaves here as well, since no coordinate is below a size of 0.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    if (floats.empty()) {
        std::uint8_t exact[4];
        if (ExactBytes(colour, exact)) {
            std::copy(exact, exact + 4, bytes.begin() + static_cast<std::ptrdiff_t>(Index(x, y) * 4));
            return;
        }
        // Converts all the existing pixels first, so that the one being written joins a complete
        // float picture.
        MakeFloats();
    }
    // Once the texture holds floats, even a colour with an exact byte is stored here as a float.
    floats[Index(x, y)] = colour;
}

std::vector<glm::vec4> Texture2D::GetPixels() const
{
    if (!floats.empty()) return floats;
    std::vector<glm::vec4> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    const auto& unit = UnitTable();
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = glm::vec4(unit[bytes[i * 4]], unit[bytes[i * 4 + 1]], unit[bytes[i * 4 + 2]], unit[bytes[i * 4 + 3]]);
    return out;
}

bool Texture2D::SetPixels(const std::vector<glm::vec4>& colours)
{
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (colours.size() != count) return false;
    // Built aside so that the current pixels stay whole until every colour is known to fit; a
    // single colour that does not sends the entire picture to floats.
    std::vector<std::uint8_t> exact(count * 4);
    for (size_t i = 0; i < count; ++i)
        if (!ExactBytes(colours[i], exact.data() + i * 4)) {
            floats = colours;
            bytes.clear();
            bytes.shrink_to_fit();
            return true;
        }
    bytes = std::move(exact);
    floats.clear();
    floats.shrink_to_fit();
    return true;
}

std::vector<std::uint8_t> Texture2D::GetPixels32() const
{
    if (floats.empty()) return bytes;
    std::vector<std::uint8_t> out(floats.size() * 4);
    for (size_t i = 0; i < floats.size(); ++i) {
        out[i * 4 + 0] = RoundedByte(floats[i].r);
        out[i * 4 + 1] = RoundedByte(floats[i].g);
        out[i * 4 + 2] = RoundedByte(floats[i].b);
        out[i * 4 + 3] = RoundedByte(floats[i].a);
    }
    return out;
}

bool Texture2D::SetPixels32(std::vector<std::uint8_t> rgba)
{
    // Checked before anything changes, so a refused call leaves the pixels and their form as they
    // were.
    if (rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return false;
    bytes = std::move(rgba);
    floats.clear();
    floats.shrink_to_fit();
    return true;
}

std::shared_ptr<Texture2D> Texture2D::DecodePNG(const std::vector<unsigned char>& bytes, const std::string& file,
                                                std::string& error)
{
    int width = 0, height = 0, channels = 0;
    // stb_image takes the length as an int, so a larger size must be refused before the cast
    // below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = file + ": the file is too large to be a picture";
        return nullptr;
    }
    // The final 4 makes the decoder deliver RGBA whatever the file holds; `channels` receives the
    // file's own count and is not used.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (data == nullptr) {
        error = file + ": not a readable PNG picture (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(width, height);
    // The file stores the top row first; the texture keeps the bottom row first.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // With a height of 3, row 0 of the texture comes from row 2 of the file.
    for (int y = 0; y < height; ++y)
        std::copy_n(data + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes,
                    texture->bytes.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes));
    stbi_image_free(data);
    texture->name = file;
    // Moves the version from 0 to 1, so a decoded picture differs from one that was never applied.
    texture->Apply();
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::LoadPNG(const std::string& path)
{
    std::string text;
    if (!ReadFileBytes(path, text)) {
        Log::Error(path + ": cannot open the picture");
        return nullptr;
    }
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    std::string error;
    auto texture = DecodePNG(bytes, path, error);
    // DecodePNG only fills in `error`; logging it is left to the caller, here.
    if (!texture) Log::Error(error);
    return texture;
}

namespace {
// Appends instead of assigning, so the encoder may hand over its output in any number of pieces.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

bool Texture2D::SavePNG(const std::string& path) const
{
    if (empty()) {
        Log::Error(path + ": cannot write an empty picture");
        return false;
    }
    // Float colours are rounded to bytes in this copy only; the texture keeps its floats.
    const std::vector<std::uint8_t> pixels = GetPixels32();
    std::vector<unsigned char> rgba(pixels.size());
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes), rowBytes,
                    rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(h - 1 - y) * rowBytes));
    std::vector<unsigned char> encoded;
    // The picture is encoded completely in memory first, so a failed encoding never gets as far as
    // writing the file.
    if (stbi_write_png_to_func(AppendBytes, &encoded, w, h, 4, rgba.data(), w * 4) == 0) {
        Log::Error(path + ": the picture could not be encoded");
        return false;
    }
    if (!WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()))) {
        Log::Error(path + ": cannot write the picture");
        return false;
    }
    return true;
}

} // namespace crease
