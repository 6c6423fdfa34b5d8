#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/AudioBackend.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace crease {

// Plays the engine's clips through the sound device with OpenAL: one buffer per clip (made on
// its first play, kept while the clip lives), one source per voice.
class OpenALAudio : public AudioBackend {
public:
    // The device's backend, or null with `reason` when there is no device or context.
    static std::shared_ptr<AudioBackend> Open(std::string& reason);
    ~OpenALAudio() override;

    Voice Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;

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
    };
    ALCdevice_struct* device;
    ALCcontext_struct* context;
    std::map<const AudioClip*, ClipBuffer> buffers;
    std::map<Voice, VoiceState> voices;
    Voice nextVoice = 1;
};

} // namespace crease
