/*
 * Turns ad break callbacks into the events of the two ad interfaces. The session configures the
 * API once, holds loads back until it is ready or their wait runs out, and builds breaks that
 * pause the game. The mediation network and the app-open source each keep the session alive, while
 * the session keeps only weak references to them. An API callback is posted to the queue of the
 * service concerned, so its handlers run from that service's pump; pausing and resuming alone
 * happen directly inside the API's callback.
 */
#include "services/PlacementAds.h"

#include "core/Log.h"
#include "services/AdHandlers.h"

#include <map>

namespace crease {

namespace {

// "dismissed" counts as shown because the ad did appear, so it leads to the hidden event. Whether
// a reward is paid is decided separately, by adViewed.
bool Shown(const std::string& status) { return status == "viewed" || status == "dismissed"; }

constexpr const char* NETWORK_NAME = "Ad Placement API";

} // namespace

AdErrorInfo PlacementAds::ErrorFor(const std::string& status)
{
    static const std::map<std::string, AdErrorCode> codes = {
        {"notReady", AdErrorCode::AdNotReady},         {"timeout", AdErrorCode::NetworkTimeout},
        {"error", AdErrorCode::NetworkError},          {"noAdPreloaded", AdErrorCode::NoFill},
        {"frequencyCapped", AdErrorCode::FrequencyCapped}, {"ignored", AdErrorCode::Ignored},
        {"invalid", AdErrorCode::Invalid},
    };
    // A status outside the table gives Unspecified, and the raw text stays in the message: "other"
    // becomes "ad break: other".
    const auto it = codes.find(status);
    return {static_cast<int>(it == codes.end() ? AdErrorCode::Unspecified : it->second), "ad break: " + status};
}

// ---- interstitials and rewarded videos -----------------------------------------------------

class PlacementAds::Network : public AdMediationSdk, public LocalService, public std::enable_shared_from_this<Network> {
public:
    explicit Network(std::shared_ptr<PlacementAds> owner) : owner(std::move(owner)) {}

    void AddSdkInitializedHandler(InitializedHandler h) override { initialized.push_back(std::move(h)); }
    void SetSdkKey(std::string_view) override {}
    void SetUserId(std::string_view) override {}
    void InitializeSdk() override
    {
        // Initialisation is reported without waiting for the API to be ready; each load does that
        // waiting itself through WhenReady.
        owner->Configure();
        After(0.0, [this] { RunHandlers(initialized, AdSdkConfiguration{true}); });
    }

    void CreateBanner(std::string_view, BannerPosition) override {}
    void SetBannerBackgroundColor(std::string_view, AdColor) override {}
    void AddBannerLoadedHandler(AdHandler) override {}
    void ShowBanner(std::string_view) override {}
    void HideBanner(std::string_view) override {}
    float GetAdaptiveBannerHeight(float) const override { return 0.0f; }

    void AddInterstitialLoadedHandler(AdHandler h) override { interstitial.loaded.push_back(std::move(h)); }
    void AddInterstitialLoadFailedHandler(LoadFailedHandler h) override { interstitial.loadFailed.push_back(std::move(h)); }
    void AddInterstitialHiddenHandler(AdHandler h) override { interstitial.hidden.push_back(std::move(h)); }
    void AddInterstitialDisplayFailedHandler(DisplayFailedHandler h) override { interstitial.displayFailed.push_back(std::move(h)); }

    // The API preloads "next" breaks itself: an interstitial is ready as soon as the API is.
    void LoadInterstitial(std::string_view adUnitId) override
    {
        // An owned copy, since the callbacks run after the caller's view may have ended.
        const std::string id(adUnitId);
        owner->WhenReady(
            weak_from_this(), [this, id] {
                // Set before the handlers run, so one that shows the interstitial straight away
                // finds it ready.
                interstitialReady = true;
                RunHandlers(interstitial.loaded, id, Info(id));
            },
            [this, id] { RunHandlers(interstitial.loadFailed, id, TimedOut()); });
    }
    bool IsInterstitialReady(std::string_view) const override { return interstitialReady; }
    void ShowInterstitial(std::string_view adUnitId) override
    {
        const std::string id(adUnitId);
        // One load allows one show: ready stays false until another load sets it, whatever the
        // outcome of this break.
        interstitialReady = false;
        AdBreakRequest request = owner->Break("next", "next-level");
        request.adBreakDone = Later([this, id](const std::string& status) {
            if (Shown(status))
                RunHandlers(interstitial.hidden, id, Info(id));
            else
                RunHandlers(interstitial.displayFailed, id, ErrorFor(status), Info(id));
        });
        owner->api->AdBreak(std::move(request));
    }

