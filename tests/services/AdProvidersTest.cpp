/*
 * Checks which ad network and which app-open source the provider setting installs, and how the ad
 * policy behaves when the no-ads ones are in place. InstallFor fills each of the two interfaces
 * that is still empty and leaves an installed one alone. The installed objects and the web
 * provider are process-wide, so the fixture clears them after each test. The no-ads objects answer
 * through callbacks as time is advanced, by engine frames or by Pump, so results are read after a
 * frame and not straight after the call.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "services/AdProviders.h"
#include "services/AdsManager.h"
#include "services/AppOpenAdManager.h"
#include "services/LocalAdNetwork.h"
#include "services/LocalAppOpenAdSource.h"
#include "services/NoAds.h"
#include "services/PlayerLevel.h"
#include "services/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace crease {
namespace {

struct Installed : ::testing::Test {
    // GoogleTest runs this even when an ASSERT has ended the test early, so the next test does not
    // inherit an installed network.
    void TearDown() override
    {
        AdMediationSdk::SetCurrent(nullptr);
        AppOpenAdSdk::SetCurrent(nullptr);
        // The registered makers refer to a local counter of the test, so they must not stay
        // registered once it is gone.
        AdProviders::SetWebProvider(nullptr, nullptr);
    }
};

TEST_F(Installed, TheSettingChoosesTheNetworkBehindEachInterface)
{
    struct Case {
        const char* provider;
        bool webRegistered;
        bool house;
        const char* warning;
    };
    const Case cases[] = {
        {"none", false, false, nullptr},
        {"house", false, true, nullptr},
        {"web", false, false, "ads: the \"web\" provider serves ads only in the browser build; this build shows none"},
        // A page without a publisher: the browser's maker gives nothing, and nothing fills.
        {"web", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + (c.webRegistered ? " (browser)" : ""));
        // InstallFor keeps what is already installed, so without this reset the second case would
        // still find the first case's network.
        AdMediationSdk::SetCurrent(nullptr);
        AppOpenAdSdk::SetCurrent(nullptr);
        int webAsked = 0;
        if (c.webRegistered)
            AdProviders::SetWebProvider([&](const Settings&) { ++webAsked; return nullptr; },
                                        [&](const Settings&) { ++webAsked; return nullptr; });
        else
            AdProviders::SetWebProvider(nullptr, nullptr);
        Settings settings;
        settings.adProvider = c.provider;
        LogCapture log;
        AdProviders::InstallFor(settings);
        // The casts test the concrete type behind each interface. Whenever the house network is
        // not expected, the no-ads one must be there, including for a web provider whose makers
        // return null.
        EXPECT_EQ(dynamic_cast<LocalAdNetwork*>(AdMediationSdk::Current()) != nullptr, c.house);
        EXPECT_EQ(dynamic_cast<LocalAppOpenAdSource*>(AppOpenAdSdk::Current()) != nullptr, c.house);
        EXPECT_EQ(dynamic_cast<NoAdNetwork*>(AdMediationSdk::Current()) != nullptr, !c.house);
        EXPECT_EQ(dynamic_cast<NoAppOpenAdSource*>(AppOpenAdSdk::Current()) != nullptr, !c.house);
        // Both makers count into the same variable, so 2 means that each interface asked for its
        // own object.
        EXPECT_EQ(webAsked, c.webRegistered ? 2 : 0);
        // Comparing the whole list also fails on an extra warning, not just on a missing one.
        EXPECT_EQ(log.Texts(LogLevel::Warning), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}

TEST_F(Installed, ANetworkAlreadyInstalledIsKept)
{
    auto mine = std::make_shared<LocalAdNetwork>();
    AdMediationSdk::SetCurrent(mine);
    Settings settings;
    settings.adProvider = "none";
    AdProviders::InstallFor(settings);
    EXPECT_EQ(AdMediationSdk::Current(), mine.get());
    EXPECT_NE(dynamic_cast<NoAppOpenAdSource*>(AppOpenAdSdk::Current()), nullptr) << "the other interface still gets one";
}

// The ad policy on the "none" network: it runs and logs as with a network that never fills,
// with the same lines, and a rewarded request pays on the next frame.
TEST_F(Installed, WithNoAdsThePolicyLogsNoFillAndRewardsComeAtOnce)
{
    Settings settings;
    settings.bannerAdId = "banner-unit";
    settings.interstitialAdId = "interstitial-unit";
    settings.rewardedAdId = "rewarded-unit";
    // The settings must be current before the manager is created and started below, as it takes
    // its ad units from them.
    Settings::SetCurrent(settings);
    int level = 5;
    PlayerLevel::SetSource([&] { return level; });
    LogCapture log;
    {
        Engine engine;
        AdsManager* manager = engine.CreateGameObject("Ads")->AddComponent<AdsManager>();
        // Stops up to one frame short of the mark: from zero, runTo(50.0) ends at 49.75 s, since
        // another quarter second would no longer be below 50.
        auto runTo = [&](double seconds) {
            while (GameTime().realtimeSinceStartup() + 0.25 < seconds)
                engine.Update(0.25f);
        };
        // The fifth failure comes at about 2 + 2 + 4 + 8 + 16 = 32 s and announces a wait of 32 s,
        // so at this point the next try, near 64 s, is still ahead and each delay has been logged
        // once.
        runTo(50.0);
        // The test installs no network itself, so finding one here shows that starting the manager
        // brings it in.
        ASSERT_NE(dynamic_cast<NoAdNetwork*>(AdMediationSdk::Current()), nullptr);
        auto texts = log.Texts();
        auto count = [&](const std::string& text) { return std::count(texts.begin(), texts.end(), text); };
        EXPECT_EQ(log.Count(LogId::AdsStart), 1u);
        EXPECT_EQ(log.Count(LogId::RewardedLoaded), 1u);
        EXPECT_EQ(count(LogText(LogId::BannerId, "banner-unit")), 1);
        EXPECT_EQ(log.Count(LogId::BannerLoaded), 0u) << "no banner ever fills";
        EXPECT_EQ(log.Count(LogId::InterstitialLoaded), 0u);
        // Requested at 2 s, then retried after 2, 4, 8 and 16 s, and 32 s later still waiting.
        for (const char* delay : {"2", "4", "8", "16", "32"})
            EXPECT_EQ(count(LogText(LogId::InterstitialLoadFailed, "NoFill", delay)), 1) << delay;

        manager->ShowInterstitial();
        EXPECT_EQ(log.Count(LogId::ShowInterstitial), 1u);

        int rewards = 0;
        ASSERT_TRUE(manager->ShowRewardedAd([&] { ++rewards; })) << "always ready";
        EXPECT_EQ(rewards, 0) << "never inside the call";
        engine.Update(0.016f);
        EXPECT_EQ(rewards, 1) << "paid on the next frame";
        // A further frame must not pay again: one request gives one reward.
        engine.Update(0.016f);
        EXPECT_EQ(rewards, 1);
        EXPECT_TRUE(AdMediationSdk::Current()->IsRewardedAdReady("rewarded-unit")) << "reloaded after the \"close\"";
        EXPECT_TRUE(AdMediationSdk::Current()->GrantsRewardsWithoutVideo());
        // The policy's own banner line names its unit; the network adds no line that does.
        for (const auto& line : log.Lines())
            EXPECT_TRUE(line.id == LogId::BannerId || line.text.find("unit") == std::string::npos) << line.text;
    }
    // The level source refers to a local variable, so it is removed before that variable goes out
    // of scope.
    PlayerLevel::SetSource(nullptr);
    Settings::SetCurrent(Settings{});
}

TEST_F(Installed, WithNoAdsTheAppOpenChainWalksItsTiersAndStops)
{
    auto source = std::make_shared<NoAppOpenAdSource>();
    AppOpenAdManager manager({"unit-1", "unit-2", "unit-3"}, source.get());
    LogCapture log;
    bool initialised = false;
    // The callback fires from Pump and not from Initialize, which is why the flag is checked after
    // the first Pump.
    source->Initialize([&] { initialised = true; });
    source->Pump(0.0);
    ASSERT_TRUE(initialised);
    manager.LoadAOA();
    // Nine further pumps leave time for the three tiers to be asked and refused in turn, and for a
    // chain that wrongly began again to show up as a repeated line.
    for (int frame = 1; frame < 10; ++frame)
        source->Pump(frame / 60.0);
    const auto texts = log.Texts();
    const std::vector<std::string> tiers(texts.begin(), texts.end());
    for (const std::string& line : {LogText(LogId::AppOpenRequest, 1), LogText(LogId::AppOpenRequest, 2), LogText(LogId::AppOpenRequest, 3),
                                    LogText(LogId::AppOpenLoadFailed, "no ads in this build", 3)})
        EXPECT_EQ(std::count(tiers.begin(), tiers.end(), line), 1) << line;
    // After the third refusal the index is back at 1, so a later load would begin with the first
    // tier.
    EXPECT_EQ(manager.tierIndex, 1);
    EXPECT_FALSE(manager.IsAdAvailable());
}

} // namespace
} // namespace crease
