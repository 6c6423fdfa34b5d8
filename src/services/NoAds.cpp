/*
 * Answers ad requests without any ad by posting each reply through After, so handlers run from the
 * pump and not inside the call that caused them. The rewarded path is the one with state: a load
 * sets the loading flag, its posted reply turns that into ready, and a show uses ready up before
 * posting the reward.
 */
#include "services/NoAds.h"

#include "services/AdHandlers.h"

namespace crease {

namespace {

AdInfo Info(const std::string& adUnitId) { return {adUnitId, NoAdNetwork::NETWORK_NAME}; }
} // namespace

void NoAdNetwork::AddSdkInitializedHandler(InitializedHandler handler) { initializedHandlers.push_back(std::move(handler)); }

void NoAdNetwork::InitializeSdk()
{
    // The flag is not cleared again, so repeated calls do not run the handlers twice. Handlers
    // added before the posted action runs are still called.
    if (initializing)
        return;
    initializing = true;
    After(0.0, [this] { RunHandlers(initializedHandlers, AdSdkConfiguration{true}); });
}

void NoAdNetwork::AddInterstitialLoadFailedHandler(LoadFailedHandler h) { interstitialLoadFailed.push_back(std::move(h)); }
void NoAdNetwork::AddInterstitialDisplayFailedHandler(DisplayFailedHandler h) { interstitialDisplayFailed.push_back(std::move(h)); }

void NoAdNetwork::LoadInterstitial(std::string_view adUnitId)
{
    // The id is copied because the view may no longer be valid when the action runs.
    After(0.0, [this, id = std::string(adUnitId)] {
        RunHandlers(interstitialLoadFailed, id, AdErrorInfo{static_cast<int>(AdErrorCode::NoFill), "no ads in this build"});
    });
}

void NoAdNetwork::ShowInterstitial(std::string_view adUnitId)
{
    After(0.0, [this, id = std::string(adUnitId)] {
        RunHandlers(interstitialDisplayFailed, id, AdErrorInfo{static_cast<int>(AdErrorCode::AdNotReady), "no ads in this build"}, Info(id));
    });
}

void NoAdNetwork::AddRewardedLoadedHandler(AdHandler h) { rewardedLoaded.push_back(std::move(h)); }
void NoAdNetwork::AddRewardedHiddenHandler(AdHandler h) { rewardedHidden.push_back(std::move(h)); }
void NoAdNetwork::AddRewardedReceivedRewardHandler(RewardHandler h) { rewardHandlers.push_back(std::move(h)); }

void NoAdNetwork::LoadRewardedAd(std::string_view adUnitId)
{
    // A load during another load, or with a video still unused, is dropped and raises no second
    // loaded event.
    if (rewardedReady || rewardedLoading)
        return;
    rewardedLoading = true;
    After(0.0, [this, id = std::string(adUnitId)] {
        // Both flags change before the handlers run, so a handler that shows the video at once
        // finds it ready.
        rewardedLoading = false;
        rewardedReady = true;
        RunHandlers(rewardedLoaded, id, Info(id));
    });
}

void NoAdNetwork::ShowRewardedAd(std::string_view adUnitId)
{
    if (!rewardedReady)
        return;
    // Cleared before the reward is posted, so a second show without a new load pays nothing.
    rewardedReady = false;
    // Paid on the next frame, then "closed", as a video watched to the end would be.
    After(0.0, [this, id = std::string(adUnitId)] {
        RunHandlers(rewardHandlers, id, AdReward{"reward", 1}, Info(id));
        RunHandlers(rewardedHidden, id, Info(id));
    });
}

void NoAppOpenAdSource::Initialize(InitializedCallback onDone)
{
    After(0.0, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
}

void NoAppOpenAdSource::Load(std::string_view, AdOrientation, const AppOpenAdRequest&, LoadCallback onDone)
{
    After(0.0, [onDone = std::move(onDone)] {
        // The error lives on this lambda's stack, so its pointer is valid only during the
        // callback.
        const AppOpenAdError error{static_cast<int>(AdErrorCode::NoFill), NO_FILL};
        if (onDone)
            onDone(nullptr, &error);
    });
}

} // namespace crease
