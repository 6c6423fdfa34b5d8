#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace crease {

// A sound as 16-bit PCM samples, interleaved by channel. Clips are assets: "Sounds/Fold" in the
// resources is the file Sounds/Fold.wav, read once and shared by every source that plays it.
class AudioClip {
public:
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    // Sample frames (one sample per channel).
    std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // Seconds the clip lasts when played once.
    double length() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0; }

    // Reads a RIFF WAVE file of uncompressed 8- or 16-bit PCM, mono or stereo; chunks it does not
    // need are skipped. Null with `error` naming the file and what is wrong otherwise.
    static std::shared_ptr<AudioClip> DecodeWAV(const std::vector<unsigned char>& bytes, const std::string& file,
                                                std::string& error);
    // The same clip as a 16-bit PCM WAVE file, for tools and tests.
    std::vector<unsigned char> EncodeWAV() const;
};

} // namespace crease
