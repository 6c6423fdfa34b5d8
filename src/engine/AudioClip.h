#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace crease {

// A sound as 16-bit PCM samples, interleaved by channel. Clips are assets: "Sounds/Fold" in the
// resources is the file Sounds/Fold.ogg (or .wav), read once and shared by every source that
// plays it. A long clip (the music) keeps its compressed file instead of samples and is decoded
// while it plays (AudioStream): loading it decodes nothing, and its samples never all sit in memory.
class AudioClip {
public:
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;
    // The Ogg Vorbis file of a streamed clip, and its length in frames; null for a decoded one.
    std::shared_ptr<const std::vector<unsigned char>> encoded;
    std::size_t encodedFrames = 0;

    // Clips longer than this stay compressed until they play.
    static constexpr double STREAM_LONGER_THAN_SECONDS = 10.0;

    bool streamed() const { return encoded != nullptr; }
    // Sample frames (one sample per channel).
    std::size_t frameCount() const
    {
        if (streamed()) return encodedFrames;
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    // Seconds the clip lasts when played once.
    double length() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0; }

    // Reads a RIFF WAVE file of uncompressed 8- or 16-bit PCM, mono or stereo; chunks it does not
    // need are skipped. Null with `error` naming the file and what is wrong otherwise.
    static std::shared_ptr<AudioClip> DecodeWAV(const std::vector<unsigned char>& bytes, const std::string& file,
                                                std::string& error);
    // Reads an Ogg Vorbis file, mono or stereo: decoded at once when it lasts at most
    // `streamLongerThan` seconds, else only its headers are read and the clip is streamed. Null
    // with `error` naming the file and what is wrong otherwise.
    static std::shared_ptr<AudioClip> DecodeVorbis(const std::vector<unsigned char>& bytes, const std::string& file,
                                                   std::string& error,
                                                   double streamLongerThan = STREAM_LONGER_THAN_SECONDS);
    // The same clip as a 16-bit PCM WAVE file, for tools and tests.
    std::vector<unsigned char> EncodeWAV() const;
};

// Decodes a streamed clip piece by piece, for the backend that plays it. A stream that meets
// damaged data ends there, after one warning naming the clip's file.
class AudioStream {
public:
    explicit AudioStream(std::shared_ptr<const AudioClip> clip);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Fills `out` with up to `frames` frames (frames × channels samples), going on from the
    // clip's start when `loop` says so at its end. The frames written; fewer than asked only at
    // the end (without loop) or at damage, after which every call gives 0.
    std::size_t Read(std::int16_t* out, std::size_t frames, bool loop);
    bool ended() const { return finished; }
    const AudioClip& clip() const { return *source; }

private:
    void Damaged(const std::string& what);

    std::shared_ptr<const AudioClip> source;
    void* decoder = nullptr; // stb_vorbis
    std::size_t position = 0; // frames read since the last start
    bool finished = false;
};

} // namespace crease
