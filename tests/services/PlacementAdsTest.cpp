/*
 * Plays the page's ad API by hand and checks how its callbacks become events of the game's ad
 * interfaces. Requests go from the mediation or app-open service to FakeApi, which stores each
 * break; the test then calls the stored callbacks as the page would. Events come out on a later
 * Pump, not inside a callback, so the tests pump between answering and checking, whereas the pause
 * callback runs at once. Loads succeed after onReady has been called. The last test takes the same
 * path through AdsManager inside an Engine.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "services/AdsManager.h"
#include "services/AppOpenAdManager.h"
#include "services/PlacementAds.h"
#include "services/PlayerLevel.h"
#include "services/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace crease {
namespace {

// The page's side of the Ad Placement API, played by the test: it records every call and
// answers when told to.
struct FakeApi : AdPlacementApi {
    // Keeps `ready` instead of calling it, so a test decides when, or whether, the API becomes
    // ready.
    void AdConfig(bool preload, bool sound, std::function<void()> ready) override
    {
        ++configs;
        preloadAdBreaks = preload;
        soundOn = sound;
        onReady = std::move(ready);
    }
    void AdBreak(AdBreakRequest request) override { breaks.push_back(std::move(request)); }
    // The newest break, by reference into `breaks`: there must be one, and the reference may
    // dangle once another is pushed.
    AdBreakRequest& Last() { return breaks.back(); }

    int configs = 0;
    bool preloadAdBreaks = false;
    bool soundOn = false;
    std::function<void()> onReady;
    std::vector<AdBreakRequest> breaks;
};

// The handlers append to one list, `seen`, so a test can compare the kind, error code and order of
// events in one go. SetUp leaves the SDK initialised but the API not ready; a test that needs it
// ready calls api->onReady() itself.
struct Placement : ::testing::Test {
    void SetUp() override
    {
        ads = std::make_shared<PlacementAds>(api, [this](bool paused) { pauses.push_back(paused); });
        network = ads->Mediation();
        appOpen = ads->AppOpen();
        network->AddInterstitialLoadedHandler([this](const std::string&, const AdInfo&) { seen.push_back("interstitial loaded"); });
        network->AddInterstitialLoadFailedHandler([this](const std::string&, const AdErrorInfo& e) {
            seen.push_back("interstitial load failed " + std::to_string(e.code));
        });
        network->AddInterstitialHiddenHandler([this](const std::string&, const AdInfo&) { seen.push_back("interstitial hidden"); });
        network->AddInterstitialDisplayFailedHandler([this](const std::string&, const AdErrorInfo& e, const AdInfo&) {
            seen.push_back("interstitial display failed " + std::to_string(e.code));
        });
        network->AddRewardedLoadedHandler([this](const std::string&, const AdInfo&) { seen.push_back("rewarded loaded"); });
        network->AddRewardedLoadFailedHandler([this](const std::string&, const AdErrorInfo& e) {
            seen.push_back("rewarded load failed " + std::to_string(e.code));
        });
        network->AddRewardedHiddenHandler([this](const std::string&, const AdInfo&) { seen.push_back("rewarded hidden"); });
        network->AddRewardedDisplayFailedHandler([this](const std::string&, const AdErrorInfo& e, const AdInfo&) {
            seen.push_back("rewarded display failed " + std::to_string(e.code));
        });
        network->AddRewardedReceivedRewardHandler([this](const std::string&, const AdReward&, const AdInfo&) { seen.push_back("reward"); });
        network->InitializeSdk();
        Pump();
    }
    // Moves the shared clock on by `seconds` and pumps both services to it. The default of 0
    // delivers what is already due without letting time pass.
    void Pump(double seconds = 0.0)
    {
        t += seconds;
        // A cast to a reference throws std::bad_cast if the service is not a LocalService, so a
        // pump cannot be skipped silently.
        dynamic_cast<LocalService&>(*network).Pump(t);
        dynamic_cast<LocalService&>(*appOpen).Pump(t);
    }
    // What the handlers saw since the last call.
    std::vector<std::string> Seen() { return std::exchange(seen, {}); }

    std::shared_ptr<FakeApi> api = std::make_shared<FakeApi>();
    std::shared_ptr<PlacementAds> ads;
    std::shared_ptr<AdMediationSdk> network;
    std::shared_ptr<AppOpenAdSdk> appOpen;
    std::vector<bool> pauses;
    std::vector<std::string> seen;
    double t = 0.0;
};

constexpr int NO_FILL = static_cast<int>(AdErrorCode::NoFill);
constexpr int NOT_READY = static_cast<int>(AdErrorCode::AdNotReady);

TEST_F(Placement, ConfiguresTheApiOnceAndLoadsWaitUntilItIsReady)
{
    // SetUp has already initialised the mediation side, so this second initialisation must reuse
    // that configuration.
    appOpen->Initialize({});
    EXPECT_EQ(api->configs, 1) << "one adConfig for both services";
    EXPECT_TRUE(api->preloadAdBreaks);
    EXPECT_TRUE(api->soundOn);
    network->LoadInterstitial("i");
    network->LoadRewardedAd("r");
    Pump(1.0);
    EXPECT_EQ(Seen(), std::vector<std::string>{});
    EXPECT_TRUE(api->breaks.empty()) << "no reward break before the API is ready";
    api->onReady();
    EXPECT_EQ(Seen(), std::vector<std::string>{}) << "never inside the API's callback";
    Pump();
    EXPECT_EQ(Seen(), std::vector<std::string>{"interstitial loaded"});
    // The interstitial was reported loaded without a break of its own: the single break is the
    // rewarded one, since an interstitial's break is placed when it is shown.
    ASSERT_EQ(api->breaks.size(), 1u);
    EXPECT_EQ(api->Last().type, "reward");
    EXPECT_TRUE(network->IsInterstitialReady("i"));
    EXPECT_FALSE(network->IsRewardedAdReady("r")) << "not before the API offers a video";
}

TEST_F(Placement, ALoadFailsWhenTheApiNeverBecomesReady)
{
    network->LoadInterstitial("i");
    // The load starts at t = 0, so this stops half a second short of the limit; the next pump
    // passes it by half a second.
    Pump(PlacementAds::READY_TIMEOUT_SECONDS - 0.5);
    EXPECT_EQ(Seen(), std::vector<std::string>{});
    Pump(1.0);
    EXPECT_EQ(Seen(), std::vector<std::string>{"interstitial load failed " + std::to_string(static_cast<int>(AdErrorCode::NetworkTimeout))});
    api->onReady();
    Pump();
    EXPECT_EQ(Seen(), std::vector<std::string>{}) << "a settled load is not answered twice";
}

// A "reward" break from the offer to its end, for each way it can go: only a video watched to
// the end pays, and the game is paused from beforeAd to afterAd.
TEST_F(Placement, RewardedBreaksPayOnlyWhenViewed)
{
    // One row is one outcome: the flags choose which callbacks run, `status` is what the API
    // finally reports, and `events` is what must be unread at the end. In a shown row "rewarded
    // loaded" is read earlier, so it is missing from `events`; in the never-shown row it is still
    // there, ahead of the failure.
    struct Case {
        const char* what;
        bool offered;
        bool shown;
        const char* ending; // adViewed, adDismissed or nothing before adBreakDone
        const char* status;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"watched", true, true, "adViewed", "viewed", {"reward", "rewarded hidden"}},
        {"closed early", true, true, "adDismissed", "dismissed", {"rewarded hidden"}},
        {"offered, failed to play", true, true, "", "error", {"rewarded display failed " + std::to_string(static_cast<int>(AdErrorCode::NetworkError))}},
        {"nothing to offer", false, false, "", "noAdPreloaded", {"rewarded load failed " + std::to_string(NO_FILL)}},
        {"the API not ready", false, false, "", "notReady", {"rewarded load failed " + std::to_string(NOT_READY)}},
        {"capped", false, false, "", "frequencyCapped", {"rewarded load failed " + std::to_string(static_cast<int>(AdErrorCode::FrequencyCapped))}},
        {"offered, never shown", true, false, "", "ignored", {"rewarded loaded", "rewarded load failed " + std::to_string(static_cast<int>(AdErrorCode::Ignored))}},
    };
    api->onReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        api->breaks.clear();
        pauses.clear();
        network->LoadRewardedAd("r");
        Pump();
        ASSERT_EQ(api->breaks.size(), 1u);
        // A copy, because a reference into `breaks` would dangle if another break were pushed and
        // the vector grew while the callbacks are still in use.
        AdBreakRequest request = api->Last();
        EXPECT_EQ(request.type, "reward");
        bool showAdCalled = false;
        if (c.offered) {
            // The API offers a video by handing over the function that starts it; this one just
            // notes that it was called, which has to happen inside ShowRewardedAd.
            request.beforeReward([&] { showAdCalled = true; });
            Pump();
            EXPECT_TRUE(network->IsRewardedAdReady("r"));
            if (c.shown) {
                EXPECT_EQ(Seen(), std::vector<std::string>{"rewarded loaded"});
                network->ShowRewardedAd("r");
                EXPECT_TRUE(showAdCalled);
                request.beforeAd();
                EXPECT_EQ(pauses, std::vector<bool>{true});
                // With an empty ending neither callback runs, so the status alone decides: "error"
                // becomes a display failure.
                if (std::string(c.ending) == "adViewed")
                    request.adViewed();
                else if (std::string(c.ending) == "adDismissed")
                    request.adDismissed();
                request.afterAd();
                EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
            }
        }
        // Ends the break, whether or not a video was offered. The event that follows depends on
        // how far the break got as well as on the status: "noAdPreloaded" with no offer fails the
        // load, while "error" after a show fails the display.
        request.adBreakDone(c.status);
        Pump();
        EXPECT_EQ(Seen(), c.events);
        EXPECT_FALSE(network->IsRewardedAdReady("r"));
    }
}

TEST_F(Placement, InterstitialsAreNextBreaks)
{
    api->onReady();
    // A dismissed interstitial counts as hidden just like a viewed one, while a status that means
    // no ad played becomes a display failure.
    for (const auto& [status, event] : std::vector<std::pair<std::string, std::string>>{
             {"viewed", "interstitial hidden"},
             {"dismissed", "interstitial hidden"},
             {"frequencyCapped", "interstitial display failed " + std::to_string(static_cast<int>(AdErrorCode::FrequencyCapped))},
             {"timeout", "interstitial display failed " + std::to_string(static_cast<int>(AdErrorCode::NetworkTimeout))}}) {
        SCOPED_TRACE(status);
        network->LoadInterstitial("i");
        Pump();
        EXPECT_EQ(Seen(), std::vector<std::string>{"interstitial loaded"});
        network->ShowInterstitial("i");
        ASSERT_FALSE(api->breaks.empty());
        EXPECT_EQ(api->Last().type, "next");
        EXPECT_FALSE(api->Last().beforeReward) << "reward callbacks belong to reward breaks only";
        // The ad is spent as soon as it is shown, before the break reports its result.
        EXPECT_FALSE(network->IsInterstitialReady("i"));
        api->Last().adBreakDone(status);
        Pump();
        EXPECT_EQ(Seen(), std::vector<std::string>{event});
    }
}

TEST_F(Placement, AppOpenAdsAreStartBreaks)
{
    api->onReady();
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        std::shared_ptr<AppOpenAd> ad;
        appOpen->Load("open", AdOrientation::Portrait, appOpen->BuildDefaultRequest(),
                      [&](std::shared_ptr<AppOpenAd> loaded, const AppOpenAdError*) { ad = std::move(loaded); });
        Pump();
        ASSERT_NE(ad, nullptr);
        std::vector<std::string> events;
        ad->AddPresentedHandler([&] { events.push_back("presented"); });
        ad->AddImpressionHandler([&] { events.push_back("impression"); });
        ad->AddDismissedHandler([&] { events.push_back("dismissed"); });
        ad->AddFailedToPresentHandler([&](const AppOpenAdError& e) { events.push_back("failed: " + e.GetMessage()); });
        ad->Show();
        ASSERT_FALSE(api->breaks.empty());
        EXPECT_EQ(api->Last().type, "start");
        if (shown) {
            // The other pass skips these two calls, so nothing was presented and the final status
            // must arrive as a failure to present.
            api->Last().beforeAd();
            api->Last().afterAd();
        }
        api->Last().adBreakDone(shown ? "viewed" : "noAdPreloaded");
        EXPECT_TRUE(events.empty()) << "never inside the API's callback";
        Pump();
        const std::vector<std::string> expected = shown ? std::vector<std::string>{"presented", "impression", "dismissed"}
                                                        : std::vector<std::string>{"failed: ad break: noAdPreloaded"};
        EXPECT_EQ(events, expected);
    }
}

// The ad policy on this network: the same gates and lines as on any other.
TEST(PlacementPolicy, TheRewardedPolicyRetriesAndPaysAsWithAnyNetwork)
{
    auto api = std::make_shared<FakeApi>();
    // No pause callback is given, yet beforeAd and afterAd are called below, so a null one must be
    // accepted.
    auto ads = std::make_shared<PlacementAds>(api, nullptr);
    Settings settings;
    settings.rewardedAdId = "rewarded-unit";
    // The settings and the network are installed before AdsManager exists, so both are in place
    // from its first frame.
    Settings::SetCurrent(settings);
    AdMediationSdk::SetCurrent(ads->Mediation());
    LogCapture log;
    {
        // The inner block destroys the engine and its manager before the network and the settings
        // are taken away. Nothing is pumped by hand here: the engine's updates have to deliver the
        // events.
        Engine engine;
        AdsManager* manager = engine.CreateGameObject("Ads")->AddComponent<AdsManager>();
        engine.Update(0.1f);
        engine.Update(0.1f);
        api->onReady();
        engine.Update(0.1f);
        engine.Update(0.1f);
        ASSERT_EQ(api->breaks.size(), 1u);
        api->Last().adBreakDone("notReady");
        engine.Update(0.1f);
        auto texts = log.Texts();
        // The failure line carries the error's name and the retry delay of 2 s.
        EXPECT_NE(std::ranges::find(texts, LogText(LogId::RewardedLoadFailed, "AdNotReady", 2)), texts.end());
        // Up to 25 frames of 0.1 s, or 2.5 s, leave some room around the 2 s delay; the loop stops
        // as soon as the second break is placed.
        for (int i = 0; i < 25 && api->breaks.size() < 2; ++i)
            engine.Update(0.1f);
        ASSERT_EQ(api->breaks.size(), 2u) << "asked again after 2 s";
        AdBreakRequest request = api->Last();
        request.beforeReward([] {});
        engine.Update(0.1f);
        EXPECT_GE(log.Count(LogId::RewardedLoaded), 1u);
        int rewards = 0;
        ASSERT_TRUE(manager->ShowRewardedAd([&] { ++rewards; }));
        request.beforeAd();
        request.adViewed();
        request.afterAd();
        request.adBreakDone("viewed");
        // The reward waits for the next update even though the API has already reported "viewed".
        EXPECT_EQ(rewards, 0);
        engine.Update(0.1f);
        EXPECT_EQ(rewards, 1);
        engine.Update(0.1f);
        EXPECT_EQ(api->breaks.size(), 3u) << "the next video asked for once this one is closed";
    }
    // Both are process-wide, so they are reset for the tests that follow.
    AdMediationSdk::SetCurrent(nullptr);
    Settings::SetCurrent(Settings{});
}

} // namespace
} // namespace crease
