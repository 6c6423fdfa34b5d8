/*
 * Keeps one pump object alive across scene loads; each Update passes the real time since start-up
 * to LocalService::PumpAll, which serves all local services.
 */
#include "services/ServicePump.h"

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "services/LocalService.h"

namespace crease {

void ServicePump::EnsureIn(Engine& engine)
{
    if (engine.FindObjectOfType<ServicePump>(true))
        return;
    GameObject* object = engine.CreateGameObject("Services");
    object->AddComponent<ServicePump>();
    engine.DontDestroyOnLoad(object);
}

void ServicePump::Update() { LocalService::PumpAll(GameTime().realtimeSinceStartup()); }

} // namespace crease
