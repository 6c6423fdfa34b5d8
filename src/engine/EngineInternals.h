#pragma once

// The engine's own back door for the readers, the copier and the resources: making and linking
// objects that belong to no scene yet, and bringing such trees to life. Not for game code.

#include "engine/Engine.h"

namespace crease {

struct EngineInternals {
    static GameObject* NewDetached(Engine& e, std::string name) { return e.NewObject(std::move(name), nullptr); }
    // Appends a detached child under a detached parent, without any placement change.
    static void LinkChild(Transform* parent, Transform* child)
    {
        child->parentLink = parent;
        parent->children.push_back(child);
    }
    static void SetActiveFlag(GameObject* o, bool value) { o->activeFlag = value; }
    static void SetEnabledFlag(Component* c, bool value) { c->enabledFlag = value; }
    static void CollectTree(const Engine& e, GameObject* root, std::vector<GameObject*>& out) { e.CollectTree(root, out); }
    static void AdoptTree(Engine& e, GameObject* root, Transform* parent, bool keepWorldPlacement)
    {
        e.AdoptTree(root, &e.activeScene(), parent, keepWorldPlacement);
    }
    static void Discard(Engine& e, GameObject* root) { e.DiscardDetached(root); }
    // Destroyed, or in the middle of being destroyed (its hooks are running).
    static bool Dying(const GameObject* o) { return o->destroying || o->IsDestroyed(); }
};

} // namespace crease
