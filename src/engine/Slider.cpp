/*
 * Keeps a number within a range and shows it by moving the anchors of two rectangles. Setters and
 * pointer presses go through Set, which clamps, updates the visuals and then notifies; enabling
 * the component clamps and redraws without notifying. Changes to the bounds pass the current value
 * through Set again, so the value follows a range that shrinks.
 */
#include "engine/Slider.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace crease {

void Slider::DescribeFields(FieldList& f)
{
    f.Add("interactable", &Slider::interactable).Optional();
    f.Add("wholeNumbers", &Slider::wholeNumbers).Optional();
    f.Add("minValue", &Slider::minimum).Optional();
    f.Add("maxValue", &Slider::maximum).Optional();
    f.Add("value", &Slider::current).Optional();
    f.Add("fillRect", &Slider::fillRect).Optional();
    f.Add("handleRect", &Slider::handleRect).Optional();
    f.Add("onValueChanged", &Slider::onValueChanged).Optional();
}

// Rounds before clamping: 2.5 with wholeNumbers becomes 3. In a range with minimum 5 and maximum
// 1, a value of 3 gives 5. NaN fails both comparisons and ends up as the minimum.
float Slider::Clamped(float value) const
{
    float v = wholeNumbers ? std::round(value) : value;
    // Not std::clamp: a range authored upside down must not be undefined behaviour.
    if (v < minimum) v = minimum;
    else if (v > maximum) v = maximum;
    if (!std::isfinite(v)) v = minimum;
    return v;
}

void Slider::Set(float value, bool notify)
{
    const float next = Clamped(value);
    const bool changed = next != current;
    current = next;
    UpdateVisuals();
    if (!changed || !notify) return;
    // Works on a copy, because an action may change the list or destroy this slider; the handle
    // tells afterwards whether the listeners still exist.
    const std::vector<UIAction> actions = onValueChanged;
    const Handle<Slider> self(this);
    UIEventArgs args;
    args.value = next;
    for (const UIAction& action : actions) action.Invoke(args);
    if (self) listeners.Invoke(next);
}

void Slider::SetMinValue(float value)
{
    minimum = value;
    Set(current, true);
}

void Slider::SetMaxValue(float value)
{
    maximum = value;
    Set(current, true);
}

void Slider::SetValue(float value)
{
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value)
{
    Set(value, false);
}

float Slider::normalizedValue() const
{
    if (maximum == minimum) return 0.0f;
    return (current - minimum) / (maximum - minimum);
}

bool Slider::IsInteractable() const
{
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(*gameObject());
}

void Slider::OnEnable()
{
    current = Clamped(current);
    UpdateVisuals();
}

void Slider::UpdateVisuals()
{
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

void Slider::OnPointerDown(const PointerEventData& data)
{
    if (!IsInteractable()) return;
    const std::optional<UIRect> rect = ScreenRectOf(*gameObject());
    if (!rect || rect->size().x <= 0.0f) return;
    // With a left edge at 100 and a width of 200, a press at 150 gives 0.25; in a range from 0 to
    // 8 that sets 2.
    const float t = std::clamp((data.position.x - rect->min.x) / rect->size().x, 0.0f, 1.0f);
    SetValue(minimum + (maximum - minimum) * t);
}

void Slider::ReportState(nlohmann::json& out) const
{
    out["value"] = current;
    out["minValue"] = minimum;
    out["maxValue"] = maximum;
}

} // namespace crease
