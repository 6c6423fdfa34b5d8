#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace crease {

class AudioClip;

// Where sources send their sounds. A play starts a voice, which the backend mixes until it ends
// (a clip played once) or is stopped. The process has one backend: the platform opens the
// device's at start-up; until then, and on machines without one, the silent backend stands in.
class AudioBackend {
public:
    using Voice = std::uint64_t; // 0 is no voice

    virtual ~AudioBackend() = default;

    // Starts the clip; the backend keeps the clip alive while the voice plays.
    virtual Voice Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume) = 0;
    // Stopping a voice that has ended or was never started does nothing.
    virtual void Stop(Voice voice) = 0;
    virtual bool IsPlaying(Voice voice) const = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    // Keeps the voices of streamed clips fed; the platform calls it once a frame.
    virtual void Update() {}

    // Never null: a silent backend until the platform installs another.
    static AudioBackend& Current();
    // Installs a backend and returns the one it replaces; null puts back a fresh silent one.
    static std::shared_ptr<AudioBackend> SetCurrent(std::shared_ptr<AudioBackend> backend);

    // What the platform installs: the device's backend when `openDevice` gives one; else the
    // silent backend, after one warning that carries `openDevice`'s reason.
    using DeviceOpener = std::function<std::shared_ptr<AudioBackend>(std::string& reason)>;
    static std::shared_ptr<AudioBackend> OpenOrSilent(const DeviceOpener& openDevice);
};

// Plays nothing aloud but keeps track of what would be heard, for tests and the headless
// runner's state: a voice of a clip played once lasts the clip's length on the clock (by
// default the current engine's real time since start-up), a looping one until stopped.
class SilentAudioBackend : public AudioBackend {
public:
    using Clock = std::function<double()>;
    explicit SilentAudioBackend(Clock clock = {});

    Voice Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;

    struct Played {
        std::string clip;
        bool loop = false;
        float volume = 1.0f;
        bool operator==(const Played&) const = default;
    };
    // Every play since the backend was made, in order.
    const std::vector<Played>& History() const { return history; }
    // The clips of the voices that are playing now, in the order they started.
    std::vector<std::string> Playing() const;

private:
    struct VoiceState {
        Voice id;
        std::shared_ptr<const AudioClip> clip;
        bool loop;
        float volume;
        double started;
    };
    double Now() const;
    const VoiceState* Find(Voice voice) const;
    bool Audible(const VoiceState& v) const;

    Clock clock;
    std::vector<VoiceState> voices;
    std::vector<Played> history;
    Voice nextVoice = 1;
};

} // namespace crease
