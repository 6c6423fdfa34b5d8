#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace crease {

// A level source as a short text that can travel in a link (`#level=...`): a version letter,
// then base64url of the source's length, its bytes packed by a small LZ77 and a CRC-32 of the
// bytes. Decoding gives back the source byte for byte, or says in one sentence what is wrong;
// the text is outside input, so every read is bounded and nothing is trusted before the check.
namespace LevelCode {

// The version letter a code starts with: the first, and the newest this build reads. The bytes
// are the same in both; a source that needs what older games lack (a pattern picture) is written
// as the newest, so those refuse it as newer instead of failing on it.
inline constexpr char VERSION = '1';
inline constexpr char NEWEST_VERSION = '2';
// Longest text Decode reads, and the largest source it gives back: a shared level is a few
// hundred bytes, so these leave room for any level a person draws while refusing a flood.
inline constexpr std::size_t MAX_TEXT = 8192;
inline constexpr std::size_t MAX_SOURCE = 32768;

std::string Encode(std::string_view source, char version = VERSION);

struct Decoded {
    bool ok = false;
    std::string source; // the level source when ok
    std::string error;  // what is wrong with the text when not
};

// Surrounding whitespace is ignored; nothing else is guessed.
Decoded Decode(std::string_view text);

} // namespace LevelCode

} // namespace crease
