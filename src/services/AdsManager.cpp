/*
 * Keeps banner, interstitial and rewarded ads loaded and shows them on request. Start installs a
 * network if there is none and initialises it; the initialised event then sets up the three
 * formats. Interstitial and rewarded ads keep themselves stocked: a hidden or undisplayable ad is
 * replaced at once, and a failed load is retried after a growing delay. Game code asks through
 * ShowInterstitial and ShowRewardedAd, which show an ad only if one is ready.
 */
#include "services/AdsManager.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/FrameSystems.h"
#include "services/AdProviders.h"
#include "services/DeviceIdentity.h"
#include "services/PlayerLevel.h"
#include "services/ServicePump.h"
#include "services/Settings.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace crease {

namespace {
// Falls back to the number for codes without a name.
std::string ErrorCodeText(int code)
{
    auto name = AdErrorCodeName(code);
    return name ? *name : std::to_string(code);
}
} // namespace

// Wraps a member function as an SDK handler. The SDK has no way to remove handlers, so one can
// outlive the manager; the handle turns such a late event into nothing.
template <typename F>
auto AdsManager::Bound(F f)
{
    return [self = Handle<AdsManager>(this), f = std::move(f)](const auto&... args) {
        if (AdsManager* manager = self.Get())
            (manager->*f)(args...);
    };
}

AdMediationSdk* AdsManager::Sdk() { return AdMediationSdk::Current(); }

// Seconds to wait, doubling with each failure in a row: attempt 1 gives 2, attempt 3 gives 8. The
// exponent stops growing at MAX_RETRY_EXPONENT.
double AdsManager::RetryDelay(int attempts) { return std::pow(2.0, std::min(MAX_RETRY_EXPONENT, attempts)); }

void AdsManager::OnSingletonAwake()
{
    const Settings& settings = Settings::Current();
    SDK_KEY = settings.sdkKey;
    BANNER_AD_ID = settings.bannerAdId;
    INTERSTITIAL_AD_ID = settings.interstitialAdId;
    REWARDED_AD_ID = settings.rewardedAdId;
}

void AdsManager::Start()
{
    DontDestroyOnLoad(gameObject());
    Log::Info(LogId::AdsStart);
    // A service installed earlier, by the platform or a test, is kept. InstallFor leaves a
    // non-null one, which the calls below rely on.
    if (!Sdk())
        AdProviders::InstallFor(Settings::Current());
    ServicePump::EnsureIn(*engine());
    AdMediationSdk* sdk = Sdk();
    // The handler, key and user id are all given before InitializeSdk, so the initialised event
    // finds its listener.
    sdk->AddSdkInitializedHandler(Bound(&AdsManager::OnAdSdkInitialized));
    sdk->SetSdkKey(SDK_KEY);
    sdk->SetUserId(DeviceIdentity::DeviceUniqueIdentifier());
    sdk->InitializeSdk();
}

void AdsManager::OnAdSdkInitialized(const AdSdkConfiguration&)
{
    Log::Info(LogId::AdSdkInitialised);
    // Rewarded ads load immediately; the banner and interstitial sequences first wait one and two
    // seconds.
    InitializeRewardedAds();
    StartSequence(this, InitializeBanner());
    StartSequence(this, InitializeInterstitial());
}

void AdsManager::InitializeRewardedAds()
{
    AdMediationSdk* sdk = Sdk();
    sdk->AddRewardedLoadedHandler(Bound(&AdsManager::OnRewardedAdLoadedEvent));
    sdk->AddRewardedLoadFailedHandler(Bound(&AdsManager::OnRewardedAdFailedEvent));
    sdk->AddRewardedDisplayFailedHandler(Bound(&AdsManager::OnRewardedAdFailedToDisplayEvent));
    sdk->AddRewardedHiddenHandler(Bound(&AdsManager::OnRewardedAdDismissedEvent));
    sdk->AddRewardedReceivedRewardHandler(Bound(&AdsManager::OnRewardedAdReceivedRewardEvent));
    sdk->LoadRewardedAd(REWARDED_AD_ID);
}

TimedSequence AdsManager::InitializeBanner()
{
    Log::Info(LogId::BannerLevel, PlayerLevel::Current(), MIN_LEVEL_SHOW_BANNER);
    co_await WaitForSecondsRealtime(1.0f);
    // A player on level 1 gets no banner yet; the sequence stays suspended until level 2.
    co_await WaitUntil([] { return PlayerLevel::Current() > 1; });
    AdMediationSdk* sdk = Sdk();
    sdk->CreateBanner(BANNER_AD_ID, BannerPosition::BottomCenter);
    sdk->SetBannerBackgroundColor(BANNER_AD_ID, AdColor{1, 1, 1, 1});
    Log::Info(LogId::BannerId, BANNER_AD_ID);
    // Adding this after CreateBanner loses nothing, since events come from a later frame and not
    // from inside the call.
    sdk->AddBannerLoadedHandler(Bound(&AdsManager::OnBannerAdLoadedEvent));
}

void AdsManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&)
{
    Log::Info(LogId::BannerLoaded);
    AdMediationSdk* sdk = Sdk();
    sdk->ShowBanner(BANNER_AD_ID);
    // The height comes back in the units of the width passed in, here those of the screen size.
    bannerHeight = sdk->GetAdaptiveBannerHeight(FrameSystems::Current().screenSize.x);
}

