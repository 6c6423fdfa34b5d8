/*
 * Holds the one backend the process plays through and implements the silent one that stands in for
 * a device. The silent backend mixes nothing: it stores each voice's start time and works out from
 * the clock whether the voice would still be heard. Ended voices stay in its list until the next
 * Play, so queries test audibility as well as presence.
 */
#include "engine/AudioBackend.h"

#include "core/Log.h"
#include "engine/AudioClip.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"

#include <algorithm>

namespace crease {

namespace {
std::shared_ptr<AudioBackend>& Installed()
{
    // Made on first use, so Current works even when called while other static objects are being
    // set up.
    static std::shared_ptr<AudioBackend> backend = std::make_shared<SilentAudioBackend>();
    return backend;
}
} // namespace

AudioBackend& AudioBackend::Current() { return *Installed(); }

std::shared_ptr<AudioBackend> AudioBackend::SetCurrent(std::shared_ptr<AudioBackend> backend)
{
    // The old backend is moved out, not destroyed, so references from Current stay good until the
    // caller lets go of the returned pointer.
    std::shared_ptr<AudioBackend> previous = std::move(Installed());
    Installed() = backend ? std::move(backend) : std::make_shared<SilentAudioBackend>();
    return previous;
}

std::shared_ptr<AudioBackend> AudioBackend::OpenOrSilent(const DeviceOpener& openDevice)
{
    std::string reason;
    std::shared_ptr<AudioBackend> device = openDevice ? openDevice(reason) : nullptr;
    if (device)
        return device;
    if (reason.empty())
        reason = "none was found";
    Log::Warning("no sound device (" + reason + "): the game plays without sound");
    return std::make_shared<SilentAudioBackend>();
}

SilentAudioBackend::SilentAudioBackend(Clock c) : clock(std::move(c)) {}

double SilentAudioBackend::Now() const
{
    if (clock)
        return clock();
    Engine* engine = Engine::Current();
    // With neither a clock nor an engine, time stands at 0.
    return engine ? FrameSystems::Of(*engine).time.realtimeSinceStartup() : 0.0;
}

AudioBackend::Voice SilentAudioBackend::Play(std::shared_ptr<const AudioClip> clip, bool loop, float volume)
{
    if (!clip)
        return 0;
    // Ended voices are dropped here rather than on every query.
    std::erase_if(voices, [this](const VoiceState& v) { return !Audible(v); });
    // Ids only count up, so an old id cannot reach a newer voice.
    const Voice id = nextVoice++;
    // The name must be read before the next line moves the clip away.
    history.push_back({clip->name, loop, volume});
    voices.push_back({id, std::move(clip), loop, volume, Now()});
    return id;
}

void SilentAudioBackend::Stop(Voice voice)
{
    std::erase_if(voices, [voice](const VoiceState& v) { return v.id == voice; });
}

const SilentAudioBackend::VoiceState* SilentAudioBackend::Find(Voice voice) const
{
    for (const VoiceState& v : voices)
        if (v.id == voice)
            return &v;
    return nullptr;
}

// A 2 second clip started at 5.0 is audible at 6.9 but no longer at 7.0. The clip is never null
// here, because Play refuses null.
bool SilentAudioBackend::Audible(const VoiceState& v) const { return v.loop || Now() - v.started < v.clip->length(); }

bool SilentAudioBackend::IsPlaying(Voice voice) const
{
    const VoiceState* v = Find(voice);
    return v && Audible(*v);
}

void SilentAudioBackend::SetVolume(Voice voice, float volume)
{
    for (VoiceState& v : voices)
        if (v.id == voice)
            v.volume = volume;
}

std::vector<std::string> SilentAudioBackend::Playing() const
{
    std::vector<std::string> names;
    for (const VoiceState& v : voices)
        if (Audible(v))
            names.push_back(v.clip->name);
    return names;
}

} // namespace crease
