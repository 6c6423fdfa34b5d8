#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace crease {

class Engine;
class Scene;
class Transform;

// A scene object: a name, its own active flag, one Transform (always its first component) and
// more components. Create objects through the engine (GameObject::Create, Engine::CreateGameObject,
// Instantiate); the engine owns them and frees them at the end of the frame they die in.
class GameObject final : public Object {
public:
    ~GameObject() override;

    // A new active root object in the current engine's active scene.
    static GameObject* Create(std::string name = "GameObject");

    std::string name;

    Transform* transform() const { return ownTransform; }
    Engine* engine() const { return ownerEngine; }
    // The scene the object is in, or none for a template's objects.
    Scene* scene() const { return ownerScene; }

    bool activeSelf() const { return activeFlag; }
    // Active itself and every parent is active.
    bool activeInHierarchy() const;
    // Runs OnEnable / OnDisable (and a first Awake) on the components whose state changes.
    void SetActive(bool value);

    // Adds a new component; in a scene and active, its Awake and OnEnable run before this returns.
    // Refused (null, with an error line) on an object being destroyed.
    template <typename T>
    T* AddComponent();
    // The first live component of type T (or derived from it), or null.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // This object first, then its children depth first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // Every live component, the Transform first.
    std::vector<Component*> GetAllComponents() const;
    std::size_t componentCount() const { return components.size(); }
    Component* componentAt(std::size_t index) const { return components[index].get(); }

private:
    friend class Engine;
    friend struct EngineInternals;
    friend class Transform;
    friend struct EngineTestAccess;
    GameObject(Engine* engine, std::string name);

    Component* Attach(std::unique_ptr<Component> component);
    bool CanAddComponent() const;
    template <typename T, typename F>
    void VisitTree(bool includeInactive, F&& visit) const;

    Engine* ownerEngine = nullptr;
    Scene* ownerScene = nullptr;
    Transform* ownTransform = nullptr;
    std::vector<std::unique_ptr<Component>> components;
    bool activeFlag = true;
    bool destroying = false;
    bool dontDestroyOnLoad = false;
    std::size_t ownerIndex = 0; // position in the engine's list of owned objects
};

} // namespace crease

#include "engine/Transform.h"

namespace crease {

template <typename T>
T* GameObject::AddComponent()
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every GameObject already has its Transform");
    if (!CanAddComponent())
        return nullptr;
    return static_cast<T*>(Attach(std::make_unique<T>()));
}

template <typename T>
T* GameObject::GetComponent() const
{
    for (const auto& c : components)
        if (!c->destroying)
            if (T* found = dynamic_cast<T*>(c.get()))
                return found;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const
{
    std::vector<T*> found;
    for (const auto& c : components)
        if (!c->destroying)
            if (T* t = dynamic_cast<T*>(c.get()))
                found.push_back(t);
    return found;
}

template <typename T, typename F>
void GameObject::VisitTree(bool includeInactive, F&& visit) const
{
    if (!includeInactive && !activeInHierarchy())
        return;
    visit(this);
    for (std::size_t i = 0; i < ownTransform->childCount(); ++i)
        ownTransform->GetChild(i)->gameObject()->template VisitTree<T>(includeInactive, visit);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    T* found = nullptr;
    VisitTree<T>(includeInactive, [&](const GameObject* o) {
        if (found == nullptr)
            found = o->GetComponent<T>();
    });
    return found;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> found;
    VisitTree<T>(includeInactive, [&](const GameObject* o) {
        for (T* t : o->GetComponents<T>())
            found.push_back(t);
    });
    return found;
}

template <typename T>
T* GameObject::GetComponentInParent() const
{
    for (Transform* t = ownTransform; t != nullptr; t = t->parent())
        if (T* found = t->gameObject()->template GetComponent<T>())
            return found;
    return nullptr;
}

} // namespace crease
