#pragma once

#include <functional>
#include <memory>

namespace crease {

class AdMediationSdk;
class AppOpenAdSdk;
struct Settings;

// Which network serves the ad interfaces, as the settings' `ads.provider` says: "none", "house"
// (LocalAdNetwork and LocalAppOpenAdSource, drawn by LocalAdPresenter) or "web", which only the
// browser build can give and which registers its makers here. A maker that gives null (the web
// page has no publisher) leaves that interface to "none".
class AdProviders {
public:
    using MediationMaker = std::function<std::shared_ptr<AdMediationSdk>(const Settings&)>;
    using AppOpenMaker = std::function<std::shared_ptr<AppOpenAdSdk>(const Settings&)>;

    static void SetWebProvider(MediationMaker mediation, AppOpenMaker appOpen);

    // Installs the chosen network behind each interface that has none yet.
    static void InstallFor(const Settings& settings);
};

} // namespace crease
