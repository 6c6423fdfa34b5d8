#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace crease {

class Engine;

// The state an engine keeps for the game's singletons and shared fields: one value per key,
// made on first use. A test that makes an engine and drops it leaves nothing behind, and two
// engines never see each other's values. Values go newest first when the engine goes, so one
// made from another (on first use) still finds it while it is dropped.
class WorldSlots {
public:
    WorldSlots() = default;
    ~WorldSlots() { Clear(); }
    WorldSlots(const WorldSlots&) = delete;
    WorldSlots& operator=(const WorldSlots&) = delete;

    // The value under `key`, made by `make()` when there is none. `make` may itself reach
    // other slots (the lock is recursive); references stay valid until Clear.
    template <typename T, typename Make>
    T& Get(const void* key, Make&& make)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (auto it = index.find(key); it != index.end())
            return *static_cast<T*>(slots[it->second].value.get());
        T* made = new T(make());
        slots.push_back({key, Owned(made, [](void* p) { delete static_cast<T*>(p); })});
        index[key] = slots.size() - 1;
        return *made;
    }
    template <typename T>
    T& Get(const void* key)
    {
        return Get<T>(key, [] { return T(); });
    }

    // Drops every value, newest first. A value reached while another is being dropped is made
    // again and dropped in its turn.
    void Clear();
    std::size_t size() const { return slots.size(); }

private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    struct Slot {
        const void* key;
        Owned value;
    };
    std::recursive_mutex lock;
    std::vector<Slot> slots;
    std::unordered_map<const void*, std::size_t> index;
};

// The current engine's slots. Aborts with a line that says how to fix it when no engine exists:
// the game's singletons belong to an engine, so code that reaches them needs one.
WorldSlots& CurrentWorld();

// A static field whose value belongs to the current engine: declared and used as the plain
// static it stands for (`AdsManager::lastTimeShowInterstitial = 15.0f`), but each engine has its
// own, starting at the declared initial value.
template <typename T>
class WorldStatic {
public:
    WorldStatic() = default;
    template <typename U>
        requires std::constructible_from<T, U&&>
    WorldStatic(U&& initialValue) : initial(std::forward<U>(initialValue))
    {
    }
    // Copying the field would copy a reference to one engine's value, not the value.
    WorldStatic(const WorldStatic&) = delete;
    WorldStatic& operator=(const WorldStatic&) = delete;

    T& value() const
    {
        return CurrentWorld().template Get<T>(this, [this] { return initial; });
    }
    operator T&() const& { return value(); }
    operator T&&() const&& { return std::move(value()); }

    template <typename U>
        requires std::is_assignable_v<T&, U&&>
    WorldStatic& operator=(U&& v)
    {
        value() = std::forward<U>(v);
        return *this;
    }

    explicit operator bool() const
        requires std::is_class_v<T> && std::constructible_from<bool, const T&>
    {
        return static_cast<bool>(value());
    }
    T& operator->() const
        requires std::is_class_v<T>
    {
        return value();
    }
    template <typename... A>
    decltype(auto) operator()(A&&... args) const
        requires std::invocable<T&, A...>
    {
        return value()(std::forward<A>(args)...);
    }
    // The field's own accessors, as callers of a handle or a shared pointer write them.
    auto Get() const
        requires requires(T& t) { t.Get(); }
    {
        return value().Get();
    }
    auto get() const
        requires requires(T& t) { t.get(); }
    {
        return value().get();
    }

private:
    T initial{};
};

} // namespace crease
