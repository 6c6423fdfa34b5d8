/*
 * Keeps two audio sources in step with the saved music and sound switches and plays effects on one
 * of them. Awake claims the shared instance and subscribes to the switch events, OnEnable applies
 * the saved values at once, and OnDestroy unsubscribes. The handlers ignore what the event carries
 * and read the switches again.
 */
#include "infra/SoundManager.h"

#include <algorithm>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/TypeRegistry.h"
#include "infra/EventDispatcher.h"
#include "infra/PlayerSwitches.h"

namespace crease {

void SoundManager::DescribeFields(FieldList& f)
{
    f.Add("musicSource", &SoundManager::musicSource).Optional();
    f.Add("soundSource", &SoundManager::soundSource).Optional();
}

void SoundManager::Register() { TypeRegistry::RegisterComponent<SoundManager>("SoundManager"); }

void SoundManager::Awake()
{
    if (instance && instance.Get() != this) {
        // Disabled too, so the duplicate never switches the sources before it goes.
        SetEnabled(false);
        crease::Destroy(gameObject());
        return;
    }
    instance = this;
    // Stays false on a duplicate, so its OnDestroy leaves the event bus alone.
    registedEvent = true;
    EventDispatcher& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::OnMusicVolumnChange, EventCallback(this, &SoundManager::OnMusicChange));
    bus.RegisterListener(EventID::OnSoundVolumnChange, EventCallback(this, &SoundManager::OnSoundChange));
}

void SoundManager::OnEnable()
{
    OnMusicChange({});
    OnSoundChange({});
}

void SoundManager::OnDestroy()
{
    if (!registedEvent)
        return;
    EventDispatcher& bus = EventDispatcher::Instance();
    bus.RemoveListener(EventID::OnMusicVolumnChange, EventCallback(this, &SoundManager::OnMusicChange));
    bus.RemoveListener(EventID::OnSoundVolumnChange, EventCallback(this, &SoundManager::OnSoundChange));
}

void SoundManager::OnMusicChange(const EventParam&)
{
    if (musicSource)
        musicSource->SetEnabled(PlayerSwitches::music() == 1);
}

void SoundManager::OnSoundChange(const EventParam&)
{
    if (soundSource)
        soundSource->SetEnabled(PlayerSwitches::sound() == 1);
}

void SoundManager::PlaySound(std::shared_ptr<AudioClip> clip)
{
    if (!soundSource)
        return;
    // Each clip is kept once, however often it plays. A null clip is not kept but still reaches
    // the source.
    if (clip && std::find(playedClips.begin(), playedClips.end(), clip) == playedClips.end())
        playedClips.push_back(clip);
    // The move comes last because the search and push_back above still need clip.
    soundSource->clip = std::move(clip);
    soundSource->Play();
}

} // namespace crease
