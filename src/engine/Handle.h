#pragma once

#include "engine/Object.h"

#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace crease {

// A handle to a GameObject or component that knows when it is stale: it reads as null once its
// target has been destroyed. Cheap to copy (two integers) and safe to keep anywhere; the target
// type may be incomplete where the handle is only declared.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { Reset(target); }
    template <typename U>
        requires std::convertible_to<U*, T*>
    Handle(const Handle<U>& other) : index(other.slotIndex()), generation(other.slotGeneration())
    {
    }

    T* Get() const { return static_cast<T*>(ObjectSlots::Resolve(index, generation)); }
    T* operator->() const
    {
        T* target = Get();
        assert(target != nullptr && "dereferencing a handle whose target has been destroyed");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    void Reset(T* target = nullptr)
    {
        const Object* object = target;
        index = object ? object->slotIndex() : Object::NO_SLOT;
        generation = object ? object->slotGeneration() : 0;
    }

    // True for a handle that was never set; false for one whose target died.
    bool IsUnset() const { return index == Object::NO_SLOT; }
    std::uint32_t slotIndex() const { return index; }
    std::uint32_t slotGeneration() const { return generation; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }
    template <typename U>
        requires std::convertible_to<U*, const T*>
    friend bool operator==(const Handle& a, U* b)
    {
        return a.Get() == b;
    }

private:
    std::uint32_t index = Object::NO_SLOT;
    std::uint32_t generation = 0;
};

} // namespace crease
