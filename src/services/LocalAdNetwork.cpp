/*
 * Acts as an ad network inside the process, and holds the installed mediation service and the
 * names of its error codes. A full-screen unit goes from Idle through Loading and Ready to
 * Showing, and Close returns it to Idle; one such ad can be up at a time. Results reach the
 * registered handlers through callbacks scheduled with After. InitializeSdk has to complete before
 * a load can succeed, and Advance must be called with the elapsed time for a rewarded ad to earn
 * its reward. The banner is kept apart, with its own load and retry loop.
 */
#include "services/LocalAdNetwork.h"

#include "core/Format.h"
#include "core/Log.h"
#include "services/AdHandlers.h"
#include "services/Settings.h"

#include <algorithm>

namespace crease {

namespace {
std::shared_ptr<AdMediationSdk>& Installed()
{
    static std::shared_ptr<AdMediationSdk> sdk;
    return sdk;
}

const char* FormatName(LocalAdNetwork::AdFormat format)
{
    return format == LocalAdNetwork::AdFormat::Interstitial ? "interstitial" : "rewarded ad";
}

} // namespace

// The pointer does not own the service: it is null before installation, and replacing the service
// may destroy the old one.
AdMediationSdk* AdMediationSdk::Current() { return Installed().get(); }

void AdMediationSdk::SetCurrent(std::shared_ptr<AdMediationSdk> sdk)
{
    // Has to come before the move below, which empties `sdk`. For null or a service of another
    // type the cast is empty and registration is skipped.
    if (auto local = std::dynamic_pointer_cast<LocalService>(sdk))
        LocalService::Register(local);
    Installed() = std::move(sdk);
}

std::optional<std::string> AdErrorCodeName(int code)
{
    switch (static_cast<AdErrorCode>(code)) {
    case AdErrorCode::NoFill: return "NoFill";
    case AdErrorCode::Unspecified: return "Unspecified";
    case AdErrorCode::NetworkError: return "NetworkError";
    case AdErrorCode::NetworkTimeout: return "NetworkTimeout";
    case AdErrorCode::NoNetwork: return "NoNetwork";
    case AdErrorCode::AdAlreadyShowing: return "AdAlreadyShowing";
    case AdErrorCode::AdNotReady: return "AdNotReady";
    case AdErrorCode::NotInitialized: return "NotInitialized";
    case AdErrorCode::FrequencyCapped: return "FrequencyCapped";
    case AdErrorCode::Ignored: return "Ignored";
    case AdErrorCode::Invalid: return "Invalid";
    }
    // Code in this file dereferences the result only for codes it picked itself, all of which are
    // listed above.
    return std::nullopt;
}

LocalAdNetworkConfig LocalAdNetworkConfig::FromSettings(const Settings& settings)
{
    LocalAdNetworkConfig config;
    // Turns a fill rate into a failure rate: 0.75 gives 0.25, and the clamp makes 1.5 count as 1,
    // so no load fails.
    config.failRate = 1.0 - std::clamp(static_cast<double>(settings.adFillRate), 0.0, 1.0);
    config.interstitialLoadDelaySeconds = settings.interstitialLoadDelay;
    config.rewardedLoadDelaySeconds = settings.rewardedLoadDelay;
    config.bannerLoadDelaySeconds = settings.bannerLoadDelay;
    return config;
}

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkConfig config) : config(config), random(config.seed) {}

void LocalAdNetwork::AddSdkInitializedHandler(InitializedHandler handler)
{
    initializedHandlers.push_back(std::move(handler));
}

void LocalAdNetwork::SetSdkKey(std::string_view key)
{
    sdkKey = key;
    // The key is a secret: only its length goes to the log.
    Log::Info(Format("LocalAdNetwork: SDK key set ({0} characters)", key.size()));
}

void LocalAdNetwork::SetUserId(std::string_view id) { userId = id; }

void LocalAdNetwork::InitializeSdk()
{
    // A repeated call during or after start-up does nothing, so the initialized handlers are run
    // for one start only.
    if (initialized || initializing)
        return;
    initializing = true;
    After(config.initDelaySeconds, [this] {
        initializing = false;
        initialized = true;
        Log::Info(sdkKey.empty() ? "LocalAdNetwork: initialised without an SDK key" : "LocalAdNetwork: initialised");
        RunHandlers(initializedHandlers, AdSdkConfiguration{true});
    });
}

AdErrorInfo LocalAdNetwork::DrawLoadError()
{
    static constexpr AdErrorCode codes[] = {AdErrorCode::NoFill, AdErrorCode::NetworkTimeout, AdErrorCode::NetworkError};
    // Scales the draw to an index: 0.5 gives 1, NetworkTimeout. The remainder keeps even a draw of
    // 1.0 inside the table.
    const auto code = codes[static_cast<size_t>(random.Next() * 3.0) % 3];
    return {static_cast<int>(code), "Local network: " + *AdErrorCodeName(static_cast<int>(code))};
}

