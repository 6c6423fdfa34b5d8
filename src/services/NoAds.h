#pragma once

#include "services/AdMediationSdk.h"
#include "services/AppOpenAdSdk.h"
#include "services/LocalService.h"

#include <vector>

namespace crease {

// The networks of a build that shows no ads (the "none" provider). Nothing fills: every
// interstitial and app-open load fails with "no fill" and the banner never loads, so the ad
// policy runs and logs as it would with a real network that has nothing to show. A rewarded
// video is always ready and pays at once when "shown", since there is no video to watch.
class NoAdNetwork : public AdMediationSdk, public LocalService {
public:
    void AddSdkInitializedHandler(InitializedHandler handler) override;
    void SetSdkKey(std::string_view) override {}
    void SetUserId(std::string_view) override {}
    void InitializeSdk() override;

    void CreateBanner(std::string_view, BannerPosition) override {}
    void SetBannerBackgroundColor(std::string_view, AdColor) override {}
    void AddBannerLoadedHandler(AdHandler) override {}
    void ShowBanner(std::string_view) override {}
    void HideBanner(std::string_view) override {}
    float GetAdaptiveBannerHeight(float) const override { return 0.0f; }

    void AddInterstitialLoadedHandler(AdHandler) override {}
    void AddInterstitialLoadFailedHandler(LoadFailedHandler handler) override;
    void AddInterstitialHiddenHandler(AdHandler) override {}
    void AddInterstitialDisplayFailedHandler(DisplayFailedHandler handler) override;
    void LoadInterstitial(std::string_view adUnitId) override;
    bool IsInterstitialReady(std::string_view) const override { return false; }
    void ShowInterstitial(std::string_view adUnitId) override;

    void AddRewardedLoadedHandler(AdHandler handler) override;
    void AddRewardedLoadFailedHandler(LoadFailedHandler) override {}
    void AddRewardedDisplayFailedHandler(DisplayFailedHandler) override {}
    void AddRewardedHiddenHandler(AdHandler handler) override;
    void AddRewardedReceivedRewardHandler(RewardHandler handler) override;
    void LoadRewardedAd(std::string_view adUnitId) override;
    bool IsRewardedAdReady(std::string_view) const override { return rewardedReady; }
    void ShowRewardedAd(std::string_view adUnitId) override;

    bool GrantsRewardsWithoutVideo() const override { return true; }

    static constexpr const char* NETWORK_NAME = "None";

private:
    std::vector<InitializedHandler> initializedHandlers;
    std::vector<LoadFailedHandler> interstitialLoadFailed;
    std::vector<DisplayFailedHandler> interstitialDisplayFailed;
    std::vector<AdHandler> rewardedLoaded;
    std::vector<AdHandler> rewardedHidden;
    std::vector<RewardHandler> rewardHandlers;
    bool initializing = false;
    bool rewardedLoading = false;
    bool rewardedReady = false;
};

// App-open ads of a build that shows none: initialisation succeeds and every load finds no fill,
// so the manager's chain of three tiers ends and the game goes on without them.
class NoAppOpenAdSource : public AppOpenAdSdk, public LocalService {
public:
    // The reason of every failed load, which the manager writes to the log as an error.
    static constexpr const char* NO_FILL = "no ads in this build";

    void Initialize(InitializedCallback onDone) override;
    AppOpenAdRequest BuildDefaultRequest() const override { return {"crease-none"}; }
    void Load(std::string_view adUnitId, AdOrientation orientation, const AppOpenAdRequest& request,
              LoadCallback onDone) override;
};

} // namespace crease
