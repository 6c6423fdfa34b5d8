/*
 * Builds user-interface objects in code: Element makes the child and its rect transform, Stretched
 * adapts an Element, and Label adds text to an object already made. Parents and label targets must
 * not be null.
 */
#include "infra/PanelParts.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

namespace crease::panel {

GameObject* Element(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                    glm::vec2 size)
{
    GameObject* o = parent->engine()->CreateGameObject(name, parent->transform());
    RectTransform* r = o->AddComponent<RectTransform>();
    // Equal anchors make a point, so sizeDelta is the element's whole size.
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return o;
}

GameObject* Stretched(GameObject* parent, const std::string& name)
{
    GameObject* o = Element(parent, name, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Spreads the anchors from corner to corner; with zero sizeDelta the child keeps the parent's
    // size.
    o->GetComponent<RectTransform>()->anchorMax = {1, 1};
    return o;
}

Text* Label(GameObject* o, const std::string& text, int fontSize, glm::vec4 colour, TextAnchor alignment)
{
    Text* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = colour;
    t->alignment = alignment;
    return t;
}

void SetActive(GameObject* o, bool active)
{
    // Compares the object's own flag, whatever its parents' state, and skips a call that changes
    // nothing.
    if (o && o->activeSelf() != active)
        o->SetActive(active);
}

} // namespace crease::panel
