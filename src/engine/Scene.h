#pragma once

#include <string>
#include <vector>

namespace crease {

class Engine;
class GameObject;

// One loaded scene: its name and its root objects in order. The engine owns the objects.
class Scene {
public:
    const std::string& name() const { return sceneName; }
    const std::vector<GameObject*>& rootObjects() const { return roots; }
    std::size_t rootCount() const { return roots.size(); }
    Engine* engine() const { return ownerEngine; }

private:
    friend class Engine;
    friend class Transform;
    friend struct EngineTestAccess;
    Scene(Engine* engine, std::string name) : ownerEngine(engine), sceneName(std::move(name)) {}

    Engine* ownerEngine;
    std::string sceneName;
    std::vector<GameObject*> roots;
};

} // namespace crease
