/*
 * Combines the settings of nested groups by walking from an object up to its root on each query,
 * so nothing is cached and a changed group or parent counts from the next call. Alphas multiply
 * along the way, while for interaction and raycasts one refusing group settles the answer.
 */
#include "engine/CanvasGroup.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace crease {

void CanvasGroup::DescribeFields(FieldList& f)
{
    // Loads straight into the field, past the clamp in SetAlpha, which is why alpha() clamps again
    // on reading.
    f.Add("alpha", &CanvasGroup::alphaValue).Optional();
    f.Add("interactable", &CanvasGroup::interactable).Optional();
    f.Add("blocksRaycasts", &CanvasGroup::blocksRaycasts).Optional();
}

void CanvasGroup::SetAlpha(float value)
{
    alphaValue = std::clamp(value, 0.0f, 1.0f);
}

// Groups of 0.5 and 0.8 on the path give 0.4; no group gives 1. Only the group's own enabled flag
// is tested, not whether its object is active.
float CanvasGroup::EffectiveAlpha(const GameObject& object)
{
    float a = 1.0f;
    for (const Transform* t = object.transform(); t != nullptr; t = t->parent())
        for (const CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled()) a *= g->alpha();
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object)
{
    for (const Transform* t = object.transform(); t != nullptr; t = t->parent())
        for (const CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object)
{
    for (const Transform* t = object.transform(); t != nullptr; t = t->parent())
        for (const CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled() && !g->blocksRaycasts) return false;
    return true;
}

bool CanvasGroup::IsVisible() const
{
    // With no canvas found, or one that is off, the group is not visible whatever its alpha.
    const Canvas* canvas = isActiveAndEnabled() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
    return canvas != nullptr && canvas->isActiveAndEnabled() && EffectiveAlpha(*gameObject()) > 0.0f;
}

void CanvasGroup::ReportState(nlohmann::json& out) const
{
    out["alpha"] = alpha();
    out["visible"] = IsVisible();
}

} // namespace crease
