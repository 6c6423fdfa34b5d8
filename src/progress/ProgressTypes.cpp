/*
 * Registers the progress layer's components in one place and hooks its theme preparation and
 * house-ad content into the layers that use them.
 */
#include "progress/ProgressTypes.h"

#include "infra/SplashSceneController.h"

#include "progress/AlbumItem.h"
#include "progress/AlbumPanel.h"
#include "progress/HouseAdContent.h"
#include "progress/MadeHereItem.h"
#include "progress/MenuManager.h"
#include "progress/PopupQuickNotification.h"
#include "progress/RateUs.h"
#include "progress/RewardedButton.h"
#include "progress/RewardedPrompt.h"
#include "progress/SettingController.h"
#include "progress/ThemeIcon.h"
#include "progress/ThemeManager.h"
#include "progress/ThemeProgressManager.h"
#include "progress/ThemeUnlockManager.h"

namespace crease {

void RegisterProgressTypes()
{
    // The initialiser of a local static runs once per process, so a repeated call registers
    // nothing twice. A new component of this layer needs its line in this list, or scene files
    // cannot name it.
    static const bool registered = [] {
        ThemeProgressManager::Register();
        ThemeUnlockManager::Register();
        ThemeManager::Register();
        ThemeIcon::Register();
        MenuManager::Register();
        SettingController::Register();
        RateUs::Register();
        PopupQuickNotification::Register();
        AlbumPanel::Register();
        AlbumItem::Register();
        MadeHereItem::Register();
        RewardedPrompt::Register();
        RewardedButton::Register();
        HouseAdContent::Install();
        // Hands over the function without calling it. The splash controller thus runs theme code
        // without this layer being named in its own.
        SplashSceneController::SetPreparation("themes", ThemeProgressManager::PrepareInit);
        return true;
    }();
    (void)registered;
}

} // namespace crease