    void AddRewardedLoadedHandler(AdHandler h) override { rewarded.loaded.push_back(std::move(h)); }
    void AddRewardedLoadFailedHandler(LoadFailedHandler h) override { rewarded.loadFailed.push_back(std::move(h)); }
    void AddRewardedDisplayFailedHandler(DisplayFailedHandler h) override { rewarded.displayFailed.push_back(std::move(h)); }
    void AddRewardedHiddenHandler(AdHandler h) override { rewarded.hidden.push_back(std::move(h)); }
    void AddRewardedReceivedRewardHandler(RewardHandler h) override { rewardHandlers.push_back(std::move(h)); }

    // A "reward" break asks the API for a video; it is ready when the API offers one.
    void LoadRewardedAd(std::string_view adUnitId) override
    {
        // The flag covers the whole life of a break: waiting for the API, the offer, and the
        // showing. A load in that time is dropped without an event, and the flag is cleared when
        // the break is done or the wait times out.
        if (rewardedBreakOpen)
            return; // one at a time, as with the phone SDKs
        rewardedBreakOpen = true;
        const std::string id(adUnitId);
        owner->WhenReady(
            weak_from_this(), [this, id] { RequestReward(id); },
            [this, id] {
                rewardedBreakOpen = false;
                RunHandlers(rewarded.loadFailed, id, TimedOut());
            });
    }
    // Holding the API's show function is what being ready means here; there is no separate flag to
    // keep in step.
    bool IsRewardedAdReady(std::string_view) const override { return static_cast<bool>(showAd); }
    void ShowRewardedAd(std::string_view adUnitId) override
    {
        const std::string id(adUnitId);
        if (!showAd) {
            After(0.0, [this, id] {
                RunHandlers(rewarded.displayFailed, id, AdErrorInfo{static_cast<int>(AdErrorCode::AdNotReady), "ad break: not offered"},
                    Info(id));
            });
            return;
        }
        // Tells the adBreakDone handler that the break ended after a show was asked for, so its
        // failure is a display failure and not a load failure.
        rewardedShowing = true;
        std::function<void()> show = std::move(showAd);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        // Emptying it before the call also means the same offer cannot be shown twice.
        showAd = nullptr;
        show();
    }

private:
    struct Events {
        std::vector<AdHandler> loaded;
        std::vector<LoadFailedHandler> loadFailed;
        std::vector<AdHandler> hidden;
        std::vector<DisplayFailedHandler> displayFailed;
    };

    static AdInfo Info(const std::string& id) { return {id, NETWORK_NAME}; }
    static AdErrorInfo TimedOut()
    {
        return {static_cast<int>(AdErrorCode::NetworkTimeout), "the ad placement API did not become ready"};
    }

    // A callback of the API that reaches this network from its pump, and not at all once the
    // network is gone.
    template <typename... Args>
    std::function<void(Args...)> Later(std::function<void(Args...)> f)
    {
        // The weak reference keeps the API's callback from prolonging the network's life. The
        // arguments are copied into the posted action because the API's own may be gone by the
        // pump. f may capture a raw this, since it runs only from this network's own queue.
        return [self = weak_from_this(), f = std::move(f)](Args... args) {
            if (auto network = self.lock())
                network->Deliver([f, args...] { f(args...); });
        };
    }
    // A lambda cannot deduce the template's argument types but does convert to this overload, so
    // the status callbacks are passed as plain lambdas while adViewed is wrapped in std::function
    // first.
    std::function<void(const std::string&)> Later(std::function<void(const std::string&)> f)
    {
        return [self = weak_from_this(), f = std::move(f)](const std::string& status) {
            if (auto network = self.lock())
                network->Deliver([f, status] { f(status); });
        };
    }

