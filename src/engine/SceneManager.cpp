/*
 * Passes scene requests to the current engine; without one, loading logs an error and returns
 * false, and asking for the active scene gives null.
 */
#include "engine/SceneManager.h"

#include "core/Log.h"
#include "engine/Engine.h"

namespace crease {

bool SceneManager::LoadScene(std::string_view name)
{
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("LoadScene: no engine is running to load " + std::string(name));
        return false;
    }
    return engine->LoadScene(name);
}

Scene* SceneManager::GetActiveScene()
{
    Engine* engine = Engine::Current();
    return engine ? &engine->activeScene() : nullptr;
}

} // namespace crease
