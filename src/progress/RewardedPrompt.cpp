#include "progress/RewardedPrompt.h"

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "progress/PopupQuickNotification.h"
#include "progress/SettingController.h"
#include "services/AdMediationSdk.h"
#include "services/AdsManager.h"

namespace crease {

void RewardedPrompt::DescribeFields(FieldList& f)
{
    f.Add("content", &RewardedPrompt::content).Optional();
    f.Add("canvasGroup", &RewardedPrompt::canvasGroup).Optional();
    f.Add("messageText", &RewardedPrompt::messageText).Optional();
}

void RewardedPrompt::Register()
{
    TypeRegistry::RegisterComponent<RewardedPrompt>("RewardedPrompt");
    UIOperations::Register<RewardedPrompt>("Confirm", &RewardedPrompt::Confirm);
    UIOperations::Register<RewardedPrompt>("Cancel", &RewardedPrompt::Cancel);
}

bool RewardedPrompt::VideoWillPlay()
{
    const AdMediationSdk* sdk = AdMediationSdk::Current();
    return sdk && !sdk->GrantsRewardsWithoutVideo();
}

void RewardedPrompt::Request(Component& from, const std::string& question, std::function<void()> watch)
{
    Engine* engine = from.engine();
    RewardedPrompt* prompt = engine ? engine->FindObjectOfType<RewardedPrompt>(true) : nullptr;
    if (!prompt || !VideoWillPlay()) {
        if (watch)
            watch();
        return;
    }
    const AdsManager* ads = AdsManager::I();
    if (!ads || !AdMediationSdk::Current()->IsRewardedAdReady(ads->REWARDED_AD_ID)) {
        // Nothing to confirm: the policy is still asked (and logs as it does), then the player
        // hears why nothing happened.
        prompt->Watch(watch);
        return;
    }
    prompt->Ask(question, std::move(watch));
}

void RewardedPrompt::Ask(const std::string& question, std::function<void()> watch)
{
    pending = std::move(watch);
    if (messageText)
        messageText->text = question;
    // Asked again while the last question is still closing: that closing must not hide this one.
    StopAnimation();
    PanelAnimation::Open(*this, content.Get(), canvasGroup.Get(), ANIMATION_SECONDS);
}

void RewardedPrompt::StopAnimation()
{
    TweenManager& tweens = FrameSystems::Of(*engine()).tweens;
    if (content)
        tweens.KillTweensOf(content->transform());
    if (canvasGroup)
        tweens.KillTweensOf(canvasGroup.Get());
}

void RewardedPrompt::Confirm()
{
    std::function<void()> watch = std::move(pending);
    pending = nullptr;
    if (!watch)
        return; // a second press before the panel went
    // Gone at once: the video covers the screen, and a closing left under it would stand still
    // there (the game is paused under a browser's ad) and take the next taps after it.
    StopAnimation();
    gameObject()->SetActive(false);
    Watch(watch);
}

void RewardedPrompt::Cancel()
{
    pending = nullptr;
    PanelAnimation::Close(*this, content.Get(), canvasGroup.Get(), ANIMATION_SECONDS);
}

void RewardedPrompt::Watch(const std::function<void()>& watch)
{
    if (AdMediationSdk* sdk = AdMediationSdk::Current())
        Listen(*sdk);
    watching = false;
    rewarded = false;
    if (watch)
        watch();
    // The policy keeps the reward action exactly while a video it has shown is pending.
    if (AdsManager::onRewardComplete)
        watching = true;
    else
        Note(NOT_READY);
}

void RewardedPrompt::Listen(AdMediationSdk& sdk)
{
    if (listening == &sdk)
        return;
    listening = &sdk;
    const Handle<RewardedPrompt> self(this);
    sdk.AddRewardedReceivedRewardHandler([self](const std::string&, const AdReward&, const AdInfo&) {
        if (RewardedPrompt* prompt = self.Get(); prompt && prompt->watching)
            prompt->rewarded = true;
    });
    sdk.AddRewardedHiddenHandler([self](const std::string&, const AdInfo&) {
        RewardedPrompt* prompt = self.Get();
        if (!prompt || !prompt->watching)
            return;
        prompt->watching = false;
        if (!prompt->rewarded)
            prompt->Note(CLOSED_EARLY);
    });
    sdk.AddRewardedDisplayFailedHandler([self](const std::string&, const AdErrorInfo&, const AdInfo&) {
        RewardedPrompt* prompt = self.Get();
        if (!prompt || !prompt->watching)
            return;
        prompt->watching = false;
        prompt->Note(NOT_PLAYED);
    });
}

void RewardedPrompt::Note(const std::string& text)
{
    PopupQuickNotification::Make(*this, transform()->parent(), text);
}

} // namespace crease
