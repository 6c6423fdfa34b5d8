#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace crease {

// Plays the engine's clips through the sound device with OpenAL: one buffer per clip (made on
// its first play, kept while the clip lives), one source per voice. A streamed clip's voice has
// a few buffers of its own instead, refilled from its decoder as they are played (Update).
class OpenALAudio : public AudioBackend {
public:
    // The device's backend, or null with `reason` when there is no device or context.
    static std::shared_ptr<AudioBackend> Open(std::string& reason);
    ~OpenALAudio() override;

    Voice Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void Update() override;

    // A streamed voice's buffers and how many frames each holds: about 1.1 s of sound ahead at
    // 22.05 kHz, so a slow frame does not starve it, filled one a frame so no frame decodes much.
    static constexpr int STREAM_BUFFERS = 6;
    static constexpr std::size_t STREAM_CHUNK_FRAMES = 4096;

private:
    OpenALAudio(ALCdevice_struct* device, ALCcontext_struct* context);
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
    // Frees the sources of voices that have ended.
    void Reap();

    struct ClipBuffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned buffer = 0;
    };
    struct VoiceState {
        unsigned source = 0;
        std::shared_ptr<const AudioClip> clip;
        // Streamed clips only: the decoder, whether it loops, its buffers and those not queued.
        std::unique_ptr<AudioStream> stream;
        bool loop = false;
        std::vector<unsigned> owned;
        std::vector<unsigned> spare;
    };
    // Decodes the next chunk into `buffer` and queues it; false when the stream gave nothing.
    bool Feed(VoiceState& voice, unsigned buffer);
    bool Finished(const VoiceState& voice) const;
    static void Release(VoiceState& voice);
    ALCdevice_struct* device;
    ALCcontext_struct* context;
    std::map<const AudioClip*, ClipBuffer> buffers;
    std::map<Voice, VoiceState> voices;
    Voice nextVoice = 1;
};

} // namespace crease
