#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/StateReporter.h"

namespace crease {

class GameObject;

// A fading group: everything on its object and below is drawn with its alpha (multiplied by the
// groups above it). While visible (active, enabled, alpha above 0) and blocking, it catches the
// pointers that fall on its rectangle and on nothing of its own above it, so a panel stops
// taps from reaching what lies under it; a group that is not interactable makes the buttons and
// sliders below it refuse presses. A group faded to 0 takes no input at all, nor does anything
// under it.
class CanvasGroup : public Component, public StateReporter {
public:
    bool interactable = true;
    bool blocksRaycasts = true;

    // Always within [0, 1], whatever a file says.
    float alpha() const { return alphaValue < 0.0f ? 0.0f : (alphaValue > 1.0f ? 1.0f : alphaValue); }
    // Clamped to [0, 1].
    void SetAlpha(float value);

    static void DescribeFields(FieldList& f);

    bool IsVisible() const;
    void ReportState(nlohmann::json& out) const override;

    // Over every enabled group on `object` and above it.
    static float EffectiveAlpha(const GameObject& object);
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);

private:
    float alphaValue = 1.0f;
};

} // namespace crease
