/*
 * Runs coroutines that wait for time, frames or conditions, and checks in which frame each one
 * resumes and what ends it. StartSequence ties a sequence to an owner component and runs it up to
 * its first real wait; from then on each engine.Update may resume it. Sequences report back by
 * appending to a list, and RunningCount shows whether finished or stopped ones are gone. The
 * sequences are lambdas kept in named variables or in the case table, because a coroutine reaches
 * its captures through the lambda object, which must outlive it.
 */
#include "engine/TimedSequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"

namespace crease {
namespace {

// At this step, n seconds of unscaled time take n * 60 updates.
constexpr float STEP = 1.0f / 60.0f;

struct Owner : Component {};

// Members initialise in the order they are declared: engine must come first, because systems
// refers into it and owner is created by it.
class TimedSequenceTest : public ::testing::Test {
protected:
    Engine engine;
    FrameSystems& systems = FrameSystems::Of(engine);
    Owner* owner = engine.CreateGameObject("owner")->AddComponent<Owner>();
    std::vector<std::string> log;

    // The frame (1-based) in which the next Update happens.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) engine.Update(STEP);
    }
    std::int64_t frame() const { return systems.time.frameCount(); }
};

// Each wait, started between frames 0 and 1, resumes in the frame the table gives.
TEST_F(TimedSequenceTest, EachWaitResumesInItsFrame)
{
    // resumedIn counts frames from the start of the case. The sequence keeps references to make's
    // arguments, so these must live until it ends.
    struct Case {
        std::string name;
        float timeScale;
        std::function<TimedSequence(std::vector<std::int64_t>&, FrameSystems&, bool&)> make;
        std::int64_t resumedIn;
    };
    const std::vector<Case> cases = {
        {"scaled seconds", 1.0f,
         [](auto& at, FrameSystems& s, bool&) -> TimedSequence {
             // 0.3 s at 1/60 s a frame is 18 frames; the next case runs time at half speed and
             // needs 36.
             co_await WaitForSeconds(0.3f);
             at.push_back(s.time.frameCount());
         },
         18},
        {"scaled seconds at half speed", 0.5f,
         [](auto& at, FrameSystems& s, bool&) -> TimedSequence {
             co_await WaitForSeconds(0.3f);
             at.push_back(s.time.frameCount());
         },
         36},
        {"real seconds while paused", 0.0f,
         [](auto& at, FrameSystems& s, bool&) -> TimedSequence {
             // With a time scale of 0 scaled time stands still, so only a wait on real time can
             // end: 60 frames for one second.
             co_await WaitForSecondsRealtime(1.0f);
             at.push_back(s.time.frameCount());
         },
         60},
        {"zero seconds is one frame", 1.0f,
         [](auto& at, FrameSystems& s, bool&) -> TimedSequence {
             // A wait of zero length still gives up the current frame, unlike WaitUntil on a
             // condition that already holds.
             co_await WaitForSeconds(0.0f);
             at.push_back(s.time.frameCount());
         },
         1},
        {"a frame", 1.0f,
         [](auto& at, FrameSystems& s, bool&) -> TimedSequence {
             co_await WaitForFrame{};
             at.push_back(s.time.frameCount());
             co_await WaitForFrame{};
             at.push_back(s.time.frameCount());
         },
         2},
        {"until a condition", 1.0f,
         [](auto& at, FrameSystems& s, bool& flag) -> TimedSequence {
             co_await WaitUntil([&flag] { return flag; });
             at.push_back(s.time.frameCount());
         },
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one engine, so each sets its own scale and measures from base, as the
        // frame count keeps rising.
        systems.time.SetTimeScale(c.timeScale);
        const std::int64_t base = frame();
        std::vector<std::int64_t> at;
        bool flag = false;
        StartSequence(owner, c.make(at, systems, flag));
        // 80 frames leave room beyond the longest wait of 60, so a late resume is reported with
        // its frame number.
        for (int i = 0; i < 80; ++i) {
            if (frame() - base == 10) flag = true; // holds from the 11th frame's resume on
            Frames(1);
        }
        // Has to stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at.back() - base, c.resumedIn);
        EXPECT_EQ(systems.sequences.RunningCount(), 0u);
    }
}

TEST_F(TimedSequenceTest, RunsAtOnceUpToItsFirstWaitAndSkipsConditionsThatAlreadyHold)
{
    auto sequence = [this]() -> TimedSequence {
        log.push_back("before");
        co_await WaitUntil([] { return true; });
        log.push_back("no wait");
        co_await WaitForSeconds(0.1f);
        log.push_back("after");
    };
    // Both lines are in the log when this returns, with no Update in between: the true condition
    // does not suspend, and the 0.1 s wait is the first that does.
    SequenceHandle handle = StartSequence(owner, sequence());
    EXPECT_EQ(log, (std::vector<std::string>{"before", "no wait"}));
    EXPECT_TRUE(handle.IsRunning());
    // 0.1 s is six steps of 1/60 s.
    Frames(6);
    EXPECT_EQ(log.back(), "after");
    EXPECT_FALSE(handle.IsRunning());
}

// Reports its own destruction through a flag that must outlive it. As a local of a coroutine, it
// shows when the coroutine's frame is freed.
struct Witness {
    explicit Witness(bool& flag) : destroyed(flag) {}
    ~Witness() { destroyed = true; }
    bool& destroyed;
};

// A sequence stops for good with its owner, and its frame (with its locals) is released.
TEST_F(TimedSequenceTest, StopsWithItsOwner)
{
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        Owner* doomed = engine.CreateGameObject("doomed")->AddComponent<Owner>();
        bool localsGone = false;
        auto sequence = [this, &localsGone]() -> TimedSequence {
            // The loop below never ends, so this destructor can run only when the suspended frame
            // itself is destroyed.
            Witness witness(localsGone);
            for (;;) {
                co_await WaitForFrame{};
                log.push_back("tick");
            }
        };
        // Both passes write to the same log, and the counts below assume it starts empty.
        log.clear();
        SequenceHandle handle = StartSequence(doomed, sequence());
        Frames(3);
        EXPECT_EQ(log.size(), 3u);
        if (immediate)
            engine.DestroyImmediate(doomed->gameObject());
        else
            engine.Destroy(doomed->gameObject());
        // A sequence that outlived its owner would reach six ticks here.
        Frames(3);
        // A deferred destroy lands at the end of the frame it was asked in, after that frame's resume.
        EXPECT_EQ(log.size(), immediate ? 3u : 4u);
        EXPECT_TRUE(localsGone);
        EXPECT_FALSE(handle.IsRunning());
    }
}

TEST_F(TimedSequenceTest, StopByHandleFromOutsideAndFromWithin)
{
    SequenceHandle self;
    // self is captured by reference because the handle exists only after StartSequence returns.
    // The first wait puts off the Stop call until that assignment is done.
    auto stopsItself = [this, &self]() -> TimedSequence {
        co_await WaitForFrame{};
        log.push_back("stopping");
        self.Stop();
        co_await WaitForFrame{};
        log.push_back("never");
    };
    auto waitsLong = [this]() -> TimedSequence {
        co_await WaitForSeconds(10.0f);
        log.push_back("never either");
    };
    self = StartSequence(owner, stopsItself());
    SequenceHandle other = StartSequence(owner, waitsLong());
    Frames(2);
    other.Stop();
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"stopping"}));
    // Five frames are far short of the 600 that ten seconds take, so this count, not the log,
    // shows that the long wait was stopped.
    EXPECT_EQ(systems.sequences.RunningCount(), 0u);

    // The handles are dropped at once, yet both sequences keep running until StopSequences ends
    // them and returns how many there were.
    StartSequence(owner, waitsLong());
    StartSequence(owner, waitsLong());
    EXPECT_EQ(StopSequences(owner), 2);
}

TEST_F(TimedSequenceTest, AFailureEndsOnlyThatSequenceWithAnErrorLine)
{
    // Throws after a wait, so the exception arises while Update resumes the sequence, not inside
    // StartSequence.
    auto failing = []() -> TimedSequence {
        co_await WaitForFrame{};
        throw std::runtime_error("broken step");
    };
    // Needs one frame more than the failing sequence lives, so its line proves that updates go on
    // after the error.
    auto healthy = [this]() -> TimedSequence {
        co_await WaitForFrame{};
        co_await WaitForFrame{};
        log.push_back("still running");
    };
    LogCapture capture;
    StartSequence(owner, failing());
    StartSequence(owner, healthy());
    Frames(2);
    EXPECT_EQ(capture.Texts(LogLevel::Error), (std::vector<std::string>{"a timed sequence stopped on an error: broken step"}));
    EXPECT_EQ(log, (std::vector<std::string>{"still running"}));
    EXPECT_EQ(systems.sequences.RunningCount(), 0u);
}

} // namespace
} // namespace crease
