#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <string>

namespace crease {

class GameObject;
class Text;
class Transform;

// A short text that rises and goes: made as a copy of the configured template, it moves its
// panel up as soon as it is enabled and destroys itself two seconds later.
class PopupQuickNotification : public Component {
public:
    static constexpr float RISE = 200.0f;
    static constexpr float RISE_SECONDS = 1.0f;
    static constexpr float LIFE_SECONDS = 2.0f;

    Handle<GameObject> mainPanel;
    Handle<Text> notiTxt;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "PopupQuickNotification".
    static void Register();

    PopupQuickNotification* Init(const std::string& text);
    // A new popup from the configured template (DataManager.quickNotification) under `parent`,
    // drawn over its other children, showing `text`; null, with the loader's error line, when the
    // template cannot be read.
    static PopupQuickNotification* Make(Component& from, Transform* parent, const std::string& text);

protected:
    void OnEnable() override;
};

} // namespace crease
