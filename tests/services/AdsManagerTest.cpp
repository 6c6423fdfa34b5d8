/*
 * Runs the ads manager against a local network on a simulated clock and checks when it shows,
 * retries, pays and logs. AdsWorld sets the settings, network and level source first and creates
 * the manager last, because the manager works from them as soon as frames run. Tests advance time
 * with RunTo, change the level in between, call the manager as the game would, and read the
 * outcome from the network and the captured log. The last attempt time and the pending reward are
 * statics of AdsManager, so each new world resets them.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "services/AdsManager.h"
#include "services/LocalAdNetwork.h"
#include "services/PlayerLevel.h"
#include "services/Settings.h"

#include <gtest/gtest.h>

#include <regex>

namespace crease {
namespace {

// Set as the SDK key for each world; the start test searches the logged lines for this exact text.
const char* KEY = "k3y-that-must-never-be-logged-0123456789";

// An engine with the ads manager on a local network that answers in whole seconds.
struct AdsWorld {
    // With frames of a quarter second, delays in whole seconds end on a frame, so tests can name
    // the time at which an ad is ready.
    explicit AdsWorld(LocalAdNetworkConfig config = {.initDelaySeconds = 0.0,
                                                     .interstitialLoadDelaySeconds = 1.0,
                                                     .rewardedLoadDelaySeconds = 1.0,
                                                     .bannerLoadDelaySeconds = 1.0,
                                                     .adSeconds = 5.0})
    {
        Settings settings;
        settings.sdkKey = KEY;
        settings.bannerAdId = "banner-unit";
        settings.interstitialAdId = "interstitial-unit";
        settings.rewardedAdId = "rewarded-unit";
        Settings::SetCurrent(settings);
        // This static survives from one world to the next; an attempt made at 76 s in an earlier
        // test would otherwise block the interstitials of this one.
        AdsManager::lastTimeShowInterstitial = 15.0f;
        AdsManager::onRewardComplete = nullptr;
        network = std::make_shared<LocalAdNetwork>(config);
        // Installed before the manager exists, so that it uses this network and does not have one
        // chosen for it from the settings.
        AdMediationSdk::SetCurrent(network);
        // The level is read afresh at each question, so a test can change it in the middle of a
        // run.
        PlayerLevel::SetSource([this] { return level; });
        manager = engine.CreateGameObject("Ads")->AddComponent<AdsManager>();
    }
    // The destructor body runs before the members are destroyed, so the level source, which refers
    // to this object, is gone before the level is.
    ~AdsWorld()
    {
        AdMediationSdk::SetCurrent(nullptr);
        PlayerLevel::SetSource(nullptr);
        Settings::SetCurrent(Settings{});
    }
    double Now() { return GameTime().realtimeSinceStartup(); }
    // Frames of 0.25 s up to `seconds` since start-up, then one frame landing on it exactly.
    void RunTo(double seconds)
    {
        // For RunTo(35.5) from zero, quarter-second frames lead to 35.25 and the last step adds
        // what is left. The exact landing matters where a test stands right on a limit. A time
        // already passed runs no frame.
        while (Now() + 0.25 < seconds)
            engine.Update(0.25f);
        if (Now() < seconds)
            engine.Update(static_cast<float>(seconds - Now()));
    }
    long Count(LogId id) const { return static_cast<long>(log.Count(id)); }
    long Count(const std::string& text) const
    {
        // The list is held in a variable so that begin and end belong to the same container.
        auto texts = log.Texts();
        return std::count(texts.begin(), texts.end(), text);
    }

    // Declared before the engine, so it is built earlier and destroyed later, and captures from
    // the first line on.
    LogCapture log;
    Engine engine;
    std::shared_ptr<LocalAdNetwork> network;
    AdsManager* manager = nullptr;
    int level = 0;
};

constexpr LogId ATTEMPT = LogId::ShowInterstitial;

TEST(AdsInterstitial, GatesByLevelAndStrictlyLongerThanTheInterval)
{
    struct Case {
        const char* what;
        int level;
        double at;
        float lastAttempt; // 0: the launch value, 15
        bool attempted;
    };
    // Below level 4 nothing shows. From level 4 the gap must exceed 30 s, from level 10 it must
    // exceed 20 s: at level 10, 35.5 - 15 = 20.5 s passes, while at level 9 a gap of 25 s does
    // not. A gap equal to the limit is refused.
    const Case cases[] = {
        {"level 3 never", 3, 100.0, 0, false},
        {"level 4 at 40 s: 25 s since 15", 4, 40.0, 0, false},
        {"level 4 at 45 s: exactly 30 s", 4, 45.0, 0, false},
        {"level 4 at 46 s", 4, 46.0, 0, true},
        {"level 9 keeps the long interval", 9, 40.0, 0, false},
        {"level 10 at 35.5 s", 10, 35.5, 0, true},
        {"level 12, exactly 20 s since the last", 12, 60.0, 40.0f, false},
        {"level 12, 20.5 s since the last", 12, 60.5, 40.0f, true},
    };
    for (const Case& c : cases) {
        AdsWorld world;
        world.RunTo(5.0); // the interstitial is requested at 2 s and ready at 3 s
        ASSERT_TRUE(world.network->IsInterstitialReady("interstitial-unit")) << c.what;
        world.level = c.level;
        // Stands for an earlier attempt at that time; zero keeps the launch value set by the
        // world.
        if (c.lastAttempt > 0)
            AdsManager::lastTimeShowInterstitial = c.lastAttempt;
        const float before = AdsManager::lastTimeShowInterstitial;
        world.RunTo(c.at);
        world.manager->ShowInterstitial();
        EXPECT_EQ(world.Count(ATTEMPT), c.attempted ? 1 : 0) << c.what;
        EXPECT_EQ(world.network->Showing() != nullptr, c.attempted) << c.what;
        // A refused call must leave the time alone, or repeated calls would keep pushing the next
        // interstitial away.
        EXPECT_EQ(AdsManager::lastTimeShowInterstitial, c.attempted ? static_cast<float>(c.at) : before) << c.what;
    }
}

TEST(AdsInterstitial, AnAttemptWithNothingReadyStillRestartsTheInterval)
{
    AdsWorld world(LocalAdNetworkConfig{.initDelaySeconds = 0.0, .failRate = 1.0});
    world.level = 4;
    world.RunTo(46.0);
    world.manager->ShowInterstitial();
    EXPECT_EQ(world.Count(ATTEMPT), 1);
    EXPECT_EQ(AdsManager::lastTimeShowInterstitial, 46.0f);
    EXPECT_EQ(world.network->Showing(), nullptr);
    // Measured from the launch value 15 the gap would be 55 s and pass, so the refusal shows that
    // the empty attempt at 46 s was what counted. At 76.5 s the gap is 30.5 s and the next attempt
    // goes through.
    world.RunTo(70.0);
    world.manager->ShowInterstitial();
    EXPECT_EQ(world.Count(ATTEMPT), 1) << "24 s after the empty attempt";
    world.RunTo(76.5);
    world.manager->ShowInterstitial();
    EXPECT_EQ(world.Count(ATTEMPT), 2);
}

TEST(AdsInterstitial, ClosingOrFailingToDisplayLoadsTheNextOne)
{
    AdsWorld world;
    world.level = 5;
    world.RunTo(50.0);
    world.manager->ShowInterstitial();
    ASSERT_NE(world.network->Showing(), nullptr);
    // Calling the network directly gets past the manager's interval and provokes the display
    // failure that the manager must answer with a new load.
    world.network->ShowInterstitial("interstitial-unit"); // a second show while one is up fails to display
    world.RunTo(50.5);
    ASSERT_TRUE(world.network->Close());
    world.RunTo(52.0);
    EXPECT_TRUE(world.network->IsInterstitialReady("interstitial-unit"));
    // One load came at the start and one after the show: the failed display and the close both
    // call for the next ad, yet one more loaded line appears, not two.
    EXPECT_EQ(world.Count(LogId::InterstitialLoaded), 2);
}

// Collects the announced waits in log order. The failure reason may be one of three, since the
// network varies it, and the second group holds the seconds. The prefix goes into the pattern as
// it is, so it must not contain characters that are special in a regular expression.
std::vector<std::string> RetryDelays(const LogCapture& log, const std::string& prefix)
{
    std::vector<std::string> delays;
    const std::regex line(prefix + "(NoFill|NetworkTimeout|NetworkError)\nRetrying in ([0-9.]+)s\\.\\.\\.");
    std::smatch m;
    for (const auto& text : log.Texts())
        if (std::regex_match(text, m, line))
            delays.push_back(m[2]);
    return delays;
}

TEST(AdsRetry, BackOffDoublesUpToSixtyFourAndASuccessResetsIt)
{
    struct Case { const char* prefix; bool interstitial; };
    for (const Case c : {Case{"Load Interstitial failed: ", true}, Case{"Load RewardedAd failed: ", false}}) {
        AdsWorld world(LocalAdNetworkConfig{.initDelaySeconds = 0.0, .failRate = 1.0});
        // The rewarded video is asked for at once, the interstitial after 2 s; each load takes
        // 1 s, so the seventh failure comes 7 s plus the first six waits later, the eighth 65 s after.
        const double start = c.interstitial ? 2.0 : 0.0;
        // For the rewarded video this is 0 + 7 + 126 + 30 = 163 s: the seventh failure came near
        // 133 s and the eighth is due near 198 s, so exactly seven waits are in the log, the last
        // two both 64.
        world.RunTo(start + 7.0 + (2 + 4 + 8 + 16 + 32 + 64) + 30.0);
        EXPECT_EQ(RetryDelays(world.log, c.prefix),
                  (std::vector<std::string>{"2", "4", "8", "16", "32", "64", "64"}))
            << c.prefix;
        world.network->SetFailRate(0.0);
        // The longest wait is 64 s and a load takes 1 s, so 66 s is enough for the pending retry
        // to succeed and reset the counter.
        world.RunTo(world.Now() + 66.0);
        const int attempts = c.interstitial ? world.manager->interstitialRetryAttempt : world.manager->rewardedRetryAttempt;
        EXPECT_EQ(attempts, 0) << c.prefix;
        world.log.Clear();
        // The handlers are called directly, because the local network gives named reasons and
        // would not produce a code like this one.
        if (c.interstitial)
            world.manager->OnInterstitialLoadFailedEvent("interstitial-unit", {12345, "odd"});
        else
            world.manager->OnRewardedAdFailedEvent("rewarded-unit", {12345, "odd"});
        // A code without a name is written as its number; the wait starts again at 2 s.
        EXPECT_EQ(world.log.Texts(), std::vector<std::string>{c.prefix + std::string("12345\nRetrying in 2s...")});
    }
}

TEST(AdsRewarded, TheRewardRunsOnlyWhenWatchedToTheEnd)
{
    AdsWorld world;
    int rewards = 0;
    int stale = 0;
    // An action left over from an earlier request; the refused call below must drop it as well as
    // its own.
    AdsManager::onRewardComplete = [&] { ++stale; };
    EXPECT_FALSE(world.manager->ShowRewardedAd([&] { ++rewards; })) << "nothing is loaded yet";
    EXPECT_FALSE(AdsManager::onRewardComplete) << "no pending action is left, not even an earlier one";

    world.RunTo(2.0);
    ASSERT_TRUE(world.network->IsRewardedAdReady("rewarded-unit"));
    ASSERT_TRUE(world.manager->ShowRewardedAd([&] { ++rewards; }));
    world.RunTo(4.0);
    EXPECT_EQ(rewards, 0) << "two seconds into a five-second video";
    world.network->Close();
    world.RunTo(5.0);
    EXPECT_EQ(rewards, 0);
    // The stored action is replaced by the next request and not added to it, which is why the
    // total further down is 1 and not 2.
    EXPECT_TRUE(AdsManager::onRewardComplete) << "a video closed early keeps its action stored";

    world.RunTo(6.5); // the next video was requested on closing
    ASSERT_TRUE(world.manager->ShowRewardedAd([&] { ++rewards; }));
    // The second video starts at 6.5 s and reaches its end at 11.5 s, so the reward is paid while
    // the ad is still open; closing it afterwards must not pay again.
    world.RunTo(12.0);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(AdsManager::onRewardComplete);
    world.network->Close();
    world.RunTo(14.0);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(stale, 0);
    // Loads end at about 1 s, then one second after each close, at about 5 s and 13 s.
    EXPECT_EQ(world.Count(LogId::RewardedLoaded), 3);
}

TEST(AdsBanner, CreatedOnceTheCounterReachesTwo)
{
    AdsWorld world;
    world.RunTo(30.0);
    // Half a minute at level 0, and later ten seconds at level 1, show that the banner waits for
    // the level and not for time.
    EXPECT_EQ(world.network->CurrentBanner(), nullptr);
    world.level = 1;
    world.RunTo(40.0);
    EXPECT_EQ(world.network->CurrentBanner(), nullptr);
    world.level = 2;
    world.RunTo(42.0);
    const LocalAdNetwork::Banner* banner = world.network->CurrentBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->visible);
    EXPECT_EQ(banner->position, BannerPosition::BottomCenter);
    EXPECT_EQ(banner->backgroundColor, (AdColor{1, 1, 1, 1}));
    EXPECT_EQ(world.manager->bannerHeight, 90.0f) << "the reference screen is 1080 wide";
    EXPECT_EQ(world.Count(LogText(LogId::BannerLevel, 0, 2)), 1);
    EXPECT_EQ(world.Count(LogText(LogId::BannerId, "banner-unit")), 1);
    EXPECT_EQ(world.Count(LogId::BannerLoaded), 1);

    int destroyed = 0;
    AdsManager::onBannerAdDestroy = [&] { ++destroyed; };
    AdsManager::DestroyBanner();
    // The callback is static and refers to a local counter, so it is removed before the test
    // returns.
    AdsManager::onBannerAdDestroy = nullptr;
    // The network still holds its banner object after DestroyBanner; what changes is that it is no
    // longer visible.
    EXPECT_FALSE(world.network->CurrentBanner()->visible);
    EXPECT_EQ(destroyed, 1);
}

TEST(AdsStart, StartsTheServiceWithTheSettingsAndNeverLogsTheKey)
{
    AdsWorld world;
    world.RunTo(3.5);
    EXPECT_EQ(world.log.Ids().front(), LogId::AdsStart);
    EXPECT_TRUE(world.network->IsInitialized());
    EXPECT_EQ(world.Count(LogId::AdSdkInitialised), 1);
    for (const auto& text : world.log.Texts())
        EXPECT_EQ(text.find(KEY), std::string::npos) << text;
    // The manager's object has moved to the scene that outlives scene loads, so the ads keep
    // running from one scene to the next.
    EXPECT_EQ(world.engine.Find("Ads")->scene(), &world.engine.dontDestroyOnLoadScene());
}

// A manager destroyed while the service still holds its handlers is skipped, not called.
TEST(AdsStart, HandlersOfADestroyedManagerAreSkipped)
{
    AdsWorld world;
    world.RunTo(2.5); // the interstitial load is on its way
    // The object goes at once and not at the end of a frame, while the load requested at 2 s still
    // has half a second to run.
    DestroyImmediate(world.manager->gameObject());
    world.RunTo(5.0);
    // The network finishes the load and holds a ready ad, but the manager's loaded line is
    // missing: the event came and its handler was passed over.
    EXPECT_EQ(world.Count(LogId::InterstitialLoaded), 0);
    EXPECT_TRUE(world.network->IsInterstitialReady("interstitial-unit"));
}

} // namespace
} // namespace crease
