#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "engine/StateReporter.h"
#include "engine/UIAction.h"
#include "engine/UIEvents.h"

#include <vector>

namespace crease {

class RectTransform;

// A horizontal slider from minValue (left) to maxValue (right); with wholeNumbers it rests on
// whole values, and with a range of one it is a two-position switch (0 off, 1 on). The value is
// always clamped to the range (and rounded when whole). A changed value moves the fill (its
// right anchor) and the handle (both anchors) to the value's place, then runs onValueChanged's
// bound operations and the callbacks added at run time, with the new value. A pointer-down on
// an interactable slider sets the value from where it lands along the slider.
class Slider : public Component, public StateReporter, public IPointerDownHandler {
public:
    bool interactable = true;
    bool wholeNumbers = false;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    std::vector<UIAction> onValueChanged;

    static void DescribeFields(FieldList& f);

    float minValue() const { return minimum; }
    float maxValue() const { return maximum; }
    float value() const { return current; }
    // Each setter re-clamps the value and tells the listeners when it changed.
    void SetMinValue(float value);
    void SetMaxValue(float value);
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue; 0 for an empty range.
    float normalizedValue() const;

    bool IsSwitch() const { return wholeNumbers && maximum - minimum == 1.0f; }
    bool IsInteractable() const;

    UIListeners<float>::Id AddListener(std::function<void(float)> callback, const LifetimeTracked* owner = nullptr)
    {
        return listeners.Add(std::move(callback), owner);
    }
    void RemoveListener(UIListeners<float>::Id id) { listeners.Remove(id); }

    void OnPointerDown(const PointerEventData& data) override;
    void ReportState(nlohmann::json& out) const override;

protected:
    void OnEnable() override;

private:
    float Clamped(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();

    float minimum = 0.0f;
    float maximum = 1.0f;
    float current = 0.0f;
    UIListeners<float> listeners;
};

} // namespace crease
