/*
 * Plays the part of an app-open ad service: ads load after a delay, are shown one at a time and
 * stay up until closed. A successful Load hands the caller an Ad, whose Show comes back to
 * Present; that makes it the current ad, Advance runs its countdown and Close ends it. Outcomes
 * reach the caller through After rather than directly from the call that caused them. Initialize
 * must have finished before Load is called, or the load fails.
 */
#include "services/LocalAppOpenAdSource.h"

#include "core/Format.h"
#include "core/Log.h"
#include "services/Settings.h"

#include <algorithm>

namespace crease {

namespace {
std::shared_ptr<AppOpenAdSdk>& Installed()
{
    static std::shared_ptr<AppOpenAdSdk> sdk;
    return sdk;
}
} // namespace

AppOpenAdSdk* AppOpenAdSdk::Current() { return Installed().get(); }

void AppOpenAdSdk::SetCurrent(std::shared_ptr<AppOpenAdSdk> sdk)
{
    if (auto local = std::dynamic_pointer_cast<LocalService>(sdk))
        LocalService::Register(local);
    Installed() = std::move(sdk);
}

// A loaded ad, good for one showing. It refers to its source by plain reference, so sourceAlive,
// which expires together with the source, must be checked before each use. Show passes on
// shared_from_this, so the ad has to be owned by a shared_ptr, as Load creates it.
class LocalAppOpenAdSource::Ad : public AppOpenAd, public std::enable_shared_from_this<Ad> {
public:
    Ad(LocalAppOpenAdSource& source, std::string adUnitId)
        : source(source), sourceAlive(source.alive), adUnitId(std::move(adUnitId))
    {
    }

    // The manager may keep an ad longer than the source lives.
    void Show() override
    {
        if (sourceAlive.expired())
            Log::Warning(Format("LocalAppOpenAds: {0} cannot be shown, its source is gone", adUnitId));
        else
            source.Present(shared_from_this());
    }

    LocalAppOpenAdSource& source;
    std::weak_ptr<const char> sourceAlive;
    const std::string adUnitId;
    // Set once Present accepts the ad; being refused because another ad is up does not use it up.
    bool used = false;

    friend class LocalAppOpenAdSource;
};

LocalAppOpenAdConfig LocalAppOpenAdConfig::FromSettings(const Settings& settings)
{
    LocalAppOpenAdConfig config;
    // A fill rate is the share that succeeds, so 0.8 becomes a fail rate of 0.2; a setting of 1.5
    // is clamped to 1 and never fails.
    config.failRate = 1.0 - std::clamp(static_cast<double>(settings.appOpenFillRate), 0.0, 1.0);
    config.loadDelaySeconds = settings.appOpenLoadDelay;
    return config;
}

// The seed is read through this->config because the parameter of that name has been moved from. It
// relies on config being declared before random.
LocalAppOpenAdSource::LocalAppOpenAdSource(LocalAppOpenAdConfig config) : config(std::move(config)), random(this->config.seed)
{
}

void LocalAppOpenAdSource::Initialize(InitializedCallback onDone)
{
    After(config.initDelaySeconds, [this, onDone = std::move(onDone)] {
        initialized = true;
        Log::Info("LocalAppOpenAds: initialised");
        if (onDone)
            onDone();
    });
}

void LocalAppOpenAdSource::Load(std::string_view adUnitId, AdOrientation, const AppOpenAdRequest&, LoadCallback onDone)
{
    // Copied because the caller's text may be gone by the time the delay ends.
    const std::string id(adUnitId);
    if (!initialized) {
        After(0.0, [onDone = std::move(onDone)] {
            const AppOpenAdError error{-1, "Local app-open ads: not initialised"};
            if (onDone)
                onDone(nullptr, &error);
        });
        return;
    }
    After(config.loadDelaySeconds, [this, id, onDone = std::move(onDone)] {
        // Drawn when the delay ends, so a SetFailRate call also affects loads already waiting.
        if (random.Chance(config.failRate)) {
            // A local, so the pointer that onDone receives is valid only during that call.
            const AppOpenAdError error{3, "Local app-open ads: no fill"};
            Log::Info(Format("LocalAppOpenAds: {0} failed to load", id));
            if (onDone)
                onDone(nullptr, &error);
            return;
        }
        Log::Info(Format("LocalAppOpenAds: {0} ready", id));
        if (onDone)
            onDone(std::make_shared<Ad>(*this, id), nullptr);
    });
}

void LocalAppOpenAdSource::Present(const std::shared_ptr<Ad>& ad)
{
    // A showing ad is tested first, so showing the current ad again gives code 19, not 18.
    if (showing || ad->used) {
        const AppOpenAdError error{showing ? 19 : 18, showing ? "Local app-open ads: another ad is showing"
                                                              : "Local app-open ads: this ad was already shown"};
        After(0.0, [ad, error] { ad->RaiseFailedToPresent(error); });
        return;
    }
    ad->used = true;
    showing = Showing{ad->adUnitId, config.adSeconds};
    showingAd = ad;
    Log::Info(Format("LocalAppOpenAds: showing {0}", ad->adUnitId));
    const AppOpenAdValue paid{config.currencyCode, config.paidValueMicros};
    // The lambda shares ownership, so the ad lives until its events are raised even if the caller
    // drops it.
    After(0.0, [ad, paid] {
        ad->RaisePresented();
        ad->RaiseImpression();
        ad->RaisePaid(paid);
    });
}

void LocalAppOpenAdSource::Advance(double elapsedSeconds)
{
    // The countdown stops at 0 without closing the ad; only Close clears showing.
    if (showing)
        showing->secondsLeft = std::max(0.0, showing->secondsLeft - elapsedSeconds);
}

bool LocalAppOpenAdSource::Close()
{
    if (!showing)
        return false;
    // Moving the ad out leaves the source free for another before the dismissal is raised, while
    // this pointer keeps the closed ad alive for it.
    auto ad = std::move(showingAd);
    showing.reset();
    Log::Info(Format("LocalAppOpenAds: {0} closed", ad->adUnitId));
    After(0.0, [ad] { ad->RaiseDismissed(); });
    return true;
}

} // namespace crease
