#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/UIAction.h"
#include "engine/UIEvents.h"

#include <vector>

namespace crease {

// An invisible element (normally stretched over the whole canvas, first in its hierarchy so that
// every button lies above it) that catches the pointers nothing else took and hands each
// pointer-down, with its screen point, to its receiver: the operations bound in the scene
// (onPointerDown) and the callbacks added at run time.
class PlayArea : public Component, public IPointerDownHandler {
public:
    std::vector<UIAction> onPointerDown;

    static void DescribeFields(FieldList& f);

    UIListeners<const PointerEventData&>::Id AddListener(std::function<void(const PointerEventData&)> callback,
                                                         const LifetimeTracked* owner = nullptr)
    {
        return listeners.Add(std::move(callback), owner);
    }
    void RemoveListener(UIListeners<const PointerEventData&>::Id id) { listeners.Remove(id); }

    void OnPointerDown(const PointerEventData& data) override;

private:
    UIListeners<const PointerEventData&> listeners;
};

} // namespace crease
