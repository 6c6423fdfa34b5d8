/*
 * Passes a pointer-down first to the actions bound in the scene, then to the callbacks added at
 * run time.
 */
#include "engine/PlayArea.h"

namespace crease {

void PlayArea::DescribeFields(FieldList& f)
{
    f.Add("onPointerDown", &PlayArea::onPointerDown).Optional();
}

void PlayArea::OnPointerDown(const PointerEventData& data)
{
    // An action may change the bound list or destroy this component, so the loop runs on a copy
    // and the handle is checked before touching the listeners.
    const std::vector<UIAction> actions = onPointerDown;
    const Handle<PlayArea> self(this);
    UIEventArgs args;
    args.pointer = &data;
    for (const UIAction& action : actions) action.Invoke(args);
    if (self) listeners.Invoke(data);
}

} // namespace crease
