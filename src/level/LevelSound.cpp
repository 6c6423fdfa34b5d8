/*
 * Looks the sound up in the configuration's soundDict, loads the clip it names through the
 * player's engine and hands it to the scene's SoundManager. A missing player, configuration or
 * engine ends it silently, while a sound without an entry is logged.
 */
#include "level/LevelSound.h"

#include "core/Log.h"
#include "engine/AudioClip.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "infra/DataManager.h"
#include "infra/SoundManager.h"

namespace crease {

void PlayConfiguredSound(SoundType sound)
{
    SoundManager* player = SoundManager::instance.Get();
    if (player == nullptr)
        return;
    DataManager* data = DataManager::Instance();
    Engine* engine = player->engine();
    if (data == nullptr || engine == nullptr)
        return;
    const auto entry = data->soundDict.find(sound);
    if (entry == data->soundDict.end()) {
        Log::Warning(std::string("BaseLevel: the configuration has no clip for the sound ") + SoundTypeName(sound));
        return;
    }
    if (auto clip = engine->resources().Load<AudioClip>(entry->second))
        player->PlaySound(std::move(clip));
}

} // namespace crease
