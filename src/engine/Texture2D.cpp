#include "engine/Texture2D.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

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

#include <fstream>
#include <array>
#include <iterator>

namespace crease {

Texture2D::Texture2D(int width, int height)
    : w(std::max(width, 0)), h(std::max(height, 0)),
      pixels(static_cast<size_t>(w) * static_cast<size_t>(h), glm::vec4(0.0f))
{
}

glm::vec4 Texture2D::GetPixel(int x, int y) const
{
    if (empty()) return glm::vec4(0.0f);
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& colour)
{
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = colour;
}

bool Texture2D::SetPixels(const std::vector<glm::vec4>& colours)
{
    if (colours.size() != pixels.size()) return false;
    pixels = colours;
    return true;
}

std::shared_ptr<Texture2D> Texture2D::DecodePNG(const std::vector<unsigned char>& bytes, const std::string& file,
                                                std::string& error)
{
    int width = 0, height = 0, channels = 0;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = file + ": the file is too large to be a picture";
        return nullptr;
    }
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (data == nullptr) {
        error = file + ": not a readable PNG picture (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(width, height);
    // The same values as dividing each byte by 255, without a division per channel: a level's
    // picture is decoded while the game plays on.
    static const auto unit = [] {
        std::array<float, 256> table{};
        for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
        return table;
    }();
    // The file stores the top row first; the texture keeps the bottom row first.
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        glm::vec4* out = texture->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + static_cast<size_t>(x) * 4;
            out[x] = glm::vec4(unit[p[0]], unit[p[1]], unit[p[2]], unit[p[3]]);
        }
    }
    stbi_image_free(data);
    texture->name = file;
    texture->Apply();
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::LoadPNG(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error(path + ": cannot open the picture");
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto texture = DecodePNG(bytes, path, error);
    if (!texture) Log::Error(error);
    return texture;
}

namespace {
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

unsigned char ToByte(float channel)
{
    return static_cast<unsigned char>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
} // namespace

bool Texture2D::SavePNG(const std::string& path) const
{
    if (empty()) {
        Log::Error(path + ": cannot write an empty picture");
        return false;
    }
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const glm::vec4& c = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            unsigned char* p = rgba.data() + (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
    }
    std::vector<unsigned char> encoded;
    if (stbi_write_png_to_func(AppendBytes, &encoded, w, h, 4, rgba.data(), w * 4) == 0) {
        Log::Error(path + ": the picture could not be encoded");
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    if (!out) {
        Log::Error(path + ": cannot write the picture");
        return false;
    }
    return true;
}

} // namespace crease
