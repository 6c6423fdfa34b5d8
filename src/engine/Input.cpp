/*
 * Tracks the touches that are down and passes presses and releases on to registered handlers. Each
 * event updates the touch list before its handlers run, so they already see the new state.
 * EndFrame then ages the phases, so it has to run after the frame's code has read them.
 */
#include "engine/Input.h"

#include <algorithm>

namespace crease {

Input::HandlerId Input::AddPointerDownHandler(PointerHandler handler)
{
    // Both handler lists draw from this one counter, which starts at 1, so an id belongs to one
    // list only.
    const HandlerId id = nextId++;
    handlers.push_back({id, std::move(handler)});
    return id;
}

void Input::RemovePointerDownHandler(HandlerId id)
{
    std::erase_if(handlers, [id](const Handler& h) { return h.id == id; });
}

Input::HandlerId Input::AddPointerUpHandler(PointerHandler handler)
{
    const HandlerId id = nextId++;
    upHandlers.push_back({id, std::move(handler)});
    return id;
}

void Input::RemovePointerUpHandler(HandlerId id)
{
    std::erase_if(upHandlers, [id](const Handler& h) { return h.id == id; });
}

void Input::CallEach(std::vector<Handler>& list, const PointerEvent& event)
{
    // A handler may add or remove handlers: call the ones there were when the event came.
    std::vector<HandlerId> ids;
    for (const Handler& h : list) ids.push_back(h.id);
    for (HandlerId id : ids) {
        auto it = std::find_if(list.begin(), list.end(), [id](const Handler& h) { return h.id == id; });
        // Gone because an earlier handler removed it during this same event.
        if (it == list.end()) continue;
        // Called through a copy, since a handler that adds or removes handlers can move or destroy
        // the stored function while it runs.
        PointerHandler fn = it->fn;
        fn(event);
    }
}

void Input::PointerDown(const PointerEvent& event)
{
    // A repeated press with the same id replaces the old touch, so an id appears at most once.
    std::erase_if(current, [&](const Touch& t) { return t.fingerId == event.pointerId; });
    current.push_back({event.pointerId, event.position, Touch::Phase::Began});
    CallEach(handlers, event);
}

void Input::PointerMove(const PointerEvent& event)
{
    for (Touch& t : current) {
        if (t.fingerId == event.pointerId) {
            t.position = event.position;
            // A touch pressed and moved within one frame stays Began, so the press is not lost to
            // code that reads phases once a frame.
            if (t.phase != Touch::Phase::Began) t.phase = Touch::Phase::Moved;
        }
    }
}

void Input::PointerUp(const PointerEvent& event)
{
    for (Touch& t : current) {
        if (t.fingerId == event.pointerId) {
            t.position = event.position;
            // The touch stays listed as Ended until EndFrame. A press and release within one frame
            // therefore shows only Ended to code polling afterwards.
            t.phase = Touch::Phase::Ended;
        }
    }
    CallEach(upHandlers, event);
}

void Input::EndFrame()
{
    // Must come before the reset below, which would overwrite Ended and keep the touch in the
    // list.
    std::erase_if(current, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (Touch& t : current) t.phase = Touch::Phase::Stationary;
}

const Touch* Input::GetTouch(int index) const
{
    if (index < 0 || index >= touchCount()) return nullptr;
    // Points into the vector, so a later press or EndFrame can invalidate it.
    return &current[static_cast<size_t>(index)];
}

} // namespace crease
