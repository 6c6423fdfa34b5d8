/*
 * Presents a newly reached theme and lets the player claim or leave it. Opening records the theme
 * as reached and fills the widgets. Closing and claiming both end in DoHide, which fades the panel
 * out and runs the opener's action. A claim passes through a question prompt and a rewarded ad
 * before ownership is stored, unless the theme needs no video. unlockThemeIndex, set on opening,
 * tells the later steps which theme is meant.
 */
#include "progress/ThemeUnlockManager.h"

#include "core/Format.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/KeyValueStore.h"
#include "engine/MeshRenderer.h"
#include "engine/Text.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "engine/UITweens.h"
#include "infra/DataManager.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/RewardedButton.h"
#include "progress/RewardedPrompt.h"
#include "infra/PlaySound.h"
#include "progress/ThemeAssets.h"
#include "services/AdsManager.h"
#include "services/TelemetryManager.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace crease {

namespace {

std::string UpperCase(std::string text)
{
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

void ThemeUnlockManager::DescribeFields(FieldList& f)
{
    f.Add("themeIcon", &ThemeUnlockManager::themeIcon).Optional();
    f.Add("themeNameText", &ThemeUnlockManager::themeNameText).Optional();
    f.Add("canvasGroup", &ThemeUnlockManager::canvasGroup).Optional();
    f.Add("themeRender", &ThemeUnlockManager::themeRender).Optional();
    f.Add("watchButton", &ThemeUnlockManager::watchButton).Optional();
    f.Add("unlockThemeIndex", &ThemeUnlockManager::unlockThemeIndex).Optional();
}

void ThemeUnlockManager::Register()
{
    TypeRegistry::RegisterComponent<ThemeUnlockManager>("ThemeUnlockManager");
    UIOperations::Register<ThemeUnlockManager>("Hide", &ThemeUnlockManager::Hide);
    UIOperations::Register<ThemeUnlockManager>("OnClickWatchAds", &ThemeUnlockManager::OnClickWatchAds);
}

void ThemeUnlockManager::Show(int index, std::function<void()> onClose)
{
    // The panel is filled and made transparent before its object is activated, so it does not
    // appear with the last theme's contents or at full opacity.
    Init(index);
    onCloseAction = std::move(onClose);
    if (canvasGroup)
        canvasGroup->SetAlpha(0.0f);
    gameObject()->SetActive(true);
    if (canvasGroup)
        Fade(canvasGroup.Get(), 1.0f, FADE_SECONDS);
    PlayConfiguredSound(SoundType::UnlockTheme, "ThemeUnlockManager");
}

void ThemeUnlockManager::Init(int index)
{
    unlockThemeIndex = index;
    {
        // The reached status and the clearing of the owed mark are stored together, so a stop
        // cannot keep one without the other.
        KeyValueStore::Transaction together;
        ThemeAssets::SetThemeStatus(index, PlayerPrefsManager::THEME_REACHED);
        if (PlayerPrefsManager::themeUnlockOwed() != 0)
            PlayerPrefsManager::themeUnlockOwed(0);
    }
    // For an index without a theme the widgets keep what they showed before.
    const ThemeStruct* theme = ThemeAssets::Theme(index);
    if (!theme)
        return;
    ThemeAssets::ShowPicture(*this, themeIcon, theme->iconLarge);
    if (themeNameText)
        themeNameText->text = UpperCase(theme->themeName);
    if (RewardedButton* button = watchButton.Get()) {
        // Set before Refresh, so that the button is redrawn for this theme's kind of claim.
        button->needsVideo = theme->isNeedWatchVideo;
        button->Refresh();
    }
}

bool ThemeUnlockManager::NeedsVideo() const
{
    const ThemeStruct* theme = ThemeAssets::Theme(unlockThemeIndex);
    // An unknown theme counts as needing a video, so a bad index does not lead to a free claim.
    return !theme || theme->isNeedWatchVideo;
}

void ThemeUnlockManager::Hide()
{
    // ShowInterstitial decides by level and elapsed time whether an ad appears; the event below is
    // logged either way.
    if (AdsManager* ads = AdsManager::I())
        ads->ShowInterstitial();
    TelemetryManager::LogEvent("ads_interstitial",
                               {{"level", PlayerPrefsManager::currentLevel()}, {"why", "Hide Theme Unlock"}});
    DoHide();
}

void ThemeUnlockManager::OnClickWatchAds()
{
    if (!NeedsVideo()) {
        // Owned from the start by the picker's rule: playing a video for it would take the
        // player's time for nothing. The event is logged as the button always logs it.
        TelemetryManager::LogEvent("ads_rewardvideo", {{"level", PlayerPrefsManager::currentLevel()},
                                                       {"why", "Unlock Theme"},
                                                       {"id", std::to_string(unlockThemeIndex)}});
        OnUnlockThemeVideoCompleted();
        return;
    }
    const ThemeStruct* theme = ThemeAssets::Theme(unlockThemeIndex);
    // The answer may come after the panel is gone, so the callback holds a handle and does nothing
    // once it is empty.
    const Handle<ThemeUnlockManager> self(this);
    RewardedPrompt::Request(*this, Format(RewardedPrompt::UNLOCK_QUESTION, theme ? theme->themeName : std::string("this theme")),
                            [self] {
                                if (ThemeUnlockManager* panel = self.Get())
                                    panel->WatchAdsToUnlock();
                            });
}

void ThemeUnlockManager::WatchAdsToUnlock()
{
    if (AdsManager* ads = AdsManager::I()) {
        const Handle<ThemeUnlockManager> self(this);
        // Ownership is given only from the reward callback. When no ad is ready the callback is
        // not kept, and the panel stays open for another try.
        ads->ShowRewardedAd([self] {
            if (ThemeUnlockManager* panel = self.Get())
                panel->OnUnlockThemeVideoCompleted();
        });
    }
    TelemetryManager::LogEvent("ads_rewardvideo", {{"level", PlayerPrefsManager::currentLevel()},
                                                   {"why", "Unlock Theme"},
                                                   {"id", std::to_string(unlockThemeIndex)}});
}

void ThemeUnlockManager::OnUnlockThemeVideoCompleted()
{
    {
        // Owned and chosen together: a stop between them would leave the claim half made.
        KeyValueStore::Transaction together;
        ThemeAssets::SetThemeStatus(unlockThemeIndex, PlayerPrefsManager::THEME_OWNED);
        if (ThemeAssets::Theme(unlockThemeIndex))
            PlayerPrefsManager::selectedTheme(unlockThemeIndex);
    }
    // Shows the claimed theme behind the panel before the fade begins.
    ThemeAssets::ShowBackground(*this, themeRender, unlockThemeIndex);
    DoHide();
}

void ThemeUnlockManager::DoHide()
{
    // A second close during the fade stops here, so the opener's action does not run twice. The
    // flag is set before that action, which covers a close made from inside it too. The action is
    // copied before it runs, so replacing onCloseAction meanwhile does not destroy the running
    // function.
    if (isPlaying)
        return;
    isPlaying = true;
    const Handle<ThemeUnlockManager> self(this);
    auto closed = [self] {
        if (ThemeUnlockManager* panel = self.Get()) {
            panel->gameObject()->SetActive(false);
            panel->isPlaying = false;
        }
    };
    if (canvasGroup)
        Fade(canvasGroup.Get(), 0.0f, FADE_SECONDS).OnComplete(closed);
    // The opener's action does not wait for the fade.
    if (const std::function<void()> action = onCloseAction)
        action();
    // With no canvas group there is no fade to call this, so the panel is deactivated here, after
    // the opener's action.
    if (!canvasGroup)
        closed();
}

} // namespace crease
