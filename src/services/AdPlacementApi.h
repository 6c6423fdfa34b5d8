#pragma once

#include <functional>
#include <string>

namespace crease {

// One request of the HTML5 games' Ad Placement API, `adBreak({...})`. Every callback may be
// empty; the reward ones (beforeReward, adDismissed, adViewed) belong to type "reward" only.
// adBreakDone always comes last, with the break's status: notReady, timeout, error,
// noAdPreloaded, frequencyCapped, ignored, other, dismissed, viewed or invalid.
struct AdBreakRequest {
    std::string type; // "preroll", "start", "pause", "next", "browse" or "reward"
    std::string name;
    std::function<void()> beforeAd;
    std::function<void()> afterAd;
    // An ad can be shown: calling showAdFn shows it.
    std::function<void(std::function<void()> showAdFn)> beforeReward;
    std::function<void()> adDismissed;
    std::function<void()> adViewed;
    std::function<void(const std::string& breakStatus)> adBreakDone;
};

// The API itself, as the page gives it. Its callbacks may come at any moment between frames.
class AdPlacementApi {
public:
    virtual ~AdPlacementApi() = default;
    // `adConfig({preloadAdBreaks, sound, onReady})`, called once.
    virtual void AdConfig(bool preloadAdBreaks, bool sound, std::function<void()> onReady) = 0;
    virtual void AdBreak(AdBreakRequest request) = 0;
};

} // namespace crease
