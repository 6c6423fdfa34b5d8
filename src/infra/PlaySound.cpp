/*
 * Plays sounds by their number: Play hands it to PlayConfiguredSound, which needs a live
 * SoundManager and gets the clip from ConfiguredClip, where soundDict gives the path to load.
 */
#include "infra/PlaySound.h"

#include "core/Log.h"
#include "engine/AudioClip.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "infra/DataManager.h"
#include "infra/SoundManager.h"

namespace crease {

void PlaySound::Register()
{
    TypeRegistry::RegisterComponent<PlaySound>("PlaySound");
    UIOperations::Register<PlaySound>("Play", &PlaySound::Play);
}

std::shared_ptr<AudioClip> ConfiguredClip(Engine& engine, SoundType sound, const char* caller)
{
    DataManager* data = DataManager::Instance();
    if (!data)
        return nullptr;
    // find rather than [], which would add an empty path for an unknown sound and so lose the
    // warning next time.
    const auto entry = data->soundDict.find(sound);
    if (entry == data->soundDict.end()) {
        Log::Warning(std::string(caller) + ": the configuration has no clip for sound " +
                     std::to_string(static_cast<int>(sound)));
        return nullptr;
    }
    return engine.resources().Load<AudioClip>(entry->second);
}

void PlayConfiguredSound(SoundType sound, const char* caller)
{
    // The player first: without one, the configuration is not even read.
    SoundManager* player = SoundManager::instance.Get();
    if (!player || !player->engine())
        return;
    if (auto clip = ConfiguredClip(*player->engine(), sound, caller))
        player->PlaySound(std::move(clip));
}

// The number is not checked here; one that soundDict lacks ends in ConfiguredClip's warning.
void PlaySound::Play(int index) { PlayConfiguredSound(static_cast<SoundType>(index), "PlaySound"); }

} // namespace crease
