/*
 * Packs a level source into a short text and back. Encode writes the length, then literal runs and
 * copies of earlier bytes, then a checksum, and spells the result six bits to a character behind
 * the version. Decode undoes these steps in reverse order and leaves at the first problem through
 * Fail, so a caller gets either the complete source or an error. Both sides share the control byte
 * layout and the character order, so changing either one alone makes existing codes unreadable.
 */
#include "core/LevelCode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace crease::LevelCode {

namespace {

// Packed stream: a control byte below 0x80 is followed by (byte + 1) literal bytes; from 0x80 up it
// is a copy of ((byte & 0x7F) + MIN_MATCH) bytes from a distance given as a varint after it.
constexpr std::size_t MIN_MATCH = 3;
// Control byte 0xFF is the longest copy, 127 + 3 = 130 bytes.
constexpr std::size_t MAX_MATCH = 0x7F + MIN_MATCH;
constexpr std::size_t MAX_LITERALS = 0x80;
// Limits only the search in Encode. Decode accepts a distance back to the start of its output, so
// another window would not affect the reading of codes.
constexpr std::size_t WINDOW = 4096;

// Decode does not read this table but works out the values from character ranges, so the order
// here has to match the ranges there.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The common reflected CRC-32, as in zlib: "123456789" gives 0xCBF43926. The table is built once,
// on the first call.
std::uint32_t Crc32(std::string_view bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Writes seven bits at a time, lowest first, with the high bit set on all but the last byte: 300
// becomes 0xAC 0x02.
void PutVarint(std::vector<std::uint8_t>& out, std::size_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Bounded reader over the decoded bytes: every read says whether the bytes were there.
struct Reader {
    // Held by reference, so the bytes must outlive the reader.
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    std::size_t end;

    std::optional<std::uint8_t> Byte()
    {
        if (at >= end)
            return std::nullopt;
        return bytes[at++];
    }
    // At most five bytes, so a run of continuation bytes cannot overflow the value.
    std::optional<std::uint64_t> Varint()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const auto b = Byte();
            if (!b)
                return std::nullopt;
            value |= static_cast<std::uint64_t>(*b & 0x7F) << shift;
            if ((*b & 0x80) == 0)
                return value;
        }
        return std::nullopt;
    }
};

// Splits a long run to fit the control byte: 300 literals go out as runs of 128, 128 and 44. An
// empty range writes nothing, which is the case when one copy directly follows another.
void FlushLiterals(std::vector<std::uint8_t>& out, std::string_view source, std::size_t from, std::size_t to)
{
    while (from < to) {
        const std::size_t n = std::min(MAX_LITERALS, to - from);
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(from),
                   source.begin() + static_cast<std::ptrdiff_t>(from + n));
        from += n;
    }
}

Decoded Fail(std::string message)
{
    Decoded d;
    d.error = std::move(message);
    return d;
}

} // namespace

std::string Encode(std::string_view source, char version)
{
    std::vector<std::uint8_t> body;
    PutVarint(body, source.size());
    // Greedy longest match by plain search: sources are a few hundred bytes, so it is instant.
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while (i < source.size()) {
        std::size_t bestLength = 0, bestDistance = 0;
        // Nearest first, so equal matches take the shorter distance; a window keeps a large
        // source from taking quadratic time.
        const std::size_t windowStart = i > WINDOW ? i - WINDOW : 0;
        for (std::size_t j = i; j-- > windowStart && bestLength < MAX_MATCH;) {
            std::size_t n = 0;
            // The match may run past i into the bytes it is itself producing. "aaaaaa" becomes one
            // literal and a copy of 5 from distance 1.
            while (n < MAX_MATCH && i + n < source.size() && source[j + n] == source[i + n])
                ++n;
            if (n > bestLength) {
                bestLength = n;
                bestDistance = i - j;
            }
        }
        // A copy costs at least two bytes, a control byte and a distance, so shorter matches stay
        // in the pending literal run.
        if (bestLength < MIN_MATCH) {
            ++i;
            continue;
        }
        // Pending literals must go out before the copy, because Decode measures the distance back
        // from the end of what it has written so far.
        FlushLiterals(body, source, literalStart, i);
        body.push_back(static_cast<std::uint8_t>(0x80 | (bestLength - MIN_MATCH)));
        PutVarint(body, bestDistance);
        i += bestLength;
        literalStart = i;
    }
    FlushLiterals(body, source, literalStart, source.size());
    const std::uint32_t crc = Crc32(source);
    // Highest byte first, the order in which Decode puts the checksum together again.
    for (int shift = 24; shift >= 0; shift -= 8)
        body.push_back(static_cast<std::uint8_t>(crc >> shift));

    std::string text(1, version);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::uint8_t b : body) {
        // Old bits simply shift off the top: at most 12 are ever waiting, far fewer than the
        // buffer holds.
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text.push_back(kAlphabet[(buffer >> bits) & 0x3F]);
        }
    }
    // Leftover bits are filled up with zeros on the right, which Decode insists on. No padding
    // character is added.
    if (bits > 0)
        text.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3F]);
    return text;
}

