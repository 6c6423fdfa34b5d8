/*
 * Computes where user-interface elements lie on the screen from their anchors, pivots and sizes.
 * Resolve climbs to the nearest ancestor with a Canvas or RectTransform and has ResolveObject work
 * that one out first, so the two recurse until a Canvas supplies the starting frame and rectangle.
 * On the way back each element places its pivot in its parent's rectangle and multiplies in its
 * own scale. Nothing is cached: each query walks the hierarchy again with the current screen size.
 */
#include "engine/RectTransform.h"

#include "engine/Canvas.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace crease {

UIRect UIFrame::ToScreen(const UIRect& local) const
{
    const glm::vec2 a = ToScreen(local.min);
    const glm::vec2 b = ToScreen(local.max);
    // A negative scale swaps the corners, so they are sorted again to keep min below max.
    return {glm::min(a, b), glm::max(a, b)};
}

void RectTransform::DescribeFields(FieldList& f)
{
    f.Add("anchorMin", &RectTransform::anchorMin).Optional();
    f.Add("anchorMax", &RectTransform::anchorMax).Optional();
    f.Add("pivot", &RectTransform::pivot).Optional();
    f.Add("anchoredPosition", &RectTransform::anchoredPosition).Optional();
    f.Add("sizeDelta", &RectTransform::sizeDelta).Optional();
}

void RectTransform::SetSizeWithCurrentAnchors(const glm::vec2& size, const glm::vec2& parentSize)
{
    // The inverse of the size formula in LocalRect: anchors 0 and 1 in a parent 800 wide with a
    // wanted width of 700 give a delta of -100, and 800 - 100 is 700 again.
    sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

UIRect RectTransform::LocalRect(const glm::vec2& parentSize) const
{
    const glm::vec2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
    // The rectangle is measured from the pivot, which sits at zero: a width of 100 with pivot 0.25
    // runs from -25 to 75.
    const glm::vec2 min = -pivot * size;
    return {min, min + size};
}

glm::vec2 RectTransform::PivotIn(const UIRect& parentRect) const
{
    // The pivot also picks the point between the anchors. With anchors 0 and 1, pivot 0.5 and a
    // parent from -400 to 400, an anchored position of 10 lands at -400 + 800 * 0.5 + 10 = 10.
    const glm::vec2 anchorPoint = anchorMin + (anchorMax - anchorMin) * pivot;
    return parentRect.min + parentRect.size() * anchorPoint + anchoredPosition;
}

// Writes frame and local only when it returns true. A chain with no Canvas at its top ends in
// false.
bool RectTransform::Resolve(const glm::vec2& screenSize, UIFrame& frame, UIRect& local) const
{
    const GameObject* self = gameObject();
    if (self == nullptr) return false;
    // An object's own Canvas takes precedence over its anchors.
    if (const Canvas* canvas = self->GetComponent<Canvas>()) {
        frame = canvas->FrameFor(screenSize);
        local = canvas->RectFor(screenSize);
        return true;
    }
    UIFrame parentFrame;
    UIRect parentRect;
    bool found = false;
    for (const Transform* t = transform()->parent(); t != nullptr && !found; t = t->parent()) {
        const GameObject* above = t->gameObject();
        // Plain objects in between are passed over, so their own position and scale have no effect
        // on the layout.
        if (above->GetComponent<Canvas>() == nullptr && above->GetComponent<RectTransform>() == nullptr) continue;
        if (!ResolveObject(*above, screenSize, parentFrame, parentRect)) return false;
        found = true;
    }
    if (!found) return false;
    const Transform* own = transform();
    const glm::vec2 offset(own->localPosition().x, own->localPosition().y);
    const glm::vec2 scale(own->localScale().x, own->localScale().y);
    // The transform's local position is added to the anchored one in the parent's units, before
    // the parent's scale applies.
    frame.origin = parentFrame.ToScreen(PivotIn(parentRect) + offset);
    frame.scale = parentFrame.scale * scale;
    local = LocalRect(parentRect.size());
    return true;
}

std::optional<UIRect> RectTransform::ScreenRect() const
{
    if (engine() == nullptr) return std::nullopt;
    UIFrame frame;
    UIRect local;
    if (!Resolve(FrameSystems::Of(*engine()).screenSize, frame, local)) return std::nullopt;
    return frame.ToScreen(local);
}

void RectTransform::ReportState(nlohmann::json& out) const
{
    const std::optional<UIRect> rect = ScreenRect();
    // An element that cannot be resolved reports null instead of a rectangle.
    out["screenRect"] = rect ? nlohmann::json::array({rect->min.x, rect->min.y, rect->max.x, rect->max.y}) : nlohmann::json(nullptr);
}

bool ResolveObject(const GameObject& object, const glm::vec2& screenSize, UIFrame& frame, UIRect& local)
{
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        frame = canvas->FrameFor(screenSize);
        local = canvas->RectFor(screenSize);
        return true;
    }
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) return rect->Resolve(screenSize, frame, local);
    return false;
}

// Also works for an object that has only a Canvas; one with neither component, or without an
// engine, gives no rectangle.
std::optional<UIRect> ScreenRectOf(const GameObject& object)
{
    if (object.engine() == nullptr) return std::nullopt;
    UIFrame frame;
    UIRect local;
    if (!ResolveObject(object, FrameSystems::Of(*object.engine()).screenSize, frame, local)) return std::nullopt;
    return frame.ToScreen(local);
}

} // namespace crease
