#pragma once

#include "core/Lifetime.h"
#include "core/SlotPool.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace crease {

class GameObject;
class Transform;

// The base of everything that lives in a scene (objects and their components). Each one holds a
// slot in a process-wide table; a handle (Handle<T>) is a slot index plus the generation the slot had
// when the handle was made, so a handle to a destroyed object resolves to null without touching
// freed memory. Destroying an object bumps its slot's generation at once; the memory itself is
// kept until the end of the frame, so a raw pointer taken during the frame stays readable.
class Object : public LifetimeTracked {
public:
    static constexpr std::uint32_t NO_SLOT = 0xffffffffu;

    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t slotIndex() const { return slot; }
    std::uint32_t slotGeneration() const { return generation; }
    // True once Destroy has taken effect (or DestroyImmediate ran).
    bool IsDestroyed() const { return !IsAlive(); }

protected:
    Object();

private:
    friend class Engine;
    friend class ObjectSlots;
    // Ends the lifetime and frees the slot; the memory stays until the engine frees it.
    void Invalidate();

    std::uint32_t slot = NO_SLOT;
    std::uint32_t generation = 0;
};

// The table behind handles. Main thread only.
class ObjectSlots {
public:
    static Object* Resolve(std::uint32_t index, std::uint32_t generation)
    {
        Object* const* object = Table().Find(index, generation);
        return object ? *object : nullptr;
    }
    // Slots in use, for the invariant checker.
    static std::size_t LiveCount() { return Table().LiveCount(); }
    // Calls visit(index, object) for every slot in use.
    template <typename F>
    static void ForEachLive(F&& visit)
    {
        Table().ForEachLive([&](std::uint32_t index, Object* object) { visit(index, object); });
    }

private:
    friend class Object;
    // The table lives as long as the process; objects may outlive any one engine in tests.
    static SlotPool<Object*>& Table();
};

// Engine-wide operations in the game's vocabulary; each goes to the object's own engine.
// Destroy takes effect at the end of the current frame (or after `delaySeconds` of scaled frame
// time); DestroyImmediate at once, children with their parent. Destroying a Transform alone is
// refused: destroy its GameObject.
void Destroy(Object* object, float delaySeconds = 0.0f);
void DestroyImmediate(Object* object);
// The object (a root, or the root above it) survives scene loads.
void DontDestroyOnLoad(GameObject* object);

} // namespace crease