    void RequestReward(const std::string& id)
    {
        AdBreakRequest request = owner->Break("reward", "rewarded");
        request.beforeReward = [self = weak_from_this(), id](std::function<void()> showAdFn) {
            // The posted action takes a raw pointer on purpose: a shared one would sit in the
            // network's own queue and keep the network alive until the next pump.
            if (auto network = self.lock())
                network->Deliver([network = network.get(), id, showAdFn] {
                    // Stored before the loaded handlers run, so a handler may show the video at
                    // once.
                    network->showAd = showAdFn;
                    RunHandlers(network->rewarded.loaded, id, Info(id));
                });
        };
        // Closed before the end: the break's status says so, and nothing is paid.
        request.adDismissed = [] {};
        request.adViewed = Later(std::function<void()>([this, id] { RunHandlers(rewardHandlers, id, AdReward{"reward", 1}, Info(id)); }));
        // One status gives one of three events. After a show, "viewed" raises hidden and "error"
        // raises display failed; with no show, "noAdPreloaded" raises load failed with the NoFill
        // code.
        request.adBreakDone = Later([this, id](const std::string& status) {
            // All the break's state is reset before any handler runs, so a handler can start the
            // next load from inside its event. The old showing flag is copied first because the
            // choice below needs it.
            rewardedBreakOpen = false;
            const bool wasShowing = rewardedShowing;
            rewardedShowing = false;
            showAd = nullptr;
            if (wasShowing && Shown(status))
                RunHandlers(rewarded.hidden, id, Info(id));
            else if (wasShowing)
                RunHandlers(rewarded.displayFailed, id, ErrorFor(status), Info(id));
            else
                RunHandlers(rewarded.loadFailed, id, ErrorFor(status));
        });
        owner->api->AdBreak(std::move(request));
    }

    std::shared_ptr<PlacementAds> owner;
    std::vector<InitializedHandler> initialized;
    Events interstitial;
    Events rewarded;
    std::vector<RewardHandler> rewardHandlers;
    bool interstitialReady = false;
    bool rewardedBreakOpen = false;
    bool rewardedShowing = false;
    std::function<void()> showAd;
};

// ---- app-open ads ----------------------------------------------------------------------------

class PlacementAds::AppOpenBreak : public AppOpenAd, public std::enable_shared_from_this<AppOpenBreak> {
public:
    // The pump is the source that loaded this ad. It is held weakly, so an ad still in the game's
    // hands does not keep the source alive.
    AppOpenBreak(std::shared_ptr<PlacementAds> owner, std::weak_ptr<LocalService> pump) : owner(std::move(owner)), pump(std::move(pump)) {}

    void Show() override
    {
        AdBreakRequest request = owner->Break("start", "app-open");
        // Checks twice: the source must exist when the API calls, and the ad must still exist when
        // the posted action runs. An ad released in between gets no further events.
        auto later = [self = weak_from_this(), pump = pump](std::function<void(AppOpenBreak&)> f) {
            if (auto service = pump.lock())
                service->Deliver([self, f] {
                    if (auto ad = self.lock())
                        f(*ad);
                });
        };
        // The pause set up by Break is kept and wrapped, not replaced. It runs at once inside the
        // API's callback, and only the ad's events wait for the pump.
        const auto pauseGame = request.beforeAd;
        request.beforeAd = [pauseGame, later] {
            if (pauseGame)
                pauseGame();
            later([](AppOpenBreak& ad) {
                ad.presented = true;
                ad.RaisePresented();
                ad.RaiseImpression();
            });
        };
        request.adBreakDone = [later](const std::string& status) {
            later([status](AppOpenBreak& ad) {
                // The outcome depends on whether beforeAd came, not on the status. Its event was
                // posted earlier to the same queue, so the flag is already set here when an ad did
                // start.
                if (ad.presented) {
                    ad.RaiseDismissed();
                } else {
                    const AdErrorInfo error = ErrorFor(status);
                    ad.RaiseFailedToPresent({error.code, error.message});
                }
            });
        };
        owner->api->AdBreak(std::move(request));
    }

private:
    std::shared_ptr<PlacementAds> owner;
    std::weak_ptr<LocalService> pump;
    bool presented = false;
};

class PlacementAds::AppOpenSource : public AppOpenAdSdk, public LocalService, public std::enable_shared_from_this<AppOpenSource> {
public:
    explicit AppOpenSource(std::shared_ptr<PlacementAds> owner) : owner(std::move(owner)) {}

