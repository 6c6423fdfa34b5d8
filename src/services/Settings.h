#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace crease {

// Values supplied with the build rather than written in code: the ad network's key and unit
// identifiers, the app-open unit identifiers, the store and privacy-policy addresses, and the
// network behind the ad interfaces with the knobs of our own ("house") one. They come from
// assets/settings.json; each can be overridden by an environment variable (docs/formats.md,
// "Settings"). A missing or broken file, field or variable gives one error line naming it, and
// the value falls back: a variable to the file's value, a field to its safe default (empty
// texts, which no ad network or browser accepts, no ads, and a house network that always fills).
struct Settings {
    // The network behind the ad interfaces: "none" (nothing fills, rewards are granted at once),
    // "house" (our own cards, driven by the localAds knobs below) or "web" (the browser's ad
    // placement API, when a publisher id is set).
    std::string adProvider = "none";
    std::string sdkKey;
    std::string bannerAdId;
    std::string interstitialAdId;
    std::string rewardedAdId;
    std::string appOpenAdIdTier1;
    std::string appOpenAdIdTier2;
    std::string appOpenAdIdTier3;
    // The "web" provider's publisher, and the address of the script that serves its ads.
    std::string webAdsPublisherId;
    std::string webAdsScriptUrl;
    // https addresses only; anything else is refused when read.
    std::string storePageUrl;
    std::string privacyPolicyUrl;
    // The local ad network: the share of load requests that fill (0 to 1) and the seconds a
    // load takes.
    float adFillRate = 1.0f;
    float interstitialLoadDelay = 2.0f;
    float rewardedLoadDelay = 2.0f;
    float bannerLoadDelay = 1.0f;
    float appOpenFillRate = 1.0f;
    float appOpenLoadDelay = 1.0f;

    using Environment = std::function<const char*(const char*)>;

    // Reads the settings from the text of `fileName` (none when the file could not be read),
    // then applies the environment's overrides.
    static Settings FromText(const std::string* text, std::string_view fileName, const Environment& environment);
    // Reads the file itself, then as FromText.
    static Settings Load(const std::filesystem::path& file, const Environment& environment);

    // An https address of at most 2000 characters, with no space or control character in it:
    // the only kind of address the game opens (or writes in a log line).
    static bool IsOpenableAddress(std::string_view url);

    // The settings in force; the platform installs them at start-up. Until then, the defaults.
    static const Settings& Current();
    static void SetCurrent(Settings settings);
};

} // namespace crease
