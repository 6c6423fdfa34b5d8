#pragma once

#include "engine/GameObject.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace crease {

// Copies an object tree (a live one or a template's) into the active scene, or under `parent`.
// Every component is copied field by field as its type declares them (TypeRegistry), and a
// reference that points into the copied tree is pointed at the copy; references to anything
// outside the tree are kept. The copies are awoken and enabled as objects added to a scene are
// (Component.h). Placement: under a parent, the original's local values (or, with
// worldPositionStays, its world placement); as a root, the original's world placement.
// Refused (null, with one error line) for a destroyed original or a component type that is not
// registered; nothing is made then.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

// Copies the component's object and returns the copy's component in the same place.
template <typename T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(T* original, Transform* parent = nullptr, bool worldPositionStays = false)
{
    if (!original)
        return nullptr;
    GameObject* owner = original->gameObject();
    GameObject* copy = Instantiate(owner, parent, worldPositionStays);
    if (!copy)
        return nullptr;
    const std::vector<Component*> from = owner->GetAllComponents();
    const std::vector<Component*> to = copy->GetAllComponents();
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i] == original)
            return dynamic_cast<T*>(to[i]);
    return nullptr;
}

} // namespace crease
