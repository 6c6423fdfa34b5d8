/*
 * Gates a press on the state of the button and its groups, then runs the scene-bound actions
 * before the run-time listeners. Pointer clicks and scripted presses share the path through Press,
 * and ReportState publishes the same answer that Press checks.
 */
#include "engine/Button.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"

#include <nlohmann/json.hpp>

namespace crease {

void Button::DescribeFields(FieldList& f)
{
    f.Add("interactable", &Button::interactable).Optional();
    f.Add("onClick", &Button::onClick).Optional();
}

bool Button::IsInteractable() const
{
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(*gameObject());
}

bool Button::Press()
{
    if (!IsInteractable()) return false;
    // The bound operations may destroy the button: run from a copy, and stop listening then.
    const std::vector<UIAction> actions = onClick;
    const Handle<Button> self(this);
    // Interactability was tested once, above: an action that disables the button stops neither the
    // later actions nor the listeners.
    for (const UIAction& action : actions) action.Invoke({});
    if (self) listeners.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEventData&)
{
    Press();
}

void Button::ReportState(nlohmann::json& out) const
{
    out["interactable"] = IsInteractable();
}

} // namespace crease