TimedSequence AdsManager::InitializeInterstitial()
{
    co_await WaitForSecondsRealtime(2.0f);
    AdMediationSdk* sdk = Sdk();
    sdk->AddInterstitialLoadedHandler(Bound(&AdsManager::OnInterstitialLoadedEvent));
    sdk->AddInterstitialLoadFailedHandler(Bound(&AdsManager::OnInterstitialLoadFailedEvent));
    sdk->AddInterstitialHiddenHandler(Bound(&AdsManager::OnInterstitialHiddenEvent));
    sdk->AddInterstitialDisplayFailedHandler(Bound(&AdsManager::OnInterstitialAdFailedToDisplayEvent));
    sdk->LoadInterstitial(INTERSTITIAL_AD_ID);
}

// Makes one attempt only. If that load fails too, its failure event starts the next sequence with
// a longer delay.
TimedSequence AdsManager::RetryLoad(double delaySeconds, bool interstitial)
{
    co_await WaitForSecondsRealtime(static_cast<float>(delaySeconds));
    if (interstitial)
        Sdk()->LoadInterstitial(INTERSTITIAL_AD_ID);
    else
        Sdk()->LoadRewardedAd(REWARDED_AD_ID);
}

void AdsManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&)
{
    Log::Info(LogId::InterstitialLoaded);
    // A success ends the run of failures, so the next one waits 2 seconds again.
    interstitialRetryAttempt = 0;
}

void AdsManager::OnInterstitialLoadFailedEvent(const std::string&, const AdErrorInfo& error)
{
    // Counted before the delay is computed, so the first retry waits 2 seconds, not 1.
    ++interstitialRetryAttempt;
    const double delay = RetryDelay(interstitialRetryAttempt);
    Log::Info(LogId::InterstitialLoadFailed, ErrorCodeText(error.code), delay);
    StartSequence(this, RetryLoad(delay, true));
}

void AdsManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdErrorInfo&, const AdInfo&)
{
    // The load itself had succeeded, so the replacement is requested without delay and the retry
    // count is untouched.
    Sdk()->LoadInterstitial(INTERSTITIAL_AD_ID);
}

void AdsManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) { Sdk()->LoadInterstitial(INTERSTITIAL_AD_ID); }

void AdsManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&)
{
    Log::Info(LogId::RewardedLoaded);
    rewardedRetryAttempt = 0;
}

void AdsManager::OnRewardedAdFailedEvent(const std::string&, const AdErrorInfo& error)
{
    ++rewardedRetryAttempt;
    const double delay = RetryDelay(rewardedRetryAttempt);
    Log::Info(LogId::RewardedLoadFailed, ErrorCodeText(error.code), delay);
    StartSequence(this, RetryLoad(delay, false));
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdErrorInfo&, const AdInfo&)
{
    Sdk()->LoadRewardedAd(REWARDED_AD_ID);
}

void AdsManager::OnRewardedAdDismissedEvent(const std::string&, const AdInfo&) { Sdk()->LoadRewardedAd(REWARDED_AD_ID); }

// The reward is paid from this event and not from the dismissal, so closing a video early pays
// nothing. The stored action is emptied as it is taken, so a repeated event pays once.
void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&)
{
    // Taken out before it runs, so a reward action that asks for another video keeps that one's.
    std::function<void()> reward = std::exchange(onRewardComplete.value(), nullptr);
    if (reward)
        reward();
}

void AdsManager::ShowInterstitial()
{
    const int level = PlayerLevel::Current();
    if (level < MIN_LEVEL_SHOW_INTERSTITIAL)
        return;
    // The player's level selects which of the two minimum gaps between interstitials applies.
    const int interval = level < LEVEL_INC_SHOW_INTERSTITIAL ? MIN_TIME_SHOW_INTERSTITIAL : MIN_TIME_SHOW_INTERSTITIAL2;
    const float now = static_cast<float>(GameTime().realtimeSinceStartup());
    // The gap must be exceeded: a call at exactly the interval is still refused.
    if (!(now - lastTimeShowInterstitial > static_cast<float>(interval)))
        return;
    Log::Info(LogId::ShowInterstitial);
    // The time is taken before readiness is checked, so an attempt without a ready ad also starts
    // a new interval.
    lastTimeShowInterstitial = now;
    AdMediationSdk* sdk = Sdk();
    if (sdk && sdk->IsInterstitialReady(INTERSTITIAL_AD_ID))
        sdk->ShowInterstitial(INTERSTITIAL_AD_ID);
}

bool AdsManager::ShowRewardedAd(std::function<void()> onComplete)
{
    // Drops the action of an earlier request first, so it cannot be paid by a later video, even
    // when this call returns false.
    onRewardComplete = nullptr;
    AdMediationSdk* sdk = Sdk();
    if (!sdk || !sdk->IsRewardedAdReady(REWARDED_AD_ID))
        return false;
    // Stored before the ad is shown, so the action is in place when the reward event arrives.
    onRewardComplete = std::move(onComplete);
    sdk->ShowRewardedAd(REWARDED_AD_ID);
    return true;
}

void AdsManager::DestroyBanner()
{
    // Static, so it looks up the instance for the banner id. The banner is only hidden, and the
    // callback runs even when there is no manager or service.
    AdsManager* manager = I();
    if (AdMediationSdk* sdk = Sdk(); sdk && manager)
        sdk->HideBanner(manager->BANNER_AD_ID);
    if (onBannerAdDestroy)
        onBannerAdDestroy();
}

} // namespace crease
