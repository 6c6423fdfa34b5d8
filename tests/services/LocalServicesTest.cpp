/*
 * Feeds a queue and a simulated ad network with times chosen by the test, so no result depends on
 * a real clock. In both, a request made between pumps is answered from a later Pump call, whose
 * argument is the current time in seconds. The queue test checks order and thread. The network
 * tests check that load failures repeat from a seed and that delays count from the last pumped
 * time.
 */
#include "services/LocalAdNetwork.h"
#include "services/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace crease {
namespace {

TEST(MainThreadQueue, ActionsPostedAnywhereRunOnThePumpingThreadInDueOrder)
{
    MainThreadQueue queue;
    std::vector<std::pair<int, std::thread::id>> ran;
    // `n` is copied because the action runs after this call has returned; `ran` is held by
    // reference so that order and thread end up in one list.
    auto record = [&](int n) { return [&, n] { ran.emplace_back(n, std::this_thread::get_id()); }; };
    queue.Post(2.0, record(3));
    std::thread other([&] {
        queue.Post(1.0, record(1));
        queue.Post(1.0, record(2));
    });
    other.join();
    queue.Post(0.5, [&] { queue.Post(0.5, record(0)); }); // posted while pumping, already due
    EXPECT_TRUE(ran.empty()) << "nothing runs inside Post";
    // Due times up to 1.5 run: the action at 0.5 posts record(0) into this same pump, then the two
    // at 1.0 follow in posting order, while 2.0 stays pending.
    queue.Pump(1.5);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, 0);
    EXPECT_EQ(ran[1].first, 1);
    EXPECT_EQ(ran[2].first, 2);
    for (const auto& r : ran)
        EXPECT_EQ(r.second, std::this_thread::get_id());
    EXPECT_EQ(queue.Pending(), 1u);
}

// Which of `loads` interstitial requests, one after another, filled.
std::vector<bool> Outcomes(uint64_t seed, int loads)
{
    LocalAdNetwork network({.initDelaySeconds = 0.0, .interstitialLoadDelaySeconds = 1.0, .failRate = 0.5, .seed = seed});
    std::vector<bool> filled;
    network.AddInterstitialLoadedHandler([&](const std::string&, const AdInfo&) { filled.push_back(true); });
    network.AddInterstitialLoadFailedHandler([&](const std::string&, const AdErrorInfo& error) {
        EXPECT_TRUE(AdErrorCodeName(error.code).has_value()) << error.code;
        filled.push_back(false);
    });
    network.InitializeSdk();
    network.Pump(0.0);
    for (int i = 0; i < loads; ++i) {
        network.LoadInterstitial("unit");
        // The load made at time i has a delay of 1 s, so the pump at i + 1 settles it.
        network.Pump(i + 1.0);
        // A filled ad is shown and closed so that the next pass starts with none ready.
        if (network.IsInterstitialReady("unit")) {
            network.ShowInterstitial("unit");
            network.Close();
        }
    }
    return filled;
}

TEST(LocalAdNetwork, FailuresRepeatExactlyFromTheSeed)
{
    const auto first = Outcomes(42, 60);
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(Outcomes(42, 60), first);
    const auto fills = std::count(first.begin(), first.end(), true);
    // At a fail rate of 0.5 about 30 of the 60 loads should fill; 15 and 45 leave wide room.
    EXPECT_GT(fills, 15);
    EXPECT_LT(fills, 45);
    EXPECT_NE(Outcomes(43, 60), first);
}

TEST(LocalAdNetwork, LoadsCountTheirDelayFromTheFirstPumpAndNeverAnswerInsideTheCall)
{
    LocalAdNetwork network({.initDelaySeconds = 0.5, .interstitialLoadDelaySeconds = 1.0});
    bool initialised = false;
    network.AddSdkInitializedHandler([&](const AdSdkConfiguration&) { initialised = true; });
    network.InitializeSdk(); // asked for long before the first frame reaches it
    EXPECT_FALSE(initialised);
    network.Pump(100.0);
    EXPECT_FALSE(initialised) << "half a second from the first pump, not from zero";
    network.Pump(100.5);
    EXPECT_TRUE(initialised);

    int loaded = 0;
    network.AddInterstitialLoadedHandler([&](const std::string&, const AdInfo&) { ++loaded; });
    network.LoadInterstitial("unit");
    network.LoadInterstitial("unit"); // one load per unit at a time
    EXPECT_EQ(loaded, 0);
    // The load was made at pumped time 100.5, so it is due at 101.5 and this is just too early.
    network.Pump(101.4);
    EXPECT_FALSE(network.IsInterstitialReady("unit"));
    network.Pump(101.5);
    EXPECT_TRUE(network.IsInterstitialReady("unit"));
    EXPECT_EQ(loaded, 1);

    int failedToShow = 0;
    network.AddRewardedDisplayFailedHandler([&](const std::string&, const AdErrorInfo& e, const AdInfo&) {
        EXPECT_EQ(e.code, static_cast<int>(AdErrorCode::AdNotReady));
        ++failedToShow;
    });
    network.ShowRewardedAd("unit");
    EXPECT_EQ(failedToShow, 0);
    EXPECT_EQ(network.Showing(), nullptr);
    // The time has not moved since the last pump: the failure has no delay of its own but still
    // waits for a pump.
    network.Pump(101.5);
    EXPECT_EQ(failedToShow, 1);
}

} // namespace
} // namespace crease
