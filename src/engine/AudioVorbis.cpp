// Ogg Vorbis clips through stb_vorbis, in a file of their own: its implementation defines short
// macros (L, C, R) that must not reach other code.
#include "engine/AudioClip.h"

#include "core/Log.h"

#include <algorithm>
#include <cstdio>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace crease {

namespace {

// Gives the text that follows the file name in an error. Related codes share one wording; the
// number appears only in the default case, where the text says nothing more specific.
std::string VorbisFault(int code)
{
    switch (code) {
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_first_page:
    case VORBIS_bad_packet_type:
    case VORBIS_ogg_skeleton_not_supported:
        return "not an Ogg Vorbis file";
    case VORBIS_unexpected_eof:
    case VORBIS_invalid_setup:
        return "its headers are damaged or cut short";
    case VORBIS_outofmem:
        return "too large to decode";
    default:
        return "damaged Ogg Vorbis data (decoder error " + std::to_string(code) + ")";
    }
}

std::string Seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

} // namespace

// Opens the file from memory, checks its header values, then either decodes everything to 16-bit
// interleaved samples or, when it lasts longer than streamLongerThan seconds, keeps the encoded
// bytes for AudioStream. On failure it returns null with error set to the file name and the
// reason.
std::shared_ptr<AudioClip> AudioClip::DecodeVorbis(const std::vector<unsigned char>& bytes, const std::string& file,
                                                   std::string& error, double streamLongerThan)
{
    auto fail = [&](const std::string& what) {
        error = file + ": " + what;
        return nullptr;
    };
    // The decoder takes the length as an int, so a size above 0x7fffffff would not survive the
    // cast below.
    if (bytes.size() < 4 || bytes.size() > 0x7fffffff)
        return fail("not an Ogg Vorbis file");
    int code = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (v == nullptr)
        return fail(VorbisFault(code));
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const unsigned frames = stb_vorbis_stream_length_in_samples(v);
    // Failures between here and the close must go through fault, because fail alone would leak the
    // decoder.
    auto fault = [&](const std::string& what) {
        stb_vorbis_close(v);
        return fail(what);
    };
    if (info.channels != 1 && info.channels != 2)
        return fault(std::to_string(info.channels) + " channels; only mono and stereo are played");
    if (info.sample_rate == 0 || info.sample_rate > 384000)
        return fault("sample rate " + std::to_string(info.sample_rate) + " is out of range");
    if (frames == 0)
        return fault("no samples (its last page cannot be found)");

    auto clip = std::make_shared<AudioClip>();
    clip->name = file;
    clip->sampleRate = static_cast<int>(info.sample_rate);
    clip->channels = info.channels;
    // Compares seconds: 1323000 frames at 44100 Hz last 30 s, so with a limit of 30 they are
    // decoded at once and only a longer clip streams.
    if (static_cast<double>(frames) / info.sample_rate > streamLongerThan) {
        stb_vorbis_close(v);
        // The clip needs its own copy, since the caller's bytes may be gone when a stream opens
        // them later.
        clip->encoded = std::make_shared<const std::vector<unsigned char>>(bytes);
        clip->encodedFrames = frames;
        return clip;
    }
    clip->samples.resize(static_cast<std::size_t>(frames) * info.channels);
    // The size is given in values but the result counts frames: 1000 stereo frames fill 2000
    // values and return 1000.
    const int decoded = stb_vorbis_get_samples_short_interleaved(v, info.channels, clip->samples.data(),
                                                                 static_cast<int>(clip->samples.size()));
    stb_vorbis_close(v);
    if (decoded <= 0)
        return fail("damaged Ogg Vorbis data (nothing decodes)");
    // Damaged data can yield fewer frames than the stream length promised; the clip is cut to what
    // was decoded instead of ending in zeros.
    clip->samples.resize(static_cast<std::size_t>(decoded) * info.channels);
    return clip;
}

// Opens a separate decoder over the clip's encoded bytes, which source keeps alive. A null or
// fully decoded clip leaves the stream finished from the start, so Read returns 0 before it uses
// the decoder.
AudioStream::AudioStream(std::shared_ptr<const AudioClip> clip) : source(std::move(clip))
{
    if (!source || !source->streamed()) {
        finished = true;
        return;
    }
    const std::vector<unsigned char>& bytes = *source->encoded;
    int code = 0;
    decoder = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (decoder == nullptr)
        Damaged(VorbisFault(code));
}

AudioStream::~AudioStream()
{
    if (decoder != nullptr)
        stb_vorbis_close(static_cast<stb_vorbis*>(decoder));
}

// Finishing the stream here makes later Reads return 0 at once, so the warning is not repeated.
// The time counts from the start of the current pass, not over all loops.
void AudioStream::Damaged(const std::string& what)
{
    Log::Warning(source->name + ": " + what + " after " + Seconds(static_cast<double>(position) / source->sampleRate) +
                 " s; the rest plays as silence");
    finished = true;
}

// Writes up to the requested number of interleaved frames and returns how many; out needs room for
// frames * channels values. A short count means the stream has finished, by its end or by damage.
std::size_t AudioStream::Read(std::int16_t* out, std::size_t frames, bool loop)
{
    if (finished)
        return 0;
    auto* v = static_cast<stb_vorbis*>(decoder);
    const int channels = source->channels;
    std::size_t written = 0;
    bool restarted = false; // a loop that gives nothing from its start would spin forever
    while (written < frames) {
        // Capping a request at 65536 frames keeps want * channels within an int: 131072 values for
        // stereo.
        const int want = static_cast<int>(std::min<std::size_t>(frames - written, 1 << 16));
        const int got = stb_vorbis_get_samples_short_interleaved(v, channels, out + written * channels, want * channels);
        if (got > 0) {
            written += static_cast<std::size_t>(got);
            position += static_cast<std::size_t>(got);
            restarted = false;
            continue;
        }
        // Getting nothing before the known length is damage, not the end: with 1000 frames
        // expected, a stop at 800 is a fault and a stop at 1000 is the end.
        if (position < source->encodedFrames) {
            Damaged("damaged Ogg Vorbis data");
            break;
        }
        if (!loop || restarted) {
            finished = true;
            break;
        }
        if (!stb_vorbis_seek_start(v)) {
            Damaged("cannot go back to the start");
            break;
        }
        // Counted per pass, so each loop is measured against encodedFrames from zero.
        position = 0;
        restarted = true;
    }
    return written;
}

} // namespace crease
