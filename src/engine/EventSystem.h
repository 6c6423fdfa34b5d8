#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Input.h"
#include "engine/Handle.h"

#include <map>

namespace crease {

class GameObject;

// Routes the engine's pointers to the user interface: a pointer-down goes to the topmost target
// under it (HitTest) and to the pointer-down handlers of the object that takes it; a release over
// the same object clicks it (a button's press). One per engine is in charge: a second one, while
// the first is enabled, stays idle with a warning.
class EventSystem : public Component {
public:
    static void DescribeFields(FieldList&) {}

    bool inCharge() const { return downHandler != 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Down(const PointerEvent& event);
    void Up(const PointerEvent& event);

    Input::HandlerId downHandler = 0;
    Input::HandlerId upHandler = 0;
    // Per pointer, the object that took its press and has a click handler.
    std::map<int, Handle<GameObject>> pressed;
};

} // namespace crease
