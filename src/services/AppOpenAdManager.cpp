/*
 * Runs the load-and-show cycle of a single app-open ad. A load asks for the current tier; a
 * failure moves on to the next tier and asks again, while success stores the ad with its arrival
 * time and goes back to the first tier. Showing attaches the event handlers, and a dismissal or a
 * failed presentation drops the ad and requests another. A service has to be installed before a
 * load, otherwise the request ends with a warning.
 */
#include "services/AppOpenAdManager.h"

#include "core/Format.h"
#include "core/Log.h"
#include "services/Settings.h"

namespace crease {

AppOpenAdManager& AppOpenAdManager::Instance()
{
    // Only the address counts: it is the key under which the current world keeps its manager.
    static const char slotKey = 0;
    return *CurrentWorld().Get<std::unique_ptr<AppOpenAdManager>>(&slotKey, [] {
        const Settings& settings = Settings::Current();
        return std::make_unique<AppOpenAdManager>(
            AppOpenAdUnitIds{settings.appOpenAdIdTier1, settings.appOpenAdIdTier2, settings.appOpenAdIdTier3});
    });
}

AppOpenAdManager::AppOpenAdManager(AppOpenAdUnitIds ids, AppOpenAdSdk* sdk, Clock utcNow)
    : ID_TIER_1(std::move(ids.tier1)), ID_TIER_2(std::move(ids.tier2)), ID_TIER_3(std::move(ids.tier3)), sdk(sdk),
      utcNow(utcNow ? std::move(utcNow) : Clock([] { return std::chrono::system_clock::now(); }))
{
}

template <typename F>
auto AppOpenAdManager::Guarded(F f)
{
    // `alive` is owned by the manager alone, so the weak copy expires with it and a late callback
    // returns before touching the captured `this`.
    return [weak = std::weak_ptr<const char>(alive), f = std::move(f)](auto&&... args) {
        if (!weak.expired())
            f(std::forward<decltype(args)>(args)...);
    };
}

AppOpenAdSdk* AppOpenAdManager::Sdk() const { return sdk ? sdk : AppOpenAdSdk::Current(); }

const std::string& AppOpenAdManager::IdForTier() const
{
    // A tier without an identifier of its own asks for the first tier's.
    const std::string& id = tierIndex == 2 ? ID_TIER_2 : tierIndex == 3 ? ID_TIER_3 : ID_TIER_1;
    return id.empty() ? ID_TIER_1 : id;
}

bool AppOpenAdManager::IsAdAvailable() const
{
    // The limit is exclusive: an ad loaded at 10:00 is refused from 14:00 on.
    return ad != nullptr && utcNow() - loadTime < FRESH_FOR;
}

void AppOpenAdManager::LoadAOA()
{
    Log::Info(LogId::AppOpenRequest, tierIndex);
    AppOpenAdSdk* service = Sdk();
    if (!service) {
        Log::Warning("AppOpenAdManager: no app-open ad service is installed");
        return;
    }
    const AppOpenAdRequest request = service->BuildDefaultRequest();
    service->Load(IdForTier(), AdOrientation::Portrait, request,
                  Guarded([this](std::shared_ptr<AppOpenAd> loaded, const AppOpenAdError* error) {
                      // No ad and no error also counts as a failure, so the walk through the tiers
                      // goes on.
                      if (error || !loaded)
                          OnLoadFailed(error ? *error : AppOpenAdError{-1, "no ad"});
                      else
                          OnLoaded(std::move(loaded));
                  }));
}

void AppOpenAdManager::OnLoadFailed(const AppOpenAdError& error)
{
    Log::Info(LogId::AppOpenLoadFailed, error.GetMessage(), tierIndex);
    Log::Info(LogId::AppOpenLoadError);
    Log::Error(LogId::AppOpenLoadErrorReason, error.GetMessage());
    tierIndex += 1;
    // After tiers 1, 2 and 3 have failed the index reaches 4: it returns to 1 without a request,
    // which ends the chain.
    if (tierIndex > 3) {
        tierIndex = 1;
        return;
    }
    LoadAOA();
}

void AppOpenAdManager::OnLoaded(std::shared_ptr<AppOpenAd> loaded)
{
    ad = std::move(loaded);
    tierIndex = 1;
    // Has to be set before the show below, whose freshness test reads it.
    loadTime = utcNow();
    // The first ad to arrive with ConfigOpenApp on is shown at once; later ones wait for a call to
    // ShowAdIfAvailable.
    if (!showFirstOpen && ConfigOpenApp) {
        ShowAdIfAvailable();
        showFirstOpen = true;
    }
    Log::Info(LogId::AppOpenLoaded);
}

void AppOpenAdManager::ShowAdIfAvailable()
{
    if (!IsAdAvailable() || isShowingAd)
        return;
    // Once per ad: a second show before the first is presented must not double every event.
    if (handlersOn.lock() != ad) {
        handlersOn = ad;
        RegisterHandlers();
    }
    // Keep the ad alive through its own Show, whatever a handler does to `ad`.
    auto showing = ad;
    showing->Show();
}

void AppOpenAdManager::RegisterHandlers()
{
    ad->AddDismissedHandler(Guarded([this] { HandleAdDidDismissFullScreenContent(); }));
    ad->AddFailedToPresentHandler(
        Guarded([this](const AppOpenAdError& error) { HandleAdFailedToPresentFullScreenContent(error); }));
    ad->AddPresentedHandler(Guarded([this] { HandleAdDidPresentFullScreenContent(); }));
    ad->AddImpressionHandler(Guarded([this] { HandleAdDidRecordImpression(); }));
    ad->AddPaidHandler(Guarded([this](const AppOpenAdValue& value) { HandlePaidEvent(value); }));
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent()
{
    Log::Info(LogId::AppOpenClosed);
    // The ad is used up; with `ad` null, IsAdAvailable stays false until a new load succeeds.
    ad = nullptr;
    isShowingAd = false;
    LoadAOA();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const AppOpenAdError& error)
{
    Log::Info(LogId::AppOpenPresentFailed, error.GetMessage());
    ad = nullptr;
    LoadAOA();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent()
{
    Log::Info(LogId::AppOpenDisplayed);
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdDidRecordImpression() { Log::Info(LogId::AppOpenImpression); }

void AppOpenAdManager::HandlePaidEvent(const AppOpenAdValue& value)
{
    // The amount is logged as delivered, in millionths: 1500000 stands for 1.5.
    Log::Info(LogId::AppOpenPaid, value.currencyCode, value.value);
}

} // namespace crease
