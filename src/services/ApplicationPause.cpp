#include "services/ApplicationPause.h"

#include "engine/Engine.h"

#include <vector>

namespace crease {

void ApplicationPause::Notify(bool paused)
{
    Engine* engine = Engine::Current();
    if (!engine)
        return;
    // Collected first by handle: a listener may destroy objects while it hears the news.
    std::vector<Handle<Component>> listeners;
    for (GameObject* object : engine->AllObjects(true))
        for (Component* component : object->GetAllComponents())
            if (dynamic_cast<PauseListener*>(component))
                listeners.emplace_back(component);
    for (const auto& handle : listeners)
        if (Component* component = handle.Get())
            dynamic_cast<PauseListener*>(component)->OnApplicationPause(paused);
}

} // namespace crease
