#pragma once

#include "services/AppOpenAdSdk.h"
#include "services/LocalRandom.h"
#include "services/LocalService.h"

#include <optional>

namespace crease {

struct Settings;

struct LocalAppOpenAdConfig {
    double initDelaySeconds = 0.2;
    double loadDelaySeconds = 1.0;
    double failRate = 0.0;
    uint64_t seed = 2;
    double adSeconds = 5.0;
    // What each display is said to earn, in millionths of the currency.
    int64_t paidValueMicros = 1500;
    std::string currencyCode = "USD";

    static LocalAppOpenAdConfig FromSettings(const Settings& settings);
};

// App-open ads from this machine: loads after a delay, fails at a seeded rate, and shows a
// full-screen card (state for the UI layer) until the player closes it.
class LocalAppOpenAdSource : public AppOpenAdSdk, public LocalService {
public:
    struct Showing {
        std::string adUnitId;
        double secondsLeft;
    };

    explicit LocalAppOpenAdSource(LocalAppOpenAdConfig config = {});

    void Initialize(InitializedCallback onDone) override;
    AppOpenAdRequest BuildDefaultRequest() const override { return {"crease-local"}; }
    void Load(std::string_view adUnitId, AdOrientation orientation, const AppOpenAdRequest& request,
              LoadCallback onDone) override;

    const Showing* CurrentlyShowing() const { return showing ? &*showing : nullptr; }
    // The player closes the card; false when none is up.
    bool Close();
    void SetFailRate(double rate) { config.failRate = rate; }

private:
    class Ad;
    void Advance(double elapsedSeconds) override;
    void Present(const std::shared_ptr<Ad>& ad);

    LocalAppOpenAdConfig config;
    LocalRandom random;
    bool initialized = false;
    std::optional<Showing> showing;
    std::shared_ptr<Ad> showingAd;
    std::shared_ptr<const char> alive = std::make_shared<const char>(0);
};

} // namespace crease
