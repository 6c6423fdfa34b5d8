#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace crease {

struct AdInfo {
    std::string adUnitIdentifier;
    std::string networkName;
};

struct AdErrorInfo {
    int code = 0;
    std::string message;
};

// The network's named error codes; a code outside this list is reported by its number.
enum class AdErrorCode : int {
    Unspecified = 1,
    NoFill = 2,
    NetworkError = 3,
    NetworkTimeout = 4,
    NoNetwork = 5,
    AdAlreadyShowing = 6,
    AdNotReady = 7,
    NotInitialized = 8,
    FrequencyCapped = 9,
    Ignored = 10,
    Invalid = 11,
};
std::optional<std::string> AdErrorCodeName(int code);

struct AdSdkConfiguration {
    bool initialized = false;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

struct AdColor {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const AdColor&) const = default;
};

enum class BannerPosition { TopCenter, BottomCenter };

// The ad mediation service for banner, interstitial and rewarded ads, as the game uses it.
// Handlers are added, never replaced; every event is delivered on the main thread, from the
// engine's frame, never from inside the call that caused it.
class AdMediationSdk {
public:
    using InitializedHandler = std::function<void(const AdSdkConfiguration&)>;
    using AdHandler = std::function<void(const std::string& adUnitId, const AdInfo&)>;
    using LoadFailedHandler = std::function<void(const std::string& adUnitId, const AdErrorInfo&)>;
    using DisplayFailedHandler =
        std::function<void(const std::string& adUnitId, const AdErrorInfo&, const AdInfo&)>;
    using RewardHandler = std::function<void(const std::string& adUnitId, const AdReward&, const AdInfo&)>;

    virtual ~AdMediationSdk() = default;

    virtual void AddSdkInitializedHandler(InitializedHandler handler) = 0;
    virtual void SetSdkKey(std::string_view key) = 0;
    virtual void SetUserId(std::string_view userId) = 0;
    virtual void InitializeSdk() = 0;

    virtual void CreateBanner(std::string_view adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(std::string_view adUnitId, AdColor color) = 0;
    virtual void AddBannerLoadedHandler(AdHandler handler) = 0;
    virtual void ShowBanner(std::string_view adUnitId) = 0;
    virtual void HideBanner(std::string_view adUnitId) = 0;
    // Height of an adaptive banner as wide as `width`, in the same units.
    virtual float GetAdaptiveBannerHeight(float width) const = 0;

    virtual void AddInterstitialLoadedHandler(AdHandler handler) = 0;
    virtual void AddInterstitialLoadFailedHandler(LoadFailedHandler handler) = 0;
    virtual void AddInterstitialHiddenHandler(AdHandler handler) = 0;
    virtual void AddInterstitialDisplayFailedHandler(DisplayFailedHandler handler) = 0;
    virtual void LoadInterstitial(std::string_view adUnitId) = 0;
    virtual bool IsInterstitialReady(std::string_view adUnitId) const = 0;
    virtual void ShowInterstitial(std::string_view adUnitId) = 0;

    virtual void AddRewardedLoadedHandler(AdHandler handler) = 0;
    virtual void AddRewardedLoadFailedHandler(LoadFailedHandler handler) = 0;
    virtual void AddRewardedDisplayFailedHandler(DisplayFailedHandler handler) = 0;
    virtual void AddRewardedHiddenHandler(AdHandler handler) = 0;
    virtual void AddRewardedReceivedRewardHandler(RewardHandler handler) = 0;
    virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
    virtual bool IsRewardedAdReady(std::string_view adUnitId) const = 0;
    virtual void ShowRewardedAd(std::string_view adUnitId) = 0;

    // True when a shown rewarded "video" pays at once with nothing to watch (a build without
    // ads), so the game need not ask the player to watch anything.
    virtual bool GrantsRewardsWithoutVideo() const { return false; }

    // The service the game talks to; null until the platform (or a test) installs one.
    static AdMediationSdk* Current();
    static void SetCurrent(std::shared_ptr<AdMediationSdk> sdk);
};

} // namespace crease
