/*
 * Starts, stops and re-levels one backend voice per component, and registers the component
 * together with the loaders for its clips. A voice number only has meaning for the backend that
 * issued it, so the two are stored together in Play, cleared together in Stop and compared with
 * the current backend before each use. The enable and disable hooks go through the same Play and
 * Stop that callers use.
 */
#include "engine/AudioSource.h"

#include "core/Log.h"
#include "engine/AudioClip.h"
#include "engine/Resources.h"
#include "engine/TypeRegistry.h"

#include <nlohmann/json.hpp>

namespace crease {

void AudioSource::DescribeFields(FieldList& f)
{
    f.Add("clip", &AudioSource::clip).Optional();
    f.Add("loop", &AudioSource::loop).Optional();
    f.Add("volume", &AudioSource::volume).Optional();
    f.Add("mute", &AudioSource::mute).Optional();
    f.Add("playOnAwake", &AudioSource::playOnAwake).Optional();
}

void AudioSource::Play()
{
    if (!isActiveAndEnabled())
        return;
    // Stopping comes before the clip test, so a source whose clip was set to null falls silent on
    // Play instead of keeping its old sound.
    Stop();
    if (!clip)
        return;
    AudioBackend& backend = AudioBackend::Current();
    // A muted source still gets a voice, at volume 0, so SetMute(false) can raise it while it
    // runs.
    voice = backend.Play(clip, loop, EffectiveVolume());
    voiceBackend = &backend;
}

void AudioSource::Stop()
{
    // After a change of backend the number could belong to someone else's voice, so it is then
    // forgotten without a Stop call.
    if (voice != 0 && voiceBackend == &AudioBackend::Current())
        AudioBackend::Current().Stop(voice);
    voice = 0;
    voiceBackend = nullptr;
}

bool AudioSource::isPlaying() const
{
    return voice != 0 && voiceBackend == &AudioBackend::Current() && AudioBackend::Current().IsPlaying(voice);
}

void AudioSource::SetVolume(float value)
{
    // Stored even when nothing plays; the next Play starts from it. While muted, the effective
    // volume stays 0 and the new value is heard once mute is lifted.
    volume = value;
    if (isPlaying())
        AudioBackend::Current().SetVolume(voice, EffectiveVolume());
}

void AudioSource::SetMute(bool value)
{
    mute = value;
    if (isPlaying())
        AudioBackend::Current().SetVolume(voice, EffectiveVolume());
}

void AudioSource::OnEnable()
{
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::ReportState(nlohmann::json& out) const
{
    out["clip"] = clip ? clip->name : "";
    out["playing"] = isPlaying();
}

namespace {

// A damaged sound must not stop or slow the game: it is read as a silent clip, after one warning
// that names the file and what is wrong, and kept like any clip so the warning is not repeated.
std::shared_ptr<void> ClipOrSilence(std::shared_ptr<AudioClip> clip, const std::string& file, std::string& error)
{
    if (!clip) {
        Log::Warning(error + "; it plays as silence");
        error.clear();
        clip = std::make_shared<AudioClip>();
        // The extension goes in here and is cut below, for decoded and silent clips alike:
        // "sfx/hit.wav" becomes "sfx/hit".
        clip->name = file;
    }
    // Named by its resources path, as the configuration names it.
    if (const std::size_t dot = clip->name.rfind('.'); dot != std::string::npos)
        clip->name.resize(dot);
    return clip;
}

} // namespace

void RegisterAudioTypes()
{
    TypeRegistry::RegisterComponent<AudioSource>("AudioSource");
    Resources::RegisterFileLoader<AudioClip>(
        ".wav", [](const std::vector<unsigned char>& bytes, const std::string& file, std::string& error) -> std::shared_ptr<void> {
            // The decoder has filled error by the time ClipOrSilence's body runs, and error is
            // passed by reference, so the warning sees its text.
            return ClipOrSilence(AudioClip::DecodeWAV(bytes, file, error), file, error);
        });
    Resources::RegisterFileLoader<AudioClip>(
        ".ogg", [](const std::vector<unsigned char>& bytes, const std::string& file, std::string& error) -> std::shared_ptr<void> {
            return ClipOrSilence(AudioClip::DecodeVorbis(bytes, file, error), file, error);
        });
}

} // namespace crease
