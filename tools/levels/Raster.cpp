/*
 * Turns a picture in memory into a PNG file on disk. Float channels become bytes in a row-flipped
 * RGBA buffer, stb_image_write encodes that buffer into a second one in memory, and a stream then
 * writes the result out. An empty picture or a failed encoding returns before the target file is
 * opened, so an existing file keeps its content in those cases.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace crease::levels {

bool WritePNG(const Texture2D& image, const std::filesystem::path& file, std::string& error)
{
    if (image.empty()) {
        error = file.string() + ": the picture is empty";
        return false;
    }
    const int w = image.width(), h = image.height();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec4 c = image.GetPixel(x, y);
            // GetPixel row y lands in row h - 1 - y: with h = 4, row 0 goes to row 3. Channels are
            // clamped first so the byte cannot wrap, then rounded, so 0.5 becomes 128.
            unsigned char* p = rgba.data() + (static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            for (int k = 0; k < 4; ++k)
                p[k] = static_cast<unsigned char>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        }
    std::vector<unsigned char> encoded;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &encoded, w, h, 4, rgba.data(), w * 4) == 0) {
        error = file.string() + ": the picture could not be encoded";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    if (!out) {
        error = file.string() + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace crease::levels
