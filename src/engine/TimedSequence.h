#pragma once

#include "core/SlotPool.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace crease {

class LifetimeTracked;
class Time;
class TimedSequenceRunner;

// A timed sequence is a coroutine that returns TimedSequence and waits with co_await:
//
//   TimedSequence SplashScreen::Fill() {
//       bar->SetValue(0.2f);
//       co_await WaitForSeconds(0.3f);
//       co_await WaitUntil([] { return PlayerPrefsManager::currentLevel() > 1; });
//   }
//   ...
//   StartSequence(this, Fill());
//
// Starting one runs it at once up to its first wait, like a call; later it resumes from the
// engine's frame, after the components' updates. A sequence stops for good, without running
// further, once its owner (usually the component that started it) is destroyed. Write sequences
// as member functions or free functions: a lambda coroutine keeps only a pointer to its closure,
// so its captures must outlive it. An exception thrown inside a sequence ends that sequence with
// an error line; it never unwinds through the frame loop.
class TimedSequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, ScaledSeconds, RealSeconds, Until, Frame };

    struct promise_type {
        TimedSequenceRunner* runner = nullptr;
        WaitKind wait = WaitKind::None;
        double until = 0.0;
        std::int64_t suspendedFrame = 0;
        std::function<bool()> condition;
        std::exception_ptr failure;

        TimedSequence get_return_object() { return TimedSequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };

    TimedSequence(TimedSequence&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    TimedSequence& operator=(TimedSequence&& other) noexcept;
    TimedSequence(const TimedSequence&) = delete;
    TimedSequence& operator=(const TimedSequence&) = delete;
    // A sequence that was never started is dropped without running.
    ~TimedSequence();

private:
    friend class TimedSequenceRunner;
    explicit TimedSequence(Handle h) : handle(h) {}
    Handle Release()
    {
        Handle h = handle;
        handle = nullptr;
        return h;
    }
    Handle handle;
};

// The waits. Seconds are measured from the moment of the co_await; every wait lasts at least
// until the next frame, so a wait of 0 s is one frame.
struct WaitForSeconds {
    explicit WaitForSeconds(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle handle) const;
    void await_resume() const noexcept {}
};

// Real time: runs on while the game's time scale is 0.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle handle) const;
    void await_resume() const noexcept {}
};

// Checked when awaited (no wait if it already holds), then once per frame.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> condition) : condition(std::move(condition)) {}
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(TimedSequence::Handle handle);
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct WaitForFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle handle) const;
    void await_resume() const noexcept {}
};

// A handle to a started sequence: slot index plus generation; stale once the sequence has ended
// or been stopped.
class SequenceHandle {
public:
    SequenceHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    void Stop();

private:
    friend class TimedSequenceRunner;
    SequenceHandle(TimedSequenceRunner* runner, std::uint32_t index, std::uint32_t generation)
        : runner(runner), index(index), generation(generation)
    {
    }
    TimedSequenceRunner* runner = nullptr;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

// Runs the timed sequences of one engine against its clocks.
class TimedSequenceRunner {
public:
    explicit TimedSequenceRunner(const Time& time) : clock(time) {}
    ~TimedSequenceRunner();
    TimedSequenceRunner(const TimedSequenceRunner&) = delete;
    TimedSequenceRunner& operator=(const TimedSequenceRunner&) = delete;

    // `owner` may be null for a sequence that belongs to nothing; a dead owner starts nothing.
    SequenceHandle Start(const LifetimeTracked* owner, TimedSequence sequence);
    // Resumes every sequence whose wait is over, in the order they were started.
    void Tick();

    bool IsRunning(SequenceHandle handle) const;
    void Stop(SequenceHandle handle);
    int StopAll(const LifetimeTracked* owner);
    void StopEverything();
    std::size_t RunningCount() const { return entries.LiveCount(); }

    const Time& time() const { return clock; }

private:
    struct Entry {
        TimedSequence::Handle coroutine;
        std::weak_ptr<const void> owner;
        const LifetimeTracked* ownerAddress = nullptr;
        bool hasOwner = false;
        bool resuming = false;
        bool stopRequested = false;
    };

    bool Due(const TimedSequence::promise_type& promise) const;
    // Resumes slot `index`; afterwards the slot is freed if the sequence ended or was stopped.
    void Resume(std::uint32_t index);
    void Free(std::uint32_t index);

    const Time& clock;
    SlotPool<Entry> entries;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
    int ticking = 0;
};

} // namespace crease
