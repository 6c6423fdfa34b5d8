/*
 * Keeps a list of callbacks for each event id and calls them in order on a post. A callback holds
 * a weak lifetime token, so a dead receiver is recognised when registering, when posting and again
 * just before its call.
 */
#include "infra/EventDispatcher.h"

#include <algorithm>

namespace crease {

void EventCallback::Invoke(const EventParam& param) const
{
    if (!IsStale())
        ops->invoke(target, handlerBytes, param);
}

bool EventCallback::operator==(const EventCallback& other) const
{
    if (ops != other.ops || target != other.target)
        return false;
    if (!ops)
        return true;
    // Neither token ordered before the other means both share one owner; unlike comparing lock()
    // results, this still works after they expire.
    bool sameLifetime = !token.owner_before(other.token) && !other.token.owner_before(token);
    return sameLifetime && ops->sameHandler(handlerBytes, other.handlerBytes);
}

void EventDispatcher::OnCreated() { _listeners = {}; }

void EventDispatcher::RegisterListener(EventID eventID, const EventCallback& callback)
{
    if (eventID == EventID::None || callback.IsStale())
        return;
    _listeners[eventID].push_back(callback);
}

void EventDispatcher::RemoveListener(EventID eventID, const EventCallback& callback)
{
    // Tests for null only, not for stale, so the registration of a dead receiver can still be
    // removed.
    if (eventID == EventID::None || !callback)
        return;
    auto entry = _listeners.find(eventID);
    if (entry == _listeners.end())
        return;
    auto& list = entry->second;
    auto last = std::find(list.rbegin(), list.rend(), callback);
    // Turns the reverse iterator into a forward one to the same element. Removing A from A, B, A
    // erases the third and leaves A, B.
    if (last != list.rend())
        list.erase(std::next(last).base());
}

void EventDispatcher::PostEvent(EventID eventID, const EventParam& param)
{
    auto entry = _listeners.find(eventID);
    if (entry == _listeners.end())
        return;
    // Receivers that died without removing themselves are dropped for good here.
    std::erase_if(entry->second, [](const EventCallback& c) { return c.IsStale(); });
    // The entry goes with its last listener, so HasEntry is false after such a post.
    if (entry->second.empty()) {
        _listeners.erase(entry);
        return;
    }
    // A copy, because a listener may register, remove or post while we deliver.
    const std::vector<EventCallback> listeners = entry->second;
    for (const auto& callback : listeners)
        callback.Invoke(param); // skips a receiver that an earlier listener has destroyed
}

// A post already under way still delivers from its own copy.
void EventDispatcher::ClearAllListener() { _listeners.clear(); }

int EventDispatcher::ListenerCount(EventID eventID) const
{
    auto entry = _listeners.find(eventID);
    return entry == _listeners.end() ? 0 : static_cast<int>(entry->second.size());
}

} // namespace crease
