/*
 * Lists the active user-interface objects in draw order and uses that one order for both drawing
 * and pointer hits. CollectDrawList goes through it forwards, while HitTest gathers targets from
 * it and searches them backwards, so what is drawn last is hit first. A change to the order in
 * ObjectsInDrawOrder therefore moves both together. Once a target is hit, HandlerFor climbs from
 * it to find the object that takes the event.
 */
#include "engine/UIHitTest.h"

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Graphic.h"
#include "engine/PlayArea.h"
#include "engine/UIEvents.h"

#include <algorithm>

namespace crease {

namespace {

// The canvases that start a user-interface tree, in draw order. A canvas inside another is
// drawn as part of it.
std::vector<Canvas*> RootCanvases(Engine& engine)
{
    std::vector<Canvas*> roots;
    for (Canvas* c : engine.FindObjectsOfType<Canvas>(false)) {
        const Transform* parent = c->transform()->parent();
        // The search starts at the parent because the canvas's own object would already count as
        // having a Canvas.
        if (parent == nullptr || parent->gameObject()->GetComponentInParent<Canvas>() == nullptr) roots.push_back(c);
    }
    // The sort must be stable to keep ties in the order found: orders 1, 0, 1 become the 0, then
    // the two 1s as they came.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void CollectActive(GameObject* object, std::vector<GameObject*>& out)
{
    // Returning here leaves out the whole subtree, so children of an inactive object are not
    // visited even if they are active themselves.
    if (!object->activeSelf()) return;
    out.push_back(object);
    const Transform* t = object->transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) CollectActive(t->GetChild(i)->gameObject(), out);
}

struct Placed {
    GameObject* object;
    const Canvas* canvas;
};

std::vector<Placed> ObjectsInDrawOrder(Engine& engine)
{
    std::vector<Placed> placed;
    Engine::WalkGuard guard(engine);
    for (Canvas* canvas : RootCanvases(engine)) {
        std::vector<GameObject*> objects;
        CollectActive(canvas->gameObject(), objects);
        // Objects under a nested canvas are recorded with the root canvas, which is also where
        // HandlerFor stops climbing.
        for (GameObject* o : objects) placed.push_back({o, canvas});
    }
    return placed;
}

bool HasPointerHandler(const GameObject& object)
{
    // A disabled handler does not count, so the event goes on to the next object above that has an
    // enabled one.
    for (Component* c : object.GetAllComponents())
        if (c->isActiveAndEnabled() &&
            (dynamic_cast<IPointerDownHandler*>(c) != nullptr || dynamic_cast<IPointerClickHandler*>(c) != nullptr))
            return true;
    return false;
}

GameObject* HandlerFor(GameObject* hit, const Canvas* canvas)
{
    for (Transform* t = hit->transform(); t != nullptr; t = t->parent()) {
        // Tested before the canvas check, so the canvas's own object can take the event but
        // nothing above it can.
        if (HasPointerHandler(*t->gameObject())) return t->gameObject();
        if (t->gameObject() == canvas->gameObject()) break;
    }
    return nullptr;
}

} // namespace

std::vector<UIDrawItem> CollectDrawList(Engine& engine)
{
    const glm::vec2 screen = FrameSystems::Of(engine).screenSize;
    std::vector<UIDrawItem> items;
    for (const Placed& p : ObjectsInDrawOrder(engine)) {
        for (const Graphic* g : p.object->GetComponents<Graphic>()) {
            if (!g->IsShown()) continue;
            UIFrame frame;
            UIRect local;
            if (!ResolveObject(*p.object, screen, frame, local)) continue;
            items.push_back({g, p.canvas, frame.ToScreen(local), g->DrawnColor()});
        }
    }
    return items;
}

UIHit HitTest(Engine& engine, const glm::vec2& screenPoint)
{
    const glm::vec2 screen = FrameSystems::Of(engine).screenSize;
    struct Target {
        Component* component;
        GameObject* object;
        const Canvas* canvas;
    };
    std::vector<Target> targets;
    for (const Placed& p : ObjectsInDrawOrder(engine)) {
        GameObject& o = *p.object;
        if (!CanvasGroup::AllowsRaycasts(o) || CanvasGroup::EffectiveAlpha(o) <= 0.0f) continue;
        // The order of these three loops decides who wins on one object. As the search below runs
        // backwards, a play area is tried first, then the graphics from last to first, then the
        // group.
        for (CanvasGroup* g : o.GetComponents<CanvasGroup>())
            if (g->isActiveAndEnabled()) targets.push_back({g, &o, p.canvas});
        for (Graphic* g : o.GetComponents<Graphic>())
            if (g->raycastTarget && g->IsShown()) targets.push_back({g, &o, p.canvas});
        for (PlayArea* a : o.GetComponents<PlayArea>())
            if (a->isActiveAndEnabled()) targets.push_back({a, &o, p.canvas});
    }
    // Rectangles are worked out only here, from the top down, so the search ends at the first one
    // that contains the point.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        UIFrame frame;
        UIRect local;
        if (!ResolveObject(*it->object, screen, frame, local)) continue;
        if (!frame.ToScreen(local).Contains(screenPoint)) continue;
        UIHit hit;
        hit.object = it->object;
        hit.target = it->component;
        hit.handlerObject = HandlerFor(it->object, it->canvas);
        return hit;
    }
    return {};
}

} // namespace crease
