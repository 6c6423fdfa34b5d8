#pragma once

#include "engine/AudioBackend.h"
#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/StateReporter.h"

#include <memory>

namespace crease {

class AudioClip;

// Plays one clip at a time through the current AudioBackend. Only an enabled source on an active
// object plays: Play does nothing otherwise, and disabling the source (or its object) silences it
// at once. With playOnAwake the clip starts each time the source becomes enabled; that is how a
// music source is authored. Playing again cuts off what the source was playing.
class AudioSource : public Component, public StateReporter {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;
    bool playOnAwake = false;

    static void DescribeFields(FieldList& f);

    void Play();
    void Stop();
    bool isPlaying() const;
    // Applies a change of volume or mute to the voice that is playing.
    void SetVolume(float value);
    void SetMute(bool value);

    void ReportState(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float EffectiveVolume() const { return mute ? 0.0f : volume; }

    AudioBackend::Voice voice = 0;
    // A backend replaced while a voice played no longer knows it.
    AudioBackend* voiceBackend = nullptr;
};

// Makes the audio types known to scene files and resources: the "AudioSource" component and
// ".ogg" and ".wav" clips (AudioClip; a damaged one is silent after a warning). Calling again is
// harmless.
void RegisterAudioTypes();

} // namespace crease
