/*
 * Converts between WAVE files and 16-bit samples in memory. Decoding walks the file's chunks,
 * remembers the format fields and where the sample data lies, and checks them only after the walk,
 * so the two chunks may come in either order. Encoding writes a fixed 44-byte header followed by
 * the samples. Multi-byte values go through the small read and put helpers, lowest byte first, so
 * the host's byte order and alignment do not matter.
 */
#include "engine/AudioClip.h"

#include <cstring>

namespace crease {

namespace {

// The top byte is made unsigned before the shift, since as an int a value of 0x80 or more would
// reach the sign bit.
std::uint32_t ReadU32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t ReadU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void PutU32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Byte by byte: GCC 12 warns falsely (-Wstringop-overflow) on inserting a list after reserve.
void PutTag(std::vector<unsigned char>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}
void PutU16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

} // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWAV(const std::vector<unsigned char>& bytes, const std::string& file,
                                                std::string& error)
{
    auto fail = [&](const std::string& what) {
        error = file + ": " + what;
        return nullptr;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAVE file (no RIFF/WAVE header)");

    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    // A chunk header takes 8 bytes; fewer than that left at the end are ignored.
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t size = ReadU32(chunk + 4);
        const std::size_t body = at + 8;
        // Compared with the bytes left rather than by adding `size` to `body`, a sum that could
        // wrap where size_t is 32 bits. The loop condition keeps the subtraction from going below
        // zero.
        if (size > bytes.size() - body)
            return fail("chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) + "\" runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the body, and the extensible format code
            // ends at byte 26, hence the two size checks.
            if (size < 16)
                return fail("the fmt chunk is too short");
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = ReadU32(chunk + 12);
            bits = ReadU16(chunk + 22);
            // An extensible header names its real format in the first two bytes of its GUID.
            if (format == FORMAT_EXTENSIBLE && size >= 26)
                format = ReadU16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        // A chunk of 5 bytes at offset 12 has its body at 20 and the next chunk at 26. If the last
        // padding byte is missing, `at` passes the end and the loop stops.
        at = body + size + (size & 1); // chunks are padded to an even length
    }
    if (!haveFormat)
        return fail("no fmt chunk");
    if (!data)
        return fail("no data chunk");
    if (format != FORMAT_PCM)
        return fail("format " + std::to_string(format) + " is not uncompressed PCM");
    if (channels != 1 && channels != 2)
        return fail(std::to_string(channels) + " channels; only mono and stereo are played");
    if (bits != 8 && bits != 16)
        return fail(std::to_string(bits) + "-bit samples; only 8 and 16 bits are read");
    if (rate == 0 || rate > 384000)
        return fail("sample rate " + std::to_string(rate) + " is out of range");

    auto clip = std::make_shared<AudioClip>();
    clip->name = file;
    clip->sampleRate = static_cast<int>(rate);
    clip->channels = channels;
    const std::size_t bytesPerSample = bits / 8;
    const std::size_t frameBytes = bytesPerSample * channels;
    // For 16-bit stereo a frame is 4 bytes, so 10 data bytes give 2 frames, or 4 samples. The
    // checks above guarantee that frameBytes is not zero.
    const std::size_t count = (dataSize / frameBytes) * channels; // a torn last frame is dropped
    clip->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* s = data + i * bytesPerSample;
        // 8-bit samples are unsigned with silence at 128, so they are centred and scaled: 0
        // becomes -32768, 128 becomes 0 and 255 becomes 32512.
        clip->samples[i] = bits == 16 ? static_cast<std::int16_t>(ReadU16(s))
                                      : static_cast<std::int16_t>((static_cast<int>(s[0]) - 128) * 256);
    }
    return clip;
}

// Works from `samples`, so it needs a decoded clip. Two bytes per sample always make an even data
// size, and no padding byte is needed.
std::vector<unsigned char> AudioClip::EncodeWAV() const
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 44 - 8 = 36, plus the data.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, FORMAT_PCM);
    PutU16(out, static_cast<std::uint16_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutU32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    PutU16(out, static_cast<std::uint16_t>(channels * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (std::int16_t s : samples) PutU16(out, static_cast<std::uint16_t>(s));
    return out;
}

} // namespace crease
