#pragma once

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Handle.h"
#include "engine/UIEvents.h"

#include "core/Lifetime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace crease {

// What an event hands to the operations bound to it.
struct UIEventArgs {
    const PointerEventData* pointer = nullptr; // pointer events
    float value = 0.0f;                        // a slider's new value
};

// Operations that scenes may bind to user-interface events by name ("ResetLevel" on the menu).
// A component type registers its operations once, with its other types, before scenes that
// bind them are read. An operation takes nothing, the bound whole-number argument, the event's
// value, or the pointer event.
class UIOperations {
public:
    template <typename T>
    static void Register(const std::string& name, void (T::*method)());
    template <typename T>
    static void Register(const std::string& name, void (T::*method)(int));
    template <typename T>
    static void Register(const std::string& name, void (T::*method)(float));
    template <typename T>
    static void Register(const std::string& name, void (T::*method)(const PointerEventData&));

    using Call = std::function<void(Component&, int argument, const UIEventArgs&)>;
    // The operation `name` of the component's type (or a type it derives from), or null.
    static const Call* Find(const Component& component, const std::string& name);
    // The names the component's type offers, comma-separated, for messages.
    static std::string NamesFor(const Component& component);

private:
    struct Entry {
        std::string name;
        std::type_index type;
        std::function<bool(const Component&)> accepts;
        Call call;
    };
    static void Add(Entry entry);
    static std::vector<Entry>& Entries();
};

template <typename T>
void UIOperations::Register(const std::string& name, void (T::*method)())
{
    Add({name, typeid(T), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
         [method](Component& c, int, const UIEventArgs&) { (static_cast<T&>(c).*method)(); }});
}

template <typename T>
void UIOperations::Register(const std::string& name, void (T::*method)(int))
{
    Add({name, typeid(T), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
         [method](Component& c, int argument, const UIEventArgs&) { (static_cast<T&>(c).*method)(argument); }});
}

template <typename T>
void UIOperations::Register(const std::string& name, void (T::*method)(float))
{
    Add({name, typeid(T), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
         [method](Component& c, int, const UIEventArgs& args) { (static_cast<T&>(c).*method)(args.value); }});
}

template <typename T>
void UIOperations::Register(const std::string& name, void (T::*method)(const PointerEventData&))
{
    Add({name, typeid(T), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
         [method](Component& c, int, const UIEventArgs& args) {
             (static_cast<T&>(c).*method)(args.pointer ? *args.pointer : PointerEventData{});
         }});
}

// One operation bound in a scene: a component and the name of its operation, with an optional
// whole-number argument. In files: {"target": ID, "method": "ResetLevel", "argument": 2}; the
// target may be an object's id, which takes the first of its components offering the operation.
struct UIAction {
    Handle<Component> target;
    std::string method;
    int argument = 0;

    // Calls the operation; a target that has been destroyed is passed over.
    void Invoke(const UIEventArgs& args) const;
};

template <>
struct FieldCodec<UIAction> {
    static bool Read(const json& v, UIAction& out, ReadContext& ctx);
    static json Write(const UIAction& v, WriteContext& ctx);
    static void Remap(UIAction& v, const RemapFn& map) { FieldCodec<Handle<Component>>::Remap(v.target, map); }
};

// Callbacks added at run time. A callback with an owner is dropped once the owner is gone, so
// a destroyed receiver is never called.
template <typename... Args>
class UIListeners {
public:
    using Id = std::uint64_t;

    Id Add(std::function<void(Args...)> fn, const LifetimeTracked* owner = nullptr)
    {
        const Id id = nextId++;
        Entry e{id, {}, owner != nullptr, std::move(fn)};
        if (owner != nullptr) e.owner = owner->LifetimeToken();
        entries.push_back(std::move(e));
        return id;
    }
    void Remove(Id id)
    {
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { entries.clear(); }
    std::size_t count() const { return entries.size(); }

    // Each callback there was when the call began, in the order they were added.
    void Invoke(Args... args)
    {
        std::erase_if(entries, [](const Entry& e) { return e.hasOwner && e.owner.expired(); });
        const std::vector<Entry> now = entries;
        for (const Entry& e : now) {
            if (e.hasOwner && e.owner.expired()) continue;
            if (e.fn) e.fn(args...);
        }
    }

private:
    struct Entry {
        Id id;
        std::weak_ptr<const void> owner;
        bool hasOwner;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> entries;
    Id nextId = 1;
};

} // namespace crease
