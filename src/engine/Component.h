#pragma once

#include "engine/Object.h"

namespace crease {

class Engine;
class GameObject;
class Transform;

// A piece of behaviour on a GameObject. The engine calls the hooks below, only for objects in a
// scene (never for a template's objects), in this fixed order:
//
//   Awake      once, the first time the component's object is active in the hierarchy: when the
//              component is added to an active object, or when the object first becomes active.
//              Runs whether or not the component is enabled.
//   OnEnable   right after Awake when the component is enabled, and each time it becomes enabled
//              while its object is active in the hierarchy (or the object becomes active).
//   Start      once, at the start of the first frame in which the component is enabled on an
//              active object, before any Update of that frame ("when the scene starts").
//   Update     every frame while enabled on an active object, after all of that frame's Starts.
//   OnDisable  when it stops being enabled on an active object (disabled, object deactivated,
//              or destroyed).
//   OnDestroy  once, when destroyed, after OnDisable; only for components that were awoken.
//
// When several components come alive together (a scene load, a copied template, an object
// activated with its children), objects are visited depth first, parent before children, and
// each component has its Awake and OnEnable before the next component's Awake. Destroying an
// object runs OnDisable for every component of the tree, then OnDestroy for every component.
// Within a frame, Starts and Updates run in the order the components were awoken.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return owner; }
    Transform* transform() const;
    Engine* engine() const;

    bool enabled() const { return enabledFlag; }
    void SetEnabled(bool value);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    // The component's object's name, for log lines.
    const std::string& name() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Engine;
    friend struct EngineInternals;
    friend class GameObject;

    GameObject* owner = nullptr;
    bool enabledFlag = true;
    bool awoken = false;
    bool enableCalled = false; // OnEnable ran and OnDisable has not yet
    bool started = false;
    bool destroying = false;
};

} // namespace crease
