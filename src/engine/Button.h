#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/StateReporter.h"
#include "engine/UIAction.h"
#include "engine/UIEvents.h"

#include <functional>
#include <vector>

namespace crease {

// A button on its object's rectangle (usually over an Image that catches the pointer). A press
// and a release inside it, or Press() by name from a script, runs the operations bound in the
// scene (onClick, in order) and then the callbacks added at run time. A button that is not
// interactable, or sits under a group that is not, does nothing.
class Button : public Component, public StateReporter, public IPointerClickHandler {
public:
    bool interactable = true;
    std::vector<UIAction> onClick;

    static void DescribeFields(FieldList& f);

    // With an owner, the callback is dropped once the owner is destroyed.
    UIListeners<>::Id AddListener(std::function<void()> callback, const LifetimeTracked* owner = nullptr)
    {
        return listeners.Add(std::move(callback), owner);
    }
    void RemoveListener(UIListeners<>::Id id) { listeners.Remove(id); }

    // Interactable itself, active and enabled, and under no group that refuses interaction.
    bool IsInteractable() const;
    // As a click: false (and nothing runs) when the button is not interactable.
    bool Press();

    void OnPointerClick(const PointerEventData& data) override;
    void ReportState(nlohmann::json& out) const override;

private:
    UIListeners<> listeners;
};

} // namespace crease
