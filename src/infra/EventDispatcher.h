#pragma once

#include "core/Lifetime.h"
#include "infra/EventID.h"
#include "infra/SingletonObject.h"

#include <any>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace crease {

// The one untyped payload of an event: a pointer to any object, or nothing. Most events carry
// nothing. A listener reads it back with As<T>(), which gives null when the payload is empty or
// is not a T* (the exact pointer type it was made from), so a wrong guess cannot misread memory.
class EventParam {
public:
    EventParam() = default;
    EventParam(std::nullptr_t) {}
    template <typename T>
    EventParam(T* object) : object(object) {} // implicit, so a post can pass the pointer itself

    bool HasValue() const { return object.has_value(); }
    template <typename T>
    T* As() const
    {
        const auto* p = std::any_cast<T*>(&object);
        return p ? *p : nullptr;
    }

private:
    std::any object;
};

// One listener: a receiving object and one of its member functions taking the payload.
// Two callbacks made separately for the same object and member function are equal, which is how
// a listener removes its registration without keeping the callback. The receiver must be
// LifetimeTracked: the callback holds its lifetime token, and once that has expired the callback
// is never called again (a receiver that forgot to remove itself is skipped, not called into
// freed memory). Equality also asks for the same lifetime, so a new object that happens to get a
// dead one's address never matches the dead one's callbacks.
class EventCallback {
public:
    EventCallback() = default; // the null callback, refused by the bus

    template <typename R, typename C>
        requires std::derived_from<R, C> && std::derived_from<R, LifetimeTracked>
    EventCallback(R* receiver, void (C::*handler)(const EventParam&))
    {
        if (!receiver || !handler)
            return;
        static_assert(sizeof handler <= sizeof(HandlerBytes));
        target = static_cast<C*>(receiver);
        token = receiver->LifetimeToken();
        std::memcpy(handlerBytes, &handler, sizeof handler);
        ops = &OpsFor<C>::value;
    }

    explicit operator bool() const { return ops != nullptr; }
    // True once the receiver is gone; a null callback counts as gone too.
    bool IsStale() const { return !ops || token.expired(); }
    void Invoke(const EventParam& param) const;
    bool operator==(const EventCallback& other) const;

private:
    using HandlerBytes = unsigned char[2 * sizeof(void*)];
    struct Ops {
        void (*invoke)(void* target, const unsigned char* handler, const EventParam& param);
        bool (*sameHandler)(const unsigned char* a, const unsigned char* b);
    };
    template <typename C>
    struct OpsFor {
        using Handler = void (C::*)(const EventParam&);
        static Handler Read(const unsigned char* bytes)
        {
            Handler h;
            std::memcpy(&h, bytes, sizeof h);
            return h;
        }
        static constexpr Ops value{
            [](void* target, const unsigned char* handler, const EventParam& param) {
                (static_cast<C*>(target)->*Read(handler))(param);
            },
            [](const unsigned char* a, const unsigned char* b) { return Read(a) == Read(b); },
        };
    };

    const Ops* ops = nullptr;
    void* target = nullptr;
    std::weak_ptr<const void> token;
    alignas(void*) HandlerBytes handlerBytes{};
};

// The process-wide publish-subscribe bus. Delivery is synchronous and on the main thread: a post
// calls every listener of the id, in the order they registered, before it returns.
class EventDispatcher : public SingletonObject<EventDispatcher> {
public:
    EventDispatcher() = default;

    // Ignored for EventID::None and for a null or already stale callback. The same callback may
    // be registered more than once and is then called once per registration.
    void RegisterListener(EventID eventID, const EventCallback& callback);
    // Removes the last registration equal to `callback`. The id's entry stays, perhaps empty,
    // until its next post.
    void RemoveListener(EventID eventID, const EventCallback& callback);
    // The listeners are fixed when the post begins: a listener added or removed by a callback
    // counts from the next post on, except that a receiver that dies during the post is skipped.
    // An exception from a listener stops the post and reaches the poster.
    void PostEvent(EventID eventID, const EventParam& param = {});
    void ClearAllListener();

    // What the bus holds now, for tests and diagnostics: whether the id has an entry (it may be
    // empty) and how many registrations it has, stale ones included.
    bool HasEntry(EventID eventID) const { return _listeners.contains(eventID); }
    int ListenerCount(EventID eventID) const;

protected:
    void OnCreated() override;

private:
    std::map<EventID, std::vector<EventCallback>> _listeners;
};

} // namespace crease
