#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <functional>

namespace crease {

class CanvasGroup;
class GameObject;

// The rate-us prompt, shown once by a win; the rate button opens the store page. Its object is
// inactive while closed.
class RateUs : public Component {
public:
    static constexpr float ANIMATION_SECONDS = 0.3f;

    Handle<GameObject> content;
    Handle<CanvasGroup> canvasGroup;
    // Given by the opener, run once when the panel has closed.
    std::function<void()> onHideAction;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "RateUs", with its operations "Hide" and
    // "OnClickRate".
    static void Register();

    void Show(std::function<void()> onHideAction);
    void Hide();
    void OnClickRate();
};

} // namespace crease
