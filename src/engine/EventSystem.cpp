/*
 * Turns pointer presses and releases into OnPointerDown and OnPointerClick calls on the object
 * under the pointer. Down hit-tests the position and notes the object in `pressed` under the
 * pointer's id; Up looks it up and clicks only if the release hits the same object. Both run as
 * input handlers, which OnEnable adds unless another system is in charge and OnDisable removes.
 */
#include "engine/EventSystem.h"

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/UIEvents.h"
#include "engine/UIHitTest.h"

namespace crease {

void EventSystem::OnEnable()
{
    // Checked only here, so an idle system takes over only if it is enabled again once the other
    // has stopped.
    for (EventSystem* other : engine()->FindObjectsOfType<EventSystem>(false)) {
        if (other != this && other->inCharge()) {
            Log::Warning("EventSystem: \"" + name() + "\" stays idle, \"" + other->name() + "\" already routes the pointers");
            return;
        }
    }
    Input& input = FrameSystems::Of(*engine()).input;
    downHandler = input.AddPointerDownHandler([this](const PointerEvent& e) { Down(e); });
    upHandler = input.AddPointerUpHandler([this](const PointerEvent& e) { Up(e); });
}

void EventSystem::OnDisable()
{
    // Zero means OnEnable left this system idle, with nothing to remove.
    if (downHandler == 0) return;
    Input& input = FrameSystems::Of(*engine()).input;
    input.RemovePointerDownHandler(downHandler);
    input.RemovePointerUpHandler(upHandler);
    downHandler = upHandler = 0;
    pressed.clear();
}

namespace {
// The object's handlers, as handles: a handler may destroy the others.
template <typename Handler>
std::vector<Handle<Component>> HandlersOn(GameObject& object)
{
    std::vector<Handle<Component>> found;
    for (Component* c : object.GetAllComponents())
        if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c) != nullptr) found.emplace_back(c);
    return found;
}
} // namespace

void EventSystem::Down(const PointerEvent& event)
{
    // Even a press that hits nothing ends the pointer's earlier one.
    pressed.erase(event.pointerId);
    const UIHit hit = HitTest(*engine(), event.position);
    if (!hit.handlerObject) return;
    const PointerEventData data{event.pointerId, event.position};
    const Handle<GameObject> taker(hit.handlerObject);
    // Noted before the down handlers run: if one destroys the object, the handle reads null and Up
    // gives no click.
    if (!HandlersOn<IPointerClickHandler>(*hit.handlerObject).empty()) pressed[event.pointerId] = taker;
    for (const Handle<Component>& c : HandlersOn<IPointerDownHandler>(*hit.handlerObject))
        if (Component* live = c.Get()) dynamic_cast<IPointerDownHandler*>(live)->OnPointerDown(data);
}

void EventSystem::Up(const PointerEvent& event)
{
    auto it = pressed.find(event.pointerId);
    if (it == pressed.end()) return;
    GameObject* pressedObject = it->second.Get();
    pressed.erase(it);
    if (pressedObject == nullptr) return;
    // Pressing A and releasing over B clicks neither; sliding back to A before release still
    // clicks A.
    const UIHit hit = HitTest(*engine(), event.position);
    if (hit.handlerObject != pressedObject) return;
    const PointerEventData data{event.pointerId, event.position};
    for (const Handle<Component>& c : HandlersOn<IPointerClickHandler>(*pressedObject))
        if (Component* live = c.Get()) dynamic_cast<IPointerClickHandler*>(live)->OnPointerClick(data);
}

} // namespace crease
