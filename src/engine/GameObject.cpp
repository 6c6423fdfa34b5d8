/*
 * Sets up scene objects and guards the changes made to them. An object holds its components itself
 * but leaves the consequences of a change to its engine: switching it on or off and attaching a
 * component first update the local state, then ask the engine to refresh what depends on it.
 */
#include "engine/GameObject.h"

#include "core/Log.h"
#include "engine/Engine.h"

namespace crease {

GameObject::GameObject(Engine* engine, std::string objectName) : name(std::move(objectName)), ownerEngine(engine)
{
    auto t = std::make_unique<Transform>();
    t->owner = this;
    // A plain pointer taken before the move; the list owns the Transform, and pushing it here
    // keeps it at index 0.
    ownTransform = t.get();
    components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string objectName)
{
    Engine* e = Engine::Current();
    return e ? e->CreateGameObject(std::move(objectName)) : nullptr;
}

bool GameObject::activeInHierarchy() const
{
    if (IsDestroyed())
        return false;
    for (const Transform* t = ownTransform; t; t = t->parent())
        if (!t->gameObject()->activeFlag)
            return false;
    return true;
}

void GameObject::SetActive(bool value)
{
    if (activeFlag == value || IsDestroyed())
        return;
    // Set before the refresh, so the engine works from the new state. An object already being
    // destroyed only records the flag.
    activeFlag = value;
    if (!destroying)
        ownerEngine->RefreshTree(this);
}

bool GameObject::CanAddComponent() const
{
    if (IsDestroyed() || destroying) {
        Log::Error("AddComponent: " + name + " has been destroyed");
        return false;
    }
    return !ownerEngine->RefuseWhileWalking("AddComponent");
}

Component* GameObject::Attach(std::unique_ptr<Component> component)
{
    Component* c = component.get();
    c->owner = this;
    components.push_back(std::move(component));
    ownerEngine->RefreshComponent(c);
    return c;
}

std::vector<Component*> GameObject::GetAllComponents() const
{
    std::vector<Component*> all;
    // Components marked as destroying still sit in the list until they are freed, so the result
    // can be shorter than componentCount().
    for (const auto& c : components)
        if (!c->destroying)
            all.push_back(c.get());
    return all;
}

} // namespace crease