void LocalAdNetwork::Load(AdFormat format, std::string_view adUnitId)
{
    // The callbacks run after this call, when the caller's text may be gone, so they capture a
    // copy.
    const std::string id(adUnitId);
    // The failure is reported without touching the unit's state, so the same unit can be loaded
    // normally once start-up is done.
    if (!initialized) {
        After(0.0, [this, format, id] {
            RunHandlers(EventsOf(format).loadFailed, id,
                AdErrorInfo{static_cast<int>(AdErrorCode::NotInitialized), "Local network: not initialised"});
        });
        return;
    }
    // A unit that is already Ready or Showing is left alone too, and its caller gets no further
    // event.
    auto& state = units[{format, id}];
    if (state != UnitState::Idle)
        return; // one load per unit at a time, like the phone SDKs
    state = UnitState::Loading;
    Log::Info(Format("LocalAdNetwork: loading {0} {1}", FormatName(format), id));
    const double delay = format == AdFormat::Interstitial ? config.interstitialLoadDelaySeconds : config.rewardedLoadDelaySeconds;
    After(delay, [this, format, id] {
        auto& unit = units[{format, id}];
        if (unit != UnitState::Loading)
            return;
        if (random.Chance(config.failRate)) {
            // Set before the handlers run: one that asks for a new load straight away would
            // otherwise find the unit still Loading and be ignored.
            unit = UnitState::Idle;
            const AdErrorInfo error = DrawLoadError();
            Log::Info(Format("LocalAdNetwork: {0} {1} failed to load, code {2}", FormatName(format), id, error.code));
            RunHandlers(EventsOf(format).loadFailed, id, error);
        } else {
            // Also set first, so that a loaded handler can show the ad immediately.
            unit = UnitState::Ready;
            Log::Info(Format("LocalAdNetwork: {0} {1} ready", FormatName(format), id));
            RunHandlers(EventsOf(format).loaded, id, InfoFor(id));
        }
    });
}

bool LocalAdNetwork::IsReady(AdFormat format, std::string_view adUnitId) const
{
    // Uses find because a query must not add an entry for an unknown unit.
    auto it = units.find({format, std::string(adUnitId)});
    return it != units.end() && it->second == UnitState::Ready;
}

void LocalAdNetwork::Show(AdFormat format, std::string_view adUnitId)
{
    const std::string id(adUnitId);
    std::optional<AdErrorCode> refused;
    // Checked first: while an ad is up, even a ready unit is refused with AdAlreadyShowing. A
    // refusal leaves the unit's state as it was, so a ready ad stays ready.
    if (showing)
        refused = AdErrorCode::AdAlreadyShowing;
    else if (!IsReady(format, id))
        refused = AdErrorCode::AdNotReady;
    if (refused) {
        const AdErrorInfo error{static_cast<int>(*refused), "Local network: " + *AdErrorCodeName(static_cast<int>(*refused))};
        Log::Info(Format("LocalAdNetwork: {0} {1} cannot be shown, code {2}", FormatName(format), id, error.code));
        After(0.0, [this, format, id, error] { RunHandlers(EventsOf(format).displayFailed, id, error, InfoFor(id)); });
        return;
    }
    units[{format, id}] = UnitState::Showing;
    showing = FullScreenAd{format, id, config.adSeconds, false};
    Log::Info(Format("LocalAdNetwork: showing {0} {1} for {2} s", FormatName(format), id, config.adSeconds));
}

void LocalAdNetwork::Advance(double elapsedSeconds)
{
    // At zero the countdown stops but the ad stays up; only Close takes it down.
    if (!showing || showing->secondsLeft <= 0.0)
        return;
    // The lower bound gives exactly 0.0, which the comparison below relies on: 0.3 s left minus
    // 0.5 s elapsed becomes 0.0, not -0.2.
    showing->secondsLeft = std::max(0.0, showing->secondsLeft - elapsedSeconds);
    if (showing->secondsLeft == 0.0 && showing->format == AdFormat::Rewarded && !showing->rewardGranted) {
        showing->rewardGranted = true;
        const std::string id = showing->adUnitId;
        Log::Info(Format("LocalAdNetwork: rewarded ad {0} watched to the end", id));
        After(0.0, [this, id] { RunHandlers(rewardHandlers, id, AdReward{REWARD_LABEL, 1}, InfoFor(id)); });
    }
}

// Returns false when no ad is up. Closing a rewarded ad early raises the hidden event without a
// reward, because the reward comes from Advance.
bool LocalAdNetwork::Close()
{
    if (!showing)
        return false;
    // Copied because the reset destroys the ad's data, which is still needed for the state, the
    // log and the event.
    const FullScreenAd closed = *showing;
    showing.reset();
    // Idle before the hidden event goes out, so its handlers can load the next ad for this unit.
    units[{closed.format, closed.adUnitId}] = UnitState::Idle;
    Log::Info(Format("LocalAdNetwork: {0} {1} closed with {2} s left", FormatName(closed.format), closed.adUnitId,
                     closed.secondsLeft));
    const std::string id = closed.adUnitId;
    After(0.0, [this, format = closed.format, id] { RunHandlers(EventsOf(format).hidden, id, InfoFor(id)); });
    return true;
}

