/*
 * Runs TelemetryManager inside an Engine against a LocalAnalytics whose output is kept in memory
 * as JSON lines, and compares those lines. A started manager asks for the dependency status, and
 * the answer arrives half a second later in game time. Events logged before that are dropped;
 * later ones are queued and sent one per frame. The start flag, the queue, the current SDK, the
 * data sink and the level source are process-wide, so the fixture sets them before each test and
 * clears the last three afterwards.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "services/GameAnalytics.h"
#include "services/LocalAnalytics.h"
#include "services/PlayerLevel.h"
#include "services/RemoteConfigManager.h"
#include "services/ServiceDataSink.h"
#include "services/TelemetryManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace crease {
namespace {

using namespace std::chrono;

// 2026-12-23T03:50:07.250Z
const system_clock::time_point FIXED_UTC = system_clock::time_point{} + seconds(1797997807) + milliseconds(250);

struct Telemetry : ::testing::Test {
    std::shared_ptr<MemoryDataSink> sink = std::make_shared<MemoryDataSink>();
    Engine engine;
    LogCapture log;

    void Install(DependencyStatus status)
    {
        // The clock is fixed, so whole output lines, timestamp included, can be compared as text.
        AnalyticsSdk::SetCurrent(std::make_shared<LocalAnalytics>(
            LocalAnalyticsConfig{.dependencyStatus = status, .dependencyCheckSeconds = 0.5}, [] { return FIXED_UTC; }));
    }
    Telemetry()
    {
        // An earlier test in the same process may have left this set, and a set flag makes the
        // next start an error.
        TelemetryManager::started = false;
        TelemetryManager::logQueue().clear();
        ServiceDataSink::SetCurrent(sink);
        PlayerLevel::SetSource([] { return 7; });
        Install(DependencyStatus::Available);
    }
    // The body runs before the members are destroyed, so the engine and its components go away
    // with no SDK, sink or level source installed.
    ~Telemetry() override
    {
        AnalyticsSdk::SetCurrent(nullptr);
        ServiceDataSink::SetCurrent(nullptr);
        PlayerLevel::SetSource(nullptr);
    }
    TelemetryManager* Spawn() { return engine.CreateGameObject("Telemetry")->AddComponent<TelemetryManager>(); }
    void Frame() { engine.Update(static_cast<float>(Time::FIXED_STEP)); }
    const std::vector<std::string>& Lines() const { return sink->Lines("events.jsonl"); }
    // Skips lines without an "event" field, such as the user property, so a test can look at the
    // order of events alone.
    std::vector<std::string> EventNames() const
    {
        std::vector<std::string> names;
        for (const auto& line : Lines()) {
            auto json = nlohmann::json::parse(line);
            if (json.contains("event"))
                names.push_back(json["event"]);
        }
        return names;
    }
};

TEST_F(Telemetry, EventsBeforeTheServiceIsReadyAreDroppedLaterOnesGoOnePerFrameInOrder)
{
    TelemetryManager* manager = Spawn();
    Frame(); // starts the dependency check, which answers after 0.5 s
    TelemetryManager::LogEvent("early", {{"level", 1}});
    // Gives up after 2 s of game time, so a check that is not answered fails the next assertion
    // instead of looping forever.
    while (!manager->TelemetryInitialized() && GameTime().realtimeSinceStartup() < 2.0)
        Frame();
    ASSERT_TRUE(manager->TelemetryInitialized());
    EXPECT_EQ(manager->dependencyStatus, 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(EventNames().empty()) << "an event logged before the service was ready is never sent";

    TelemetryManager::LogEvent("win", {{"level", 8}});
    TelemetryManager::LogEvent("ads_interstitial", {{"level", 8}, {"why", "Next Level"}});
    TelemetryManager::LogEvent("third", {});
    Frame();
    EXPECT_EQ(EventNames(), std::vector<std::string>{"win"});
    Frame();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"win", "ads_interstitial"}));
    Frame();
    // One frame more than there are events, to show that an event is not sent twice.
    Frame();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"win", "ads_interstitial", "third"}));
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(Telemetry, LinesOfEventsAndTheUserProperty)
{
    TelemetryManager* manager = Spawn();
    while (!manager->TelemetryInitialized() && GameTime().realtimeSinceStartup() < 2.0)
        Frame();
    TelemetryManager::LogEvent("ads_rewardvideo",
                               {{"level", 7}, {"why", "Unlock Theme"}, {"id", "3"}, TelemetryManager::BoolParameter("shown", true)});
    Frame();
    // The user property comes first, with the level 7 from the fixture's source. In the event,
    // numbers stay numbers, "3" stays a text and the bool arrives as 1.
    const std::vector<std::string> expected = {
        R"({"time":"2026-12-23T03:50:07.250Z","userProperty":"ml","value":"7"})",
        R"({"time":"2026-12-23T03:50:07.250Z","event":"ads_rewardvideo","parameters":{"level":7,"why":"Unlock Theme","id":"3","shown":1}})",
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(Telemetry, AnUnavailableServiceSendsNothingEver)
{
    // Replaces the fixture's available service before the manager starts and asks for its status.
    Install(DependencyStatus::UnavailableMissing);
    TelemetryManager* manager = Spawn();
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(manager->dependencyStatus, 3);
    EXPECT_FALSE(manager->TelemetryInitialized());
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Error, LogText(LogId::AnalyticsUnavailable, "UnavailableMissing"),
                                                  LogId::AnalyticsUnavailable}}));
    TelemetryManager::LogEvent("win", {{"level", 7}});
    TelemetryManager::Log("crash note");
    TelemetryManager::SetCrashReportKey("k", "v");
    // These frames give a wrongly queued event the chance to go out before the sink is checked.
    Frame();
    Frame();
    EXPECT_TRUE(Lines().empty()) << "neither events nor the user property";
    EXPECT_TRUE(sink->Lines("crash-log.jsonl").empty());
    EXPECT_TRUE(sink->Lines("crash-keys.jsonl").empty());
}

TEST_F(Telemetry, WithoutAManagerAnEventIsDroppedWithAWarning)
{
    TelemetryManager::LogEvent("win", {{"level", 1}});
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Warning, "TelemetryManager: no telemetry manager, event dropped: win"}}));
    EXPECT_TRUE(TelemetryManager::logQueue().empty());
}

TEST_F(Telemetry, ASecondStartInTheProcessIsRefused)
{
    Spawn();
    Frame();
    // Destroying the manager does not clear the start flag, so the second one is refused although
    // it is then alone.
    DestroyImmediate(engine.Find("Telemetry"));
    Spawn();
    Frame();
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"TelemetryManager has already been started in this process"});
}

// The crash reporter is best effort: a failure inside it must not reach the caller.
TEST_F(Telemetry, CrashReporterLinesAndSwallowedFailures)
{
    struct Throwing : LocalAnalytics {
        using LocalAnalytics::LocalAnalytics;
        void CrashLog(std::string_view) override { throw std::runtime_error("reporter down"); }
    };
    TelemetryManager* manager = Spawn();
    while (!manager->TelemetryInitialized() && GameTime().realtimeSinceStartup() < 2.0)
        Frame();
    TelemetryManager::Log("level 3 restarted");
    TelemetryManager::SetCrashReportKey("theme", "2");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{LogText(LogId::TelemetryMessage, "level 3 restarted")});
    EXPECT_EQ(sink->Lines("crash-log.jsonl"),
              std::vector<std::string>{R"({"time":"2026-12-23T03:50:07.250Z","message":"level 3 restarted"})"});
    EXPECT_EQ(sink->Lines("crash-keys.jsonl"),
              std::vector<std::string>{R"({"time":"2026-12-23T03:50:07.250Z","key":"theme","value":"2"})"});

    // Swapped in after initialisation, so that Log gets as far as the throwing call; with an
    // unavailable service it would write nothing.
    AnalyticsSdk::SetCurrent(std::make_shared<Throwing>());
    EXPECT_NO_THROW(TelemetryManager::Log("again"));
}

TEST(AnalyticsFacade, LevelFilterAndRemoteConfigDefaults)
{
    struct Case { int level; bool logged; };
    // One edge lies between 20 and 21. Above it some levels still pass: 30 and 200 do, 25 and 210
    // do not, so being a multiple of 5 or of 10 is not enough.
    for (const Case c : {Case{1, true}, Case{20, true}, Case{21, false}, Case{25, false}, Case{30, true}, Case{200, true},
                         Case{210, false}})
        EXPECT_EQ(GameAnalytics::shouldLogAtLevel(c.level), c.logged) << c.level;
    EXPECT_EQ(RemoteConfigManager::InitializeRemoteConfig(),
              (std::vector<std::pair<std::string, int>>{{"time_interval", 15}, {"ad_start_level", 3}, {"ad_level_count", 1}}));
}

} // namespace
} // namespace crease