Decoded Decode(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return Fail("the level code is empty");
    if (text.size() > MAX_TEXT)
        return Fail("the level code is too long (" + std::to_string(text.size()) + " characters; at most " +
                    std::to_string(MAX_TEXT) + ")");
    // Digits above the newest version are reported as a newer game's code, and other characters as
    // no level code at all.
    if (text[0] < VERSION || text[0] > NEWEST_VERSION) {
        if (text[0] > NEWEST_VERSION && text[0] <= '9')
            return Fail("the level code was made by a newer version of the game (version " + std::string(1, text[0]) +
                        "); update the game to play it");
        return Fail("this is not a level code (a level code starts with " + std::string(1, VERSION) + ")");
    }

    std::vector<std::uint8_t> body;
    body.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t k = 1; k < text.size(); ++k) {
        const char c = text[k];
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        if (v < 0)
            return Fail("the level code has a character that cannot be in it at position " + std::to_string(k + 1));
        buffer = ((buffer << 6) | static_cast<std::uint32_t>(v)) & 0xFFFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            body.push_back(static_cast<std::uint8_t>(buffer >> bits));
        }
    }
    // What the last character carries past the final byte is zero in a code this game wrote.
    if (bits >= 6 || (buffer & ((1u << bits) - 1u)) != 0)
        return Fail("the level code is damaged (it ends in the middle of a character)");
    constexpr std::size_t CRC_BYTES = 4;
    // One length byte and the checksum are the least there can be. This also keeps the subtraction
    // below from wrapping.
    if (body.size() < 1 + CRC_BYTES)
        return Fail("the level code is cut short");

    // The reader ends before the checksum, so damaged data cannot consume it as level bytes.
    Reader in{body, 0, body.size() - CRC_BYTES};
    const auto size = in.Varint();
    if (!size)
        return Fail("the level code is cut short");
    // Checked before memory is reserved, so a short code cannot claim a huge size.
    if (*size > MAX_SOURCE)
        return Fail("the level in the code is too large (" + std::to_string(*size) + " bytes; at most " +
                    std::to_string(MAX_SOURCE) + ")");
    std::string source;
    const std::size_t expected = static_cast<std::size_t>(*size);
    source.reserve(expected);
    // Each round adds at least one byte, and both branches refuse to pass the expected size, so
    // the loop ends exactly on it.
    while (source.size() < expected) {
        const auto control = in.Byte();
        if (!control)
            return Fail("the level code is cut short");
        if (*control < 0x80) {
            const std::size_t n = *control + 1u;
            if (source.size() + n > expected)
                return Fail("the level code is damaged (it holds more than it says)");
            for (std::size_t k = 0; k < n; ++k) {
                const auto b = in.Byte();
                if (!b)
                    return Fail("the level code is cut short");
                source.push_back(static_cast<char>(*b));
            }
        } else {
            const std::size_t n = (*control & 0x7Fu) + MIN_MATCH;
            const auto distance = in.Varint();
            if (!distance)
                return Fail("the level code is cut short");
            // A distance of 0 would point at a byte not written yet, and one beyond the current
            // size at a place before the start.
            if (*distance == 0 || *distance > source.size() || source.size() + n > expected)
                return Fail("the level code is damaged (a copy reaches outside the level)");
            // Byte by byte: a copy may overlap what it writes.
            const std::size_t from = source.size() - static_cast<std::size_t>(*distance);
            // After "a", a copy of 5 from distance 1 reads each byte just written and gives
            // "aaaaaa".
            for (std::size_t k = 0; k < n; ++k)
                source.push_back(source[from + k]);
        }
    }
    if (in.at != in.end)
        return Fail("the level code is damaged (it has bytes after the level)");
    std::uint32_t stored = 0;
    for (std::size_t k = 0; k < CRC_BYTES; ++k)
        stored = (stored << 8) | body[in.end + k];
    // Catches damage that still unpacks cleanly, such as a changed literal; the source is handed
    // out only after this.
    if (stored != Crc32(source))
        return Fail("the level code is damaged (its check does not match; was it copied whole?)");
    Decoded d;
    d.ok = true;
    d.source = std::move(source);
    return d;
}

} // namespace crease::LevelCode