void LocalAdNetwork::CreateBanner(std::string_view adUnitId, BannerPosition position)
{
    // Asking again for the same unit keeps the current banner, even if the position differs.
    // Another unit replaces it, and the new one starts neither loaded nor visible.
    if (banner && banner->adUnitId == adUnitId)
        return;
    banner = Banner{std::string(adUnitId), position, {}, false, false};
    Log::Info(Format("LocalAdNetwork: banner {0} created", adUnitId));
    LoadBanner();
}

void LocalAdNetwork::LoadBanner()
{
    // Needs a banner to exist; CreateBanner and the retry below both see to that.
    const std::string id = banner->adUnitId;
    After(config.bannerLoadDelaySeconds, [this, id] {
        // The banner may have been replaced during the wait; a result for the old unit is dropped.
        if (!banner || banner->adUnitId != id)
            return;
        if (random.Chance(config.failRate)) {
            Log::Info(Format("LocalAdNetwork: banner {0} failed to load", id));
            // A retry wait of zero or less means a single attempt.
            if (config.bannerRetrySeconds > 0.0)
                After(config.bannerRetrySeconds, [this, id] {
                    if (banner && banner->adUnitId == id)
                        LoadBanner();
                });
            return;
        }
        banner->loaded = true;
        RunHandlers(bannerLoadedHandlers, id, InfoFor(id));
    });
}

void LocalAdNetwork::SetBannerBackgroundColor(std::string_view adUnitId, AdColor color)
{
    if (banner && banner->adUnitId == adUnitId)
        banner->backgroundColor = color;
}

void LocalAdNetwork::AddBannerLoadedHandler(AdHandler handler) { bannerLoadedHandlers.push_back(std::move(handler)); }

// Visibility is independent of loading, so it can be switched on while the load is still pending.
// A call naming a unit other than the current banner's is ignored.
void LocalAdNetwork::ShowBanner(std::string_view adUnitId)
{
    if (banner && banner->adUnitId == adUnitId)
        banner->visible = true;
}

void LocalAdNetwork::HideBanner(std::string_view adUnitId)
{
    if (banner && banner->adUnitId == adUnitId)
        banner->visible = false;
}

// A width of 727 gives 50 and 728 gives 90, whether or not a banner exists.
float LocalAdNetwork::GetAdaptiveBannerHeight(float width) const
{
    // The two standard strip sizes: phones get 50, anything as wide as a leaderboard 90.
    return width >= 728.0f ? 90.0f : 50.0f;
}

// Handlers are appended and stay registered; adding one twice stores it twice.
void LocalAdNetwork::AddInterstitialLoadedHandler(AdHandler h) { interstitialEvents.loaded.push_back(std::move(h)); }
void LocalAdNetwork::AddInterstitialLoadFailedHandler(LoadFailedHandler h) { interstitialEvents.loadFailed.push_back(std::move(h)); }
void LocalAdNetwork::AddInterstitialHiddenHandler(AdHandler h) { interstitialEvents.hidden.push_back(std::move(h)); }
void LocalAdNetwork::AddInterstitialDisplayFailedHandler(DisplayFailedHandler h) { interstitialEvents.displayFailed.push_back(std::move(h)); }
void LocalAdNetwork::LoadInterstitial(std::string_view id) { Load(AdFormat::Interstitial, id); }
bool LocalAdNetwork::IsInterstitialReady(std::string_view id) const { return IsReady(AdFormat::Interstitial, id); }
void LocalAdNetwork::ShowInterstitial(std::string_view id) { Show(AdFormat::Interstitial, id); }

void LocalAdNetwork::AddRewardedLoadedHandler(AdHandler h) { rewardedEvents.loaded.push_back(std::move(h)); }
void LocalAdNetwork::AddRewardedLoadFailedHandler(LoadFailedHandler h) { rewardedEvents.loadFailed.push_back(std::move(h)); }
void LocalAdNetwork::AddRewardedDisplayFailedHandler(DisplayFailedHandler h) { rewardedEvents.displayFailed.push_back(std::move(h)); }
void LocalAdNetwork::AddRewardedHiddenHandler(AdHandler h) { rewardedEvents.hidden.push_back(std::move(h)); }
// Kept outside the event lists that both formats share, since interstitials have no reward.
void LocalAdNetwork::AddRewardedReceivedRewardHandler(RewardHandler h) { rewardHandlers.push_back(std::move(h)); }
void LocalAdNetwork::LoadRewardedAd(std::string_view id) { Load(AdFormat::Rewarded, id); }
bool LocalAdNetwork::IsRewardedAdReady(std::string_view id) const { return IsReady(AdFormat::Rewarded, id); }
void LocalAdNetwork::ShowRewardedAd(std::string_view id) { Show(AdFormat::Rewarded, id); }

} // namespace crease
