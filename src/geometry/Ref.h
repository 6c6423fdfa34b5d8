#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace crease {

// Points and polygons are shared objects with identity: rings, segments and lists hold the same
// objects, and a point moved in place moves for every holder. They carry an intrusive count and
// are held through Ref<T>. The game is single-threaded, so the count is a plain int, which keeps
// copying a handle to an increment (the slicer copies handles all the time).
class RefCounted {
public:
    RefCounted() = default;
    // A copy is a new object: it starts with no holders of its own.
    RefCounted(const RefCounted&) noexcept {}
    RefCounted& operator=(const RefCounted&) noexcept { return *this; }

    int RefCount() const { return refCount; }

protected:
    ~RefCounted() = default;

private:
    template <typename> friend class Ref;
    mutable int refCount = 0;
};

// Copyable handle to a RefCounted object made by MakeRef. Handles compare by address, so list
// look-ups (IndexOf, Contains, Remove) match the very object, never equal coordinates.
template <typename T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Only for objects made by MakeRef (or already held by a Ref): the count lives in the object.
    explicit Ref(T* object) noexcept : ptr(object) { Acquire(); }
    Ref(const Ref& other) noexcept : ptr(other.ptr) { Acquire(); }
    Ref(Ref&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    ~Ref() { Release(); }

    Ref& operator=(const Ref& other) noexcept
    {
        T* old = ptr;
        ptr = other.ptr;
        Acquire();
        ReleaseObject(old);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            T* old = ptr;
            ptr = std::exchange(other.ptr, nullptr);
            ReleaseObject(old);
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept
    {
        Release();
        ptr = nullptr;
        return *this;
    }

    T* Get() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
    T* operator->() const noexcept { return ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.ptr == b.ptr; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.ptr == nullptr; }
    friend bool operator<(const Ref& a, const Ref& b) noexcept { return std::less<T*>()(a.ptr, b.ptr); }

private:
    void Acquire() const noexcept
    {
        if (ptr)
            ++static_cast<const RefCounted*>(ptr)->refCount;
    }
    void Release() noexcept
    {
        ReleaseObject(ptr);
        ptr = nullptr;
    }
    static void ReleaseObject(T* object) noexcept
    {
        if (object && --static_cast<const RefCounted*>(object)->refCount == 0)
            delete object;
    }

    T* ptr = nullptr;
};

template <typename T, typename... Args>
Ref<T> MakeRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// Identity look-ups on lists of handles.
template <typename T>
int IndexOf(const std::vector<Ref<T>>& list, const Ref<T>& item)
{
    auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

template <typename T>
bool Contains(const std::vector<Ref<T>>& list, const Ref<T>& item)
{
    return IndexOf(list, item) >= 0;
}

// Removes the first occurrence of that very object; false when it is not in the list.
template <typename T>
bool Remove(std::vector<Ref<T>>& list, const Ref<T>& item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace crease

template <typename T>
struct std::hash<crease::Ref<T>> {
    std::size_t operator()(const crease::Ref<T>& r) const noexcept { return std::hash<T*>()(r.Get()); }
};
