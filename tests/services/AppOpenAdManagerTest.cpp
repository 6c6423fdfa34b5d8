/*
 * Drives the app-open ad manager against a local ad source and checks its flags, the ad it holds
 * and the exact log lines it writes. LoadAOA sends a request to the source, and nothing comes back
 * until the source is pumped with a later or equal time, so the tests alternate calls with steps.
 * The fixture keeps two clocks: seconds for the source's delays and a UTC value for the age of a
 * loaded ad. The last test runs the launcher inside an engine instead, where frames do the pumping
 * and pause notices trigger the shows.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "services/AppOpenAdLauncher.h"
#include "services/AppOpenAdManager.h"
#include "services/ApplicationPause.h"
#include "services/LocalAppOpenAdSource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace crease {
namespace {

using namespace std::chrono;

const std::string NO_FILL = "Local app-open ads: no fill";

// A manager on a local source with a hand-moved UTC clock; the source's real time is `t`.
struct AppOpenFixture : ::testing::Test {
    Engine engine; // ConfigOpenApp and ResumeFromAds are its own
    LocalAppOpenAdSource source{LocalAppOpenAdConfig{.initDelaySeconds = 0.0, .loadDelaySeconds = 1.0, .failRate = 0.0}};
    // 438,000 hours past the clock's epoch. It moves only when a test assigns it, so stepping the
    // source never ages an ad.
    system_clock::time_point utc = system_clock::time_point{} + hours(24 * 365 * 50);
    // Keeps a pointer to the source and a clock that reads utc through this, so both are declared
    // before it.
    AppOpenAdManager manager{{"unit-1", "unit-2", "unit-3"}, &source, [this] { return utc; }};
    LogCapture log;
    double t = 0.0;

    // With no init delay, one pump at time 0 finishes the start-up. The log is cleared last, so
    // exact comparisons begin with the test's own lines.
    void SetUp() override
    {
        source.Initialize({});
        source.Pump(0.0);
        log.Clear();
    }
    // Step(0.0) is not a no-op: it pumps again at the same time, which delivers events raised
    // since the last pump, such as displayed or closed.
    void Step(double seconds)
    {
        t += seconds;
        source.Pump(t);
    }
    long Count(LogId id) const { return static_cast<long>(log.Count(id)); }
    // Matches whole lines, not parts of them.
    long Count(const std::string& text) const
    {
        auto texts = log.Texts();
        return std::count(texts.begin(), texts.end(), text);
    }
};

TEST_F(AppOpenFixture, FirstLoadShowsAtOnceLaterLoadsWaitForResume)
{
    manager.LoadAOA();
    Step(1.0);
    ASSERT_NE(source.CurrentlyShowing(), nullptr);
    EXPECT_TRUE(manager.showFirstOpen);
    // The ad is already up in the source; the manager hears of it on this pump.
    Step(0.0);
    EXPECT_TRUE(manager.isShowingAd);
    EXPECT_EQ(Count(LogId::AppOpenDisplayed), 1);
    EXPECT_EQ(Count(LogId::AppOpenImpression), 1);
    EXPECT_EQ(Count(LogText(LogId::AppOpenPaid, "USD", 1500)), 1);

    log.Clear();
    ASSERT_TRUE(source.Close());
    Step(0.0);
    EXPECT_FALSE(manager.isShowingAd);
    EXPECT_EQ(manager.ad, nullptr);
    // Closing starts the next load, at tier 1.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"LocalAppOpenAds: unit-1 closed", LogText(LogId::AppOpenClosed),
                                                      LogText(LogId::AppOpenRequest, 1)}));
    // The second load finishes here, but the ad is only held until somebody asks for it.
    Step(1.0);
    EXPECT_NE(manager.ad, nullptr);
    EXPECT_EQ(source.CurrentlyShowing(), nullptr) << "only the first load of the process shows by itself";
    manager.ShowAdIfAvailable();
    EXPECT_NE(source.CurrentlyShowing(), nullptr);
}

TEST_F(AppOpenFixture, ThreeFailuresWalkTheTiersThenStop)
{
    source.SetFailRate(1.0);
    manager.LoadAOA();
    // Three tiers take three steps; the other two show that no fourth request follows.
    for (int i = 0; i < 5; ++i)
        Step(1.0);
    std::vector<std::string> expected;
    std::vector<LogId> ids;
    for (int tier = 1; tier <= 3; ++tier) {
        expected.insert(expected.end(), {LogText(LogId::AppOpenRequest, tier),
                                         "LocalAppOpenAds: unit-" + std::to_string(tier) + " failed to load",
                                         LogText(LogId::AppOpenLoadFailed, NO_FILL, tier), LogText(LogId::AppOpenLoadError),
                                         NO_FILL});
        // Runs parallel to the texts, five entries per tier and fifteen in all. The source's own
        // line carries no id, hence None.
        ids.insert(ids.end(), {LogId::AppOpenRequest, LogId::None, LogId::AppOpenLoadFailed, LogId::AppOpenLoadError,
                               LogId::AppOpenLoadErrorReason});
    }
    EXPECT_EQ(log.Texts(), expected);
    EXPECT_EQ(log.Ids(), ids);
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>(3, NO_FILL));
    // Back at the first tier after the last failure, so a later load starts over.
    EXPECT_EQ(manager.tierIndex, 1);
    EXPECT_EQ(manager.ad, nullptr);
}

TEST_F(AppOpenFixture, SuccessOnTierTwoResetsTheTier)
{
    source.SetFailRate(1.0);
    manager.LoadAOA();
    Step(1.0);
    EXPECT_EQ(manager.tierIndex, 2);
    // The tier 2 request is already out, so the source must decide on failure when a load ends,
    // not when it is asked for.
    source.SetFailRate(0.0);
    Step(1.0);
    EXPECT_EQ(manager.tierIndex, 1);
    EXPECT_NE(manager.ad, nullptr);
    EXPECT_EQ(Count(LogId::AppOpenLoaded), 1);
}

TEST_F(AppOpenFixture, AnAdIsFreshForLessThanFourHours)
{
    // Switched off during the load so that the first ad does not show itself and stays held for
    // the age checks.
    AppOpenAdManager::ConfigOpenApp = false;
    manager.LoadAOA();
    Step(1.0);
    AppOpenAdManager::ConfigOpenApp = true;
    ASSERT_NE(manager.ad, nullptr);
    ASSERT_EQ(source.CurrentlyShowing(), nullptr);

    struct Case { minutes age; bool available; };
    // The limit is 240 minutes and exclusive: 239 is still fresh, 240 is not.
    for (const Case c : {Case{minutes(0), true}, Case{minutes(239), true}, Case{minutes(240), false}, Case{minutes(300), false}}) {
        utc = manager.loadTime + c.age;
        EXPECT_EQ(manager.IsAdAvailable(), c.available) << c.age.count() << " min";
    }
    // The same limit through the show call. The stale ad is refused but not dropped, since the
    // same ad shows once the clock is set back to 239 minutes.
    utc = manager.loadTime + minutes(240);
    manager.ShowAdIfAvailable();
    EXPECT_EQ(source.CurrentlyShowing(), nullptr);
    utc = manager.loadTime + minutes(239);
    manager.ShowAdIfAvailable();
    EXPECT_NE(source.CurrentlyShowing(), nullptr);
}

TEST_F(AppOpenFixture, ShowWithNothingLoadedDoesNothingAndLoadsNothing)
{
    manager.ShowAdIfAvailable();
    // Five times the load delay, so a request started by the show call would have left lines in
    // the log.
    Step(5.0);
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(manager.ad, nullptr);
}

TEST_F(AppOpenFixture, ASecondShowInTheSameFrameFailsOnceAndDoublesNothing)
{
    AppOpenAdManager::ConfigOpenApp = false;
    manager.LoadAOA();
    Step(1.0);
    AppOpenAdManager::ConfigOpenApp = true;
    log.Clear();
    // Both before the ad reports itself presented, so isShowingAd is still false.
    manager.ShowAdIfAvailable();
    manager.ShowAdIfAvailable();
    Step(0.0);
    EXPECT_EQ(Count(LogId::AppOpenDisplayed), 1);
    EXPECT_EQ(Count(LogText(LogId::AppOpenPresentFailed, "Local app-open ads: another ad is showing")), 1);
    EXPECT_EQ(manager.ad, nullptr) << "a display failure drops the ad";
    // The log was cleared after the load, so this one request is the reload that the failure
    // started.
    EXPECT_EQ(Count(LogText(LogId::AppOpenRequest, 1)), 1);
    source.Close();
    Step(0.0);
    EXPECT_EQ(Count(LogId::AppOpenClosed), 1);
    EXPECT_FALSE(manager.isShowingAd);
}

// The launcher drives the engine's shared manager.
TEST(AppOpenLauncher, StartsTheServiceShowsTheFirstAdAndShowsAgainOnResume)
{
    // Installed before the engine exists, because the launcher takes the current source. The inner
    // scope ends the engine before the source is taken away again.
    auto source = std::make_shared<LocalAppOpenAdSource>(LocalAppOpenAdConfig{.initDelaySeconds = 0.0, .loadDelaySeconds = 1.0});
    AppOpenAdSdk::SetCurrent(source);
    LogCapture log;
    {
        Engine engine;
        engine.CreateGameObject("AppOpen")->AddComponent<AppOpenAdLauncher>();
        auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i)
                engine.Update(0.25f);
        };
        // Six frames of 0.25 s make 1.5 s, enough for the 1 s load.
        run(6);
        const auto& lines = log.Lines();
        const auto open = std::find_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.id == LogId::AppOpenSdkReady; });
        // The second half guards the read of open[1] below.
        ASSERT_TRUE(open != lines.end() && open + 1 != lines.end());
        EXPECT_EQ(open[1].text, LogText(LogId::AppOpenRequest, 1));
        ASSERT_NE(source->CurrentlyShowing(), nullptr) << "the first ad of the process shows at once";
        source->Close();
        run(6); // closed, and the next one loaded

        ApplicationPause::Notify(true);
        run(1);
        EXPECT_EQ(source->CurrentlyShowing(), nullptr) << "pausing shows nothing";
        // An ad is loaded and waiting, so only this flag holds back the show on resume.
        AppOpenAdManager::ResumeFromAds = true;
        ApplicationPause::Notify(false);
        run(1);
        EXPECT_EQ(source->CurrentlyShowing(), nullptr);
        AppOpenAdManager::ResumeFromAds = false;
        ApplicationPause::Notify(false);
        run(1);
        EXPECT_NE(source->CurrentlyShowing(), nullptr);
        EXPECT_EQ(engine.Find("AppOpen")->scene(), &engine.dontDestroyOnLoadScene());
        source->Close();
        run(1);
    }
    AppOpenAdSdk::SetCurrent(nullptr);
}

} // namespace
} // namespace crease
