// Decodes the input bytes as a level code, as a shared link hands them to the game. Aborts when the
// decoder accepts a text and gives back more than its limit, when an accepted text does not encode
// back to the same source, or when a refusal comes without a message. Every second input is also
// read as a source to encode, so the packer meets the same bytes.
#include "core/LevelCode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace crease;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = LevelCode::Decode(text);
    if (decoded.ok) {
        if (decoded.source.size() > LevelCode::MAX_SOURCE) {
            std::fprintf(stderr, "levelcode: accepted %zu bytes over the limit\n", decoded.source.size());
            std::abort();
        }
        const auto again = LevelCode::Decode(LevelCode::Encode(decoded.source));
        if (!again.ok || again.source != decoded.source) {
            std::fprintf(stderr, "levelcode: an accepted code does not round-trip\n");
            std::abort();
        }
    } else if (decoded.error.empty() || !decoded.source.empty()) {
        std::fprintf(stderr, "levelcode: a refusal without a message\n");
        std::abort();
    }
    if (size % 2 == 0 && size <= LevelCode::MAX_SOURCE) {
        const auto round = LevelCode::Decode(LevelCode::Encode(text));
        if (!round.ok || round.source != text) {
            std::fprintf(stderr, "levelcode: %zu bytes do not round-trip: %s\n", size, round.error.c_str());
            std::abort();
        }
    }
    return 0;
}
