/*
 * Fills one entry of the theme picker from the stored status and turns a tap into a reward request
 * or a theme choice. Init works out the effective status that OnClickThemeItem later acts on. For
 * a reached theme, control passes through RewardedPrompt, WatchAdsToUnlock and the ad's reward
 * callback to OnUnlockThemeVideoCompleted, which marks the theme owned and posts ChangeTheme. The
 * callbacks hold a handle, since the entry may be destroyed before they run.
 */
#include "progress/ThemeIcon.h"

#include "core/Format.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/KeyValueStore.h"
#include "engine/Text.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/RewardedPrompt.h"
#include "progress/ThemeAssets.h"
#include "services/AdsManager.h"
#include "services/TelemetryManager.h"

#include <string>

namespace crease {

namespace {
void Show(const Handle<GameObject>& object, bool shown)
{
    if (object)
        object->SetActive(shown);
}
} // namespace

void ThemeIcon::DescribeFields(FieldList& f)
{
    f.Add("icon", &ThemeIcon::icon).Optional();
    f.Add("outline", &ThemeIcon::outline).Optional();
    f.Add("grayEffect", &ThemeIcon::grayEffect).Optional();
    f.Add("newObject", &ThemeIcon::newObject).Optional();
    f.Add("watchVideoIcon", &ThemeIcon::watchVideoIcon).Optional();
    f.Add("nameText", &ThemeIcon::nameText).Optional();
    f.Add("conditionText", &ThemeIcon::conditionText).Optional();
    f.Add("conditionFormat", &ThemeIcon::conditionFormat).Optional();
    f.Add("themeIndex", &ThemeIcon::themeIndex).Optional();
}

void ThemeIcon::Register()
{
    TypeRegistry::RegisterComponent<ThemeIcon>("ThemeIcon");
    UIOperations::Register<ThemeIcon>("OnClickThemeItem", &ThemeIcon::OnClickThemeItem);
}

// Relies on the order of the status values: whatever lies below THEME_OWNED is raised to it when
// no video is needed. Only the returned value is raised; the stored array stays as it is.
int ThemeIcon::EffectiveStatus(int storedStatus, bool isNeedWatchVideo)
{
    if (storedStatus < PlayerPrefsManager::THEME_OWNED && !isNeedWatchVideo)
        return PlayerPrefsManager::THEME_OWNED;
    return storedStatus;
}

void ThemeIcon::Init(int index)
{
    themeIndex = index;
    const ThemeStruct* theme = ThemeAssets::Theme(index);
    const std::vector<int>& statuses = PlayerPrefsManager::themeStatusArr();
    // An index outside the stored array counts as status 0. An index without a theme counts as
    // needing a video, so EffectiveStatus does not raise it to owned.
    const int stored = index >= 0 && index < static_cast<int>(statuses.size()) ? statuses[static_cast<std::size_t>(index)] : 0;
    status = EffectiveStatus(stored, theme ? theme->isNeedWatchVideo : true);
    selected = index == PlayerPrefsManager::selectedTheme();

    const DataManager* data = DataManager::Instance();
    // Either branch yields a temporary string, which the const reference keeps alive to the end of
    // the method.
    const std::string& picture = status != PlayerPrefsManager::THEME_LOCKED ? (theme ? theme->iconLarge : std::string())
                                                                          : (data ? data->unknowIcon : std::string());
    ThemeAssets::ShowPicture(*this, icon, picture, true);
    if (grayEffect)
        grayEffect->grayscale = status < PlayerPrefsManager::THEME_OWNED;
    Show(outline, selected);
    Show(newObject, status == PlayerPrefsManager::THEME_REACHED);
    // Where no video will play (a build without ads) a tap claims the theme at once.
    Show(watchVideoIcon, status == PlayerPrefsManager::THEME_REACHED && RewardedPrompt::VideoWillPlay());
    if (nameText)
        nameText->text = theme ? theme->themeName : std::string();
    if (conditionText) {
        // `locked` also requires a theme, which is what makes the dereference in the next line
        // valid. With the default format, a threshold of 20 reads "unlocks at 20 wins".
        const bool locked = status == PlayerPrefsManager::THEME_LOCKED && theme;
        conditionText->text = locked ? Format(conditionFormat, theme->unlockCondtion) : std::string();
        conditionText->gameObject()->SetActive(locked);
    }
}

void ThemeIcon::OnClickThemeItem()
{
    // Tests the status from the last Init, not the stored one, so an entry must be filled again
    // after its status changes elsewhere.
    if (status == PlayerPrefsManager::THEME_REACHED) {
        const ThemeStruct* theme = ThemeAssets::Theme(themeIndex);
        const Handle<ThemeIcon> self(this);
        RewardedPrompt::Request(*this, Format(RewardedPrompt::UNLOCK_QUESTION, theme ? theme->themeName : std::string("this theme")),
                                [self] {
                                    if (ThemeIcon* entry = self.Get())
                                        entry->WatchAdsToUnlock();
                                });
    } else if (status == PlayerPrefsManager::THEME_OWNED) {
        // The entry itself is the payload; ThemeManager takes the chosen index from it.
        EventDispatcher::Instance().PostEvent(EventID::ChangeTheme, this);
    }
}

void ThemeIcon::WatchAdsToUnlock()
{
    if (AdsManager* ads = AdsManager::I()) {
        const Handle<ThemeIcon> self(this);
        ads->ShowRewardedAd([self] {
            if (ThemeIcon* entry = self.Get())
                entry->OnUnlockThemeVideoCompleted();
        });
    }
    // Logged for each request that gets this far, whether or not an ad was shown or a reward
    // earned.
    TelemetryManager::LogEvent("ads_rewardvideo", {{"level", PlayerPrefsManager::currentLevel()},
                                                   {"why", "Unlock Theme"},
                                                   {"id", std::to_string(themeIndex)}});
}

void ThemeIcon::OnUnlockThemeVideoCompleted()
{
    const Handle<ThemeIcon> self(this);
    {
        // Owned and chosen (by the picker, on the event) together.
        KeyValueStore::Transaction together;
        ThemeAssets::SetThemeStatus(themeIndex, PlayerPrefsManager::THEME_OWNED);
        EventDispatcher::Instance().PostEvent(EventID::ChangeTheme, this);
    }
    // The event's listeners may have destroyed this entry, so the handle is tested before members
    // are touched. Init then reads the new status and selection, which removes the badge and the
    // video icon.
    if (self)
        Init(themeIndex);
}

// Changes only the frame; `selected` keeps the value Init gave it.
void ThemeIcon::Select(bool isSelected) { Show(outline, isSelected); }

} // namespace crease
