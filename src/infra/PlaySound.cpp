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

void PlaySound::Play(int index)
{
    SoundManager* player = SoundManager::instance.Get();
    DataManager* data = DataManager::Instance();
    if (!player || !data || !engine())
        return;
    const auto entry = data->soundDict.find(static_cast<SoundType>(index));
    if (entry == data->soundDict.end()) {
        Log::Warning("PlaySound: the configuration has no clip for sound " + std::to_string(index));
        return;
    }
    // A clip that cannot be read gives the loader's error line and plays nothing.
    if (auto clip = engine()->resources().Load<AudioClip>(entry->second))
        player->PlaySound(std::move(clip));
}

} // namespace crease
