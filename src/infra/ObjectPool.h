#pragma once

#include "engine/Component.h"
#include "engine/Handle.h"

#include <cstddef>
#include <deque>

namespace crease {

class PooledObject;
class Transform;

// Idle copies of a template, handed out and taken back instead of being made and destroyed.
// A pool never shrinks.
class ObjectPool : public Component {
public:
    // The object the pool copies (`template` in the game's design; a C++ keyword).
    Handle<PooledObject> template_;
    std::deque<Handle<PooledObject>> availableObjects;
    Handle<Transform> cachedTransform;

    // A new, empty pool on a new object named after the template followed by " Pool".
    static ObjectPool* GetPool(PooledObject* templateObject);
    // A new pool holding `count` idle copies.
    static ObjectPool* InitPool(PooledObject* templateObject, int count);

    // An idle copy, activated, or a new copy when none is idle; null when the template is gone.
    PooledObject* GetObject();
    // Deactivates `obj` and keeps it at the back of the queue.
    void AddObject(PooledObject* obj);

    static void Register();

protected:
    void Awake() override;

private:
    PooledObject* NewCopy();
};

} // namespace crease
