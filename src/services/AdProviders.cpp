/*
 * Fills the two ad interfaces, mediation and app-open, from the provider setting. Makers
 * registered by SetWebProvider are used only when InstallFor runs, so they must be registered
 * before it.
 */
#include "services/AdProviders.h"

#include "core/Log.h"
#include "services/LocalAdNetwork.h"
#include "services/LocalAppOpenAdSource.h"
#include "services/NoAds.h"
#include "services/Settings.h"

namespace crease {

namespace {
struct WebProvider {
    AdProviders::MediationMaker mediation;
    AdProviders::AppOpenMaker appOpen;
};

// A function-local static is built on first use, so registration works even during static
// initialisation.
WebProvider& Web()
{
    static WebProvider web;
    return web;
}
} // namespace

void AdProviders::SetWebProvider(MediationMaker mediation, AppOpenMaker appOpen)
{
    Web() = {std::move(mediation), std::move(appOpen)};
}

void AdProviders::InstallFor(const Settings& settings)
{
    const std::string& provider = settings.adProvider;
    if (provider == "web" && !Web().mediation)
        Log::Warning("ads: the \"web\" provider serves ads only in the browser build; this build shows none");
    // An interface that already has a network keeps it; the two are checked separately.
    if (!AdMediationSdk::Current()) {
        std::shared_ptr<AdMediationSdk> sdk;
        if (provider == "house")
            sdk = std::make_shared<LocalAdNetwork>(LocalAdNetworkConfig::FromSettings(settings));
        else if (provider == "web" && Web().mediation)
            sdk = Web().mediation(settings);
        // An unknown provider, a missing maker or a maker returning null all end here with the
        // no-ads network, so callers find a non-null service.
        AdMediationSdk::SetCurrent(sdk ? sdk : std::make_shared<NoAdNetwork>());
    }
    if (!AppOpenAdSdk::Current()) {
        std::shared_ptr<AppOpenAdSdk> sdk;
        if (provider == "house")
            sdk = std::make_shared<LocalAppOpenAdSource>(LocalAppOpenAdConfig::FromSettings(settings));
        else if (provider == "web" && Web().appOpen)
            sdk = Web().appOpen(settings);
        AppOpenAdSdk::SetCurrent(sdk ? sdk : std::make_shared<NoAppOpenAdSource>());
    }
}

} // namespace crease
