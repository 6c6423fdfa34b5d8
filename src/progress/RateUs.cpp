/*
 * Opens and closes the rate prompt through PanelAnimation and holds the opener's action in
 * between. Show stores the action, and Hide runs it after the closing animation; the rate button
 * goes through Hide too, so the opener continues whichever button was pressed.
 */
#include "progress/RateUs.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "progress/SettingController.h"
#include "progress/ThemeAssets.h"
#include "services/Settings.h"

namespace crease {

void RateUs::DescribeFields(FieldList& f)
{
    f.Add("content", &RateUs::content).Optional();
    f.Add("canvasGroup", &RateUs::canvasGroup).Optional();
}

void RateUs::Register()
{
    TypeRegistry::RegisterComponent<RateUs>("RateUs");
    UIOperations::Register<RateUs>("Hide", &RateUs::Hide);
    UIOperations::Register<RateUs>("OnClickRate", &RateUs::OnClickRate);
}

void RateUs::Show(std::function<void()> onHide)
{
    // Replaces an action that has not run yet; the earlier one is then lost.
    onHideAction = std::move(onHide);
    PanelAnimation::Open(*this, content, canvasGroup, ANIMATION_SECONDS);
}

void RateUs::Hide()
{
    // The panel can be destroyed while it animates, so the callback looks it up again through a
    // handle. In that case the action is not run.
    const Handle<RateUs> self(this);
    PanelAnimation::Close(*this, content, canvasGroup, ANIMATION_SECONDS, [self] {
        RateUs* panel = self.Get();
        if (!panel)
            return;
        // A second close during the animation would otherwise run the opener's action again:
        // the win's next level would be made twice.
        std::function<void()> action = std::move(panel->onHideAction);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly. The
        // action runs from the local copy, which leaves the member free for a new Show made inside
        // it.
        panel->onHideAction = nullptr;
        if (action)
            action();
    });
}

void RateUs::OnClickRate()
{
    OpenWebPage(Settings::Current().storePageUrl, "store page");
    Hide();
}

} // namespace crease
