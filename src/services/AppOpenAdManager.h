#pragma once

#include "engine/WorldSlots.h"
#include "services/AppOpenAdSdk.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace crease {

struct AppOpenAdUnitIds {
    std::string tier1, tier2, tier3;
};

// Keeps one app-open ad loaded and shows it when asked, if it is fresh. Loading walks the three
// tiers once per chain; a chain that fails on all three leaves the process without app-open ads.
class AppOpenAdManager {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The current engine's manager, made on first use with the identifiers of Settings::Current().
    static AppOpenAdManager& Instance();

    // `sdk` null: the installed AppOpenAdSdk::Current() at each request. `utcNow` empty: the system clock.
    explicit AppOpenAdManager(AppOpenAdUnitIds ids, AppOpenAdSdk* sdk = nullptr, Clock utcNow = {});
    AppOpenAdManager(const AppOpenAdManager&) = delete;
    AppOpenAdManager& operator=(const AppOpenAdManager&) = delete;

    const std::string ID_TIER_1;
    const std::string ID_TIER_2;
    const std::string ID_TIER_3;

    // Each engine has its own (WorldSlots.h).
    static inline WorldStatic<bool> ConfigOpenApp = true;
    static inline WorldStatic<bool> ConfigResumeApp = true;
    static inline WorldStatic<bool> ResumeFromAds = false;

    std::shared_ptr<AppOpenAd> ad;
    std::chrono::system_clock::time_point loadTime{};
    bool isShowingAd = false;
    bool showFirstOpen = false;
    int tierIndex = 1;

    // A loaded ad younger than four hours.
    bool IsAdAvailable() const;
    void LoadAOA();
    void LoadAd() { LoadAOA(); }
    void ShowAdIfAvailable();

    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const AppOpenAdError& error);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandlePaidEvent(const AppOpenAdValue& value);

    static constexpr std::chrono::hours FRESH_FOR{4};

private:
    void RegisterHandlers();
    void OnLoaded(std::shared_ptr<AppOpenAd> loaded);
    void OnLoadFailed(const AppOpenAdError& error);
    AppOpenAdSdk* Sdk() const;
    const std::string& IdForTier() const;
    // Callbacks hold this weakly: a test's manager may go before the source delivers.
    template <typename F>
    auto Guarded(F f);

    AppOpenAdSdk* sdk;
    std::weak_ptr<AppOpenAd> handlersOn;
    Clock utcNow;
    std::shared_ptr<const char> alive = std::make_shared<const char>(0);
};

} // namespace crease
