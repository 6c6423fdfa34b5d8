#pragma once

#include "engine/TimedSequence.h"
#include "infra/Singleton.h"
#include "services/AdMediationSdk.h"

#include <functional>
#include <string>

namespace crease {

// Decides when the game shows ads and drives the ad service: one interstitial and one rewarded
// video kept loaded (reloaded after each display, failed loads retried with a capped back-off),
// the banner from the third level on, and interstitials gated by level and real time.
class AdsManager : public Singleton<AdsManager> {
public:
    static constexpr int MIN_LEVEL_SHOW_BANNER = 2;
    static constexpr int MIN_LEVEL_SHOW_INTERSTITIAL = 4;
    static constexpr int LEVEL_INC_SHOW_INTERSTITIAL = 10;
    static constexpr int MIN_TIME_SHOW_INTERSTITIAL = 30;
    static constexpr int MIN_TIME_SHOW_INTERSTITIAL2 = 20;
    // Retries wait 2^min(attempts, MAX_RETRY_EXPONENT) seconds.
    static constexpr int MAX_RETRY_EXPONENT = 6;

    // Settings, never literals: taken from Settings::Current() when the component is created.
    std::string SDK_KEY;
    std::string BANNER_AD_ID;
    std::string INTERSTITIAL_AD_ID;
    std::string REWARDED_AD_ID;

    // Each engine has its own (WorldSlots.h).
    // Real seconds since start-up of the last interstitial attempt; 15 at every launch.
    static inline WorldStatic<float> lastTimeShowInterstitial = 15.0f;
    static inline WorldStatic<std::function<void()>> onRewardComplete;
    static inline WorldStatic<std::function<void()>> onBannerAdDestroy;
    // For callers; this class never runs it.
    static inline WorldStatic<std::function<void()>> onBannerAdLoaded;

    float bannerHeight = 0.0f;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;

    void ShowInterstitial();
    // True when a video was shown; `onComplete` runs once, when the reward is earned.
    bool ShowRewardedAd(std::function<void()> onComplete);
    static void DestroyBanner();

    void OnAdSdkInitialized(const AdSdkConfiguration& configuration);
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward, const AdInfo& info);
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& info);

    void InitializeRewardedAds();
    TimedSequence InitializeBanner();
    TimedSequence InitializeInterstitial();

    // The wait before the next load after `attempts` failures in a row, in seconds.
    static double RetryDelay(int attempts);

protected:
    void OnSingletonAwake() override;
    void Start() override;

private:
    TimedSequence RetryLoad(double delaySeconds, bool interstitial);
    // Handlers hold the manager by handle: the service outlives it.
    template <typename F>
    auto Bound(F f);
    static AdMediationSdk* Sdk();
};

} // namespace crease
