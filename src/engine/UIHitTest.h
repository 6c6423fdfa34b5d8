#pragma once

#include "engine/RectTransform.h"

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace crease {

class Canvas;
class Component;
class Engine;
class GameObject;
class Graphic;

// One thing the user interface draws, in draw order.
struct UIDrawItem {
    const Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;
    UIRect screenRect;     // the object's whole rectangle, in screen pixels
    glm::vec4 color{1.0f}; // with the fading groups' alpha
};

// Everything drawn, back to front: canvases by ascending sortingOrder (ties in the order the
// engine lists its objects), within a canvas depth first, an object before its children,
// children in order. Only shown graphics (see Graphic::IsShown) are listed.
std::vector<UIDrawItem> CollectDrawList(Engine& engine);

// What a pointer at a screen point lands on: the topmost target under it, where targets are
// shown graphics with raycastTarget, play areas, and visible blocking fading groups (each at
// its object's place in draw order, a group below its own object's graphics). Anything under a
// group that does not block, or is faded to 0, is no target. `handlerObject` is the object
// whose components take the event: the hit object or the first above it (up to its canvas)
// with a pointer handler: a button, slider or play area. When there is none (a panel's group,
// a bare image) the pointer is swallowed there and nothing under it hears of it.
struct UIHit {
    GameObject* object = nullptr;        // what was hit; null when nothing was
    Component* target = nullptr;         // the graphic, play area or group that was hit
    GameObject* handlerObject = nullptr; // where the event goes
    explicit operator bool() const { return object != nullptr; }
};
UIHit HitTest(Engine& engine, const glm::vec2& screenPoint);

} // namespace crease