    void Initialize(InitializedCallback onDone) override
    {
        owner->Configure();
        After(0.0, [onDone = std::move(onDone)] {
            if (onDone)
                onDone();
        });
    }
    AppOpenAdRequest BuildDefaultRequest() const override { return {"crease-web"}; }
    // The API preloads "start" breaks itself: an ad is there as soon as the API is ready.
    void Load(std::string_view, AdOrientation, const AppOpenAdRequest&, LoadCallback onDone) override
    {
        // The ad gets this source as its pump, so its later events come from the same queue as
        // this load's answer.
        owner->WhenReady(
            weak_from_this(), [this, onDone] {
                if (onDone)
                    onDone(std::make_shared<AppOpenBreak>(owner, weak_from_this()), nullptr);
            },
            [onDone] {
                const AppOpenAdError error{static_cast<int>(AdErrorCode::NetworkTimeout), "the ad placement API did not become ready"};
                if (onDone)
                    onDone(nullptr, &error);
            });
    }

private:
    std::shared_ptr<PlacementAds> owner;
};

// ---- the session -----------------------------------------------------------------------------

PlacementAds::PlacementAds(std::shared_ptr<AdPlacementApi> api, Pause pause) : api(std::move(api)), pause(std::move(pause)) {}

// Returns the same network for as long as someone holds it and makes a new one after that.
// shared_from_this requires the session itself to be owned by a shared_ptr.
std::shared_ptr<AdMediationSdk> PlacementAds::Mediation()
{
    auto made = network.lock();
    if (!made) {
        made = std::make_shared<Network>(shared_from_this());
        network = made;
    }
    return made;
}

std::shared_ptr<AppOpenAdSdk> PlacementAds::AppOpen()
{
    auto made = appOpen.lock();
    if (!made) {
        made = std::make_shared<AppOpenSource>(shared_from_this());
        appOpen = made;
    }
    return made;
}

void PlacementAds::Configure()
{
    if (configured)
        return;
    // Set before the API is called, so the services can all call this freely and adConfig is still
    // sent once.
    configured = true;
    const std::weak_ptr<PlacementAds> self = weak_from_this();
    api->AdConfig(true, true, [self] {
        auto session = self.lock();
        // Only the first readiness callback counts, and one that comes after the session is gone
        // does nothing.
        if (!session || session->ready)
            return;
        session->ready = true;
        // The list is moved out before the loop, so waiters run from a vector that nothing else
        // can change.
        auto waiters = std::move(session->waiting);
        session->waiting.clear();
        for (auto& w : waiters)
            w();
    });
}

void PlacementAds::WhenReady(std::weak_ptr<LocalService> service, std::function<void()> action, std::function<void()> timedOut)
{
    Configure();
    auto target = service.lock();
    // With the service gone there is no queue to answer through, so neither callback runs.
    if (!target)
        return;
    // Tested after Configure, because the API may report readiness during that very call; the
    // request would otherwise join a list that has already been run.
    if (ready) {
        target->Deliver(std::move(action));
        return;
    }
    // Whichever comes first, readiness or the timeout, settles the request.
    auto settled = std::make_shared<bool>(false);
    // Both paths share one flag. If the API is ready after 4 seconds, the action is posted and the
    // timeout at 10 finds the request settled; if it is ready after 12, timedOut has already run
    // and this waiter does nothing.
    waiting.push_back([service, settled, action] {
        if (auto waiter = service.lock(); waiter && !*settled) {
            *settled = true;
            waiter->Deliver(action);
        }
    });
    // The limit is counted on the service's own clock, so time passes for it only as that service
    // is pumped.
    target->Deliver(
        [settled, timedOut = std::move(timedOut)] {
            if (!*settled) {
                *settled = true;
                timedOut();
            }
        },
        READY_TIMEOUT_SECONDS);
}

AdBreakRequest PlacementAds::Break(const std::string& type, const std::string& name)
{
    AdBreakRequest request;
    request.type = type;
    request.name = name;
    // The API may keep these callbacks for long, so they hold the session weakly. An empty pause
    // function is allowed and simply skipped.
    const std::weak_ptr<PlacementAds> self = weak_from_this();
    request.beforeAd = [self] {
        if (auto session = self.lock(); session && session->pause)
            session->pause(true);
    };
    request.afterAd = [self] {
        if (auto session = self.lock(); session && session->pause)
            session->pause(false);
    };
    return request;
}

} // namespace crease
