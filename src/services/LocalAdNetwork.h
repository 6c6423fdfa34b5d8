#pragma once

#include "services/AdMediationSdk.h"
#include "services/LocalRandom.h"
#include "services/LocalService.h"

#include <map>
#include <vector>

namespace crease {

struct Settings;

struct LocalAdNetworkConfig {
    double initDelaySeconds = 0.2;
    double interstitialLoadDelaySeconds = 1.0;
    double rewardedLoadDelaySeconds = 1.0;
    double bannerLoadDelaySeconds = 0.5;
    // Share of loads (full-screen and banner) that fail, 0 to 1, drawn from `seed`.
    double failRate = 0.0;
    uint64_t seed = 1;
    // How long a full-screen ad runs; a rewarded ad pays only when it has run this long.
    double adSeconds = 5.0;
    // A failed banner load is tried again after this long; 0 never.
    double bannerRetrySeconds = 30.0;

    // The knobs of the settings file; the rest keep their defaults.
    static LocalAdNetworkConfig FromSettings(const Settings& settings);
};

// An ad network that lives on this machine. Loads take `loadDelaySeconds`, fail at `failRate`
// with one of the named error codes, and the ads it shows are state for the UI layer to draw:
// a full-screen card with a countdown and a close operation, and a bottom banner.
class LocalAdNetwork : public AdMediationSdk, public LocalService {
public:
    enum class AdFormat { Interstitial, Rewarded };

    struct FullScreenAd {
        AdFormat format;
        std::string adUnitId;
        double secondsLeft;
        bool rewardGranted;
    };

    struct Banner {
        std::string adUnitId;
        BannerPosition position = BannerPosition::BottomCenter;
        AdColor backgroundColor;
        bool loaded = false;
        bool visible = false;
    };

    explicit LocalAdNetwork(LocalAdNetworkConfig config = {});

    void AddSdkInitializedHandler(InitializedHandler handler) override;
    void SetSdkKey(std::string_view key) override;
    void SetUserId(std::string_view userId) override;
    void InitializeSdk() override;

    void CreateBanner(std::string_view adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(std::string_view adUnitId, AdColor color) override;
    void AddBannerLoadedHandler(AdHandler handler) override;
    void ShowBanner(std::string_view adUnitId) override;
    void HideBanner(std::string_view adUnitId) override;
    float GetAdaptiveBannerHeight(float width) const override;

    void AddInterstitialLoadedHandler(AdHandler handler) override;
    void AddInterstitialLoadFailedHandler(LoadFailedHandler handler) override;
    void AddInterstitialHiddenHandler(AdHandler handler) override;
    void AddInterstitialDisplayFailedHandler(DisplayFailedHandler handler) override;
    void LoadInterstitial(std::string_view adUnitId) override;
    bool IsInterstitialReady(std::string_view adUnitId) const override;
    void ShowInterstitial(std::string_view adUnitId) override;

    void AddRewardedLoadedHandler(AdHandler handler) override;
    void AddRewardedLoadFailedHandler(LoadFailedHandler handler) override;
    void AddRewardedDisplayFailedHandler(DisplayFailedHandler handler) override;
    void AddRewardedHiddenHandler(AdHandler handler) override;
    void AddRewardedReceivedRewardHandler(RewardHandler handler) override;
    void LoadRewardedAd(std::string_view adUnitId) override;
    bool IsRewardedAdReady(std::string_view adUnitId) const override;
    void ShowRewardedAd(std::string_view adUnitId) override;

    // What the UI draws. Null when no full-screen ad is up.
    const FullScreenAd* Showing() const { return showing ? &*showing : nullptr; }
    const Banner* CurrentBanner() const { return banner ? &*banner : nullptr; }
    bool IsInitialized() const { return initialized; }
    // The player closes the full-screen ad; false when none is up. A rewarded ad closed before
    // its countdown ends pays nothing.
    bool Close();
    void SetFailRate(double rate) { config.failRate = rate; }

    static constexpr const char* NETWORK_NAME = "Local";
    static constexpr const char* REWARD_LABEL = "reward";

private:
    enum class UnitState { Idle, Loading, Ready, Showing };
    struct Events {
        std::vector<AdHandler> loaded;
        std::vector<LoadFailedHandler> loadFailed;
        std::vector<AdHandler> hidden;
        std::vector<DisplayFailedHandler> displayFailed;
    };

    void Advance(double elapsedSeconds) override;
    void Load(AdFormat format, std::string_view adUnitId);
    bool IsReady(AdFormat format, std::string_view adUnitId) const;
    void Show(AdFormat format, std::string_view adUnitId);
    void LoadBanner();
    Events& EventsOf(AdFormat format) { return format == AdFormat::Interstitial ? interstitialEvents : rewardedEvents; }
    AdErrorInfo DrawLoadError();
    AdInfo InfoFor(std::string_view adUnitId) const { return {std::string(adUnitId), NETWORK_NAME}; }

    LocalAdNetworkConfig config;
    LocalRandom random;
    bool initialized = false;
    bool initializing = false;
    std::string sdkKey;
    std::string userId;
    std::vector<InitializedHandler> initializedHandlers;
    std::vector<AdHandler> bannerLoadedHandlers;
    std::vector<RewardHandler> rewardHandlers;
    Events interstitialEvents;
    Events rewardedEvents;
    std::map<std::pair<AdFormat, std::string>, UnitState> units;
    std::optional<FullScreenAd> showing;
    std::optional<Banner> banner;
};

} // namespace crease
