#pragma once

#include "services/AdMediationSdk.h"
#include "services/AdPlacementApi.h"
#include "services/AppOpenAdSdk.h"
#include "services/LocalService.h"

#include <memory>
#include <vector>

namespace crease {

// The ad interfaces served by the HTML5 games' Ad Placement API (the "web" provider), so the ad
// policy sees a network like any other: an interstitial is a "next" break, an app-open ad a
// "start" break, a rewarded video a "reward" break that is ready once the API offers it
// (beforeReward) and pays only when it was watched (adViewed). A break's end (adBreakDone) is the
// ad's hidden event when it was shown and its load or display failure otherwise. The game is
// paused and muted from beforeAd to afterAd. The API has no banner, so none ever loads.
//
// The API's callbacks come between frames; every event reaches the game from the engine's frame.
class PlacementAds : public std::enable_shared_from_this<PlacementAds> {
public:
    using Pause = std::function<void(bool paused)>;
    // How long a load waits for the API to be ready (adConfig's onReady) before it fails.
    static constexpr double READY_TIMEOUT_SECONDS = 10.0;

    PlacementAds(std::shared_ptr<AdPlacementApi> api, Pause pause);

    std::shared_ptr<AdMediationSdk> Mediation();
    std::shared_ptr<AppOpenAdSdk> AppOpen();

    // The status's error code for the SDK interfaces' failure events.
    static AdErrorInfo ErrorFor(const std::string& breakStatus);

private:
    class Network;
    class AppOpenSource;
    class AppOpenBreak;
    friend class Network;
    friend class AppOpenSource;
    friend class AppOpenBreak;

    // adConfig on first use.
    void Configure();
    // Runs `action` once the API is ready, or `timedOut` when it is not ready in time; both
    // through `service`'s pump.
    void WhenReady(std::weak_ptr<LocalService> service, std::function<void()> action, std::function<void()> timedOut);
    // A break whose beforeAd pauses the game and whose afterAd lets it go on.
    AdBreakRequest Break(const std::string& type, const std::string& name);

    std::shared_ptr<AdPlacementApi> api;
    Pause pause;
    bool configured = false;
    bool ready = false;
    std::vector<std::function<void()>> waiting;
    // The services hold this object; it only knows them.
    std::weak_ptr<Network> network;
    std::weak_ptr<AppOpenSource> appOpen;
};

} // namespace crease
