#include "services/AppOpenAdLauncher.h"

#include "core/Log.h"
#include "engine/GameObject.h"
#include "services/AdProviders.h"
#include "services/AppOpenAdManager.h"
#include "services/ServicePump.h"
#include "services/Settings.h"

namespace crease {

void AppOpenAdLauncher::Awake()
{
    DontDestroyOnLoad(gameObject());
    if (!AppOpenAdSdk::Current())
        AdProviders::InstallFor(Settings::Current());
    ServicePump::EnsureIn(*engine());
    // The manager lives for the process, so the completion needs no handle to this component.
    AppOpenAdSdk::Current()->Initialize([] {
        Log::Info(LogId::AppOpenSdkReady);
        AppOpenAdManager::Instance().LoadAOA();
    });
}

void AppOpenAdLauncher::OnApplicationPause(bool paused)
{
    if (paused)
        return;
    if (AppOpenAdManager::ConfigResumeApp && !AppOpenAdManager::ResumeFromAds)
        AppOpenAdManager::Instance().ShowAdIfAvailable();
}

} // namespace crease
