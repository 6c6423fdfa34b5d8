// Reads the input as an SVG drawing. Aborts when the reader neither draws it nor says why in an
// error that names the file, or when what it draws is out of its bounds: a size outside 1 to
// 4096 a side, or a pixel that is not a colour in [0, 1].
#include "engine/Texture2D.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    std::string error;
    const auto picture = crease::Texture2D::DecodeSVG(bytes, "fuzz.svg", error);
    if (!picture) {
        if (error.rfind("fuzz.svg: ", 0) != 0) {
            std::fprintf(stderr, "refused without naming the file: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    if (picture->width() < 1 || picture->height() < 1 || picture->width() > 4096 || picture->height() > 4096) {
        std::fprintf(stderr, "drawn at %d x %d\n", picture->width(), picture->height());
        std::abort();
    }
    for (const auto& p : picture->GetPixels())
        for (int k = 0; k < 4; ++k)
            if (!(p[k] >= 0.0f && p[k] <= 1.0f)) {
                std::fprintf(stderr, "a channel reads %f\n", static_cast<double>(p[k]));
                std::abort();
            }
    return 0;
}
