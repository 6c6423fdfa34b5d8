/*
 * Runs coroutines that wait on the game's clocks, one slot of a pool for each. A co_await records
 * in the promise what is waited for and in which frame; Tick later asks Due about each sequence
 * and resumes those whose wait is over. Start takes the coroutine over from its TimedSequence, and
 * from then on the runner destroys it. Resuming or destroying a coroutine runs outside code that
 * may start or stop sequences, so entries are looked up again afterwards and handles carry a
 * generation that exposes reused slots.
 */
#include "engine/TimedSequence.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "core/Lifetime.h"
#include "core/Log.h"
#include "engine/Time.h"

namespace crease {

namespace {
// 18 frames of 1/60 s add up to a hair under 0.3 s; such a wait is over.
constexpr double END_TOLERANCE = 1e-6;

// An exception must not unwind through the engine's frame; the sequence ends with an error line.
void ReportFailure(const std::exception_ptr& failure)
{
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it here is how its message is
        // reached.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        Log::Error(std::string("a timed sequence stopped on an error: ") + e.what());
    } catch (...) {
        Log::Error("a timed sequence stopped on an error");
    }
}

TimedSequenceRunner& RunnerOf(TimedSequence::Handle handle)
{
    // Start sets the runner before the first resume, so each co_await inside a started sequence
    // finds it.
    assert(handle.promise().runner != nullptr && "a timed sequence waits only once started");
    return *handle.promise().runner;
}
} // namespace

TimedSequence& TimedSequence::operator=(TimedSequence&& other) noexcept
{
    if (this != &other) {
        // The coroutine held so far is owned here and would leak if its handle were just
        // overwritten.
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = nullptr;
    }
    return *this;
}

TimedSequence::~TimedSequence()
{
    if (handle) handle.destroy();
}

void WaitForSeconds::await_suspend(TimedSequence::Handle handle) const
{
    auto& promise = handle.promise();
    const Time& time = RunnerOf(handle).time();
    promise.wait = TimedSequence::WaitKind::ScaledSeconds;
    // An absolute time on the scaled clock: a wait of 0.3 s begun at 2.0 ends at 2.3, and does not
    // get closer while the scale is 0.
    promise.until = time.time() + static_cast<double>(seconds);
    promise.suspendedFrame = time.frameCount();
}

void WaitForSecondsRealtime::await_suspend(TimedSequence::Handle handle) const
{
    auto& promise = handle.promise();
    const Time& time = RunnerOf(handle).time();
    promise.wait = TimedSequence::WaitKind::RealSeconds;
    promise.until = time.realtimeSinceStartup() + static_cast<double>(seconds);
    promise.suspendedFrame = time.frameCount();
}

void WaitUntil::await_suspend(TimedSequence::Handle handle)
{
    auto& promise = handle.promise();
    promise.wait = TimedSequence::WaitKind::Until;
    // Moved into the promise, where Due can call it each frame without knowing the awaiter.
    promise.condition = std::move(condition);
    promise.suspendedFrame = RunnerOf(handle).time().frameCount();
}

void WaitForFrame::await_suspend(TimedSequence::Handle handle) const
{
    auto& promise = handle.promise();
    promise.wait = TimedSequence::WaitKind::Frame;
    promise.suspendedFrame = RunnerOf(handle).time().frameCount();
}

bool SequenceHandle::IsRunning() const
{
    return runner != nullptr && runner->IsRunning(*this);
}

void SequenceHandle::Stop()
{
    if (runner != nullptr) runner->Stop(*this);
}

TimedSequenceRunner::~TimedSequenceRunner()
{
    StopEverything();
}

SequenceHandle TimedSequenceRunner::Start(const LifetimeTracked* owner, TimedSequence sequence)
{
    // From here on `sequence` holds nothing, so its destructor leaves the coroutine alone.
    TimedSequence::Handle coroutine = sequence.Release();
    if (!coroutine) return {};
    if (owner != nullptr && !owner->IsAlive()) {
        coroutine.destroy();
        return {};
    }
    const auto [index, generation] = entries.Acquire();
    Entry& entry = entries[index];
    entry.coroutine = coroutine;
    entry.hasOwner = owner != nullptr;
    entry.owner = owner != nullptr ? owner->LifetimeToken() : std::weak_ptr<const void>();
    // Kept beside the weak pointer for StopAll, which only compares the address and never follows
    // it.
    entry.ownerAddress = owner;
    entry.resuming = false;
    entry.stopRequested = false;
    coroutine.promise().runner = this;
    // Listed before the first run, so that sequences started during that run come after this one.
    order.emplace_back(index, generation);
    // The sequence may finish in this call, and the handle returned below is then already stale.
    // `entry` must not be used after it, as the table may have moved.
    Resume(index);
    return SequenceHandle(this, index, generation);
}

bool TimedSequenceRunner::Due(const TimedSequence::promise_type& promise) const
{
    // Holds a sequence back for the rest of the frame it suspended in, which is what makes a wait
    // of 0 s last until the next one.
    if (clock.frameCount() <= promise.suspendedFrame) return false;
    switch (promise.wait) {
    case TimedSequence::WaitKind::ScaledSeconds: return clock.time() >= promise.until - END_TOLERANCE;
    case TimedSequence::WaitKind::RealSeconds: return clock.realtimeSinceStartup() >= promise.until - END_TOLERANCE;
    case TimedSequence::WaitKind::Until: return !promise.condition || promise.condition();
    case TimedSequence::WaitKind::Frame:
    case TimedSequence::WaitKind::None: return true;
    }
    return true;
}

void TimedSequenceRunner::Resume(std::uint32_t index)
{
    TimedSequence::Handle coroutine = entries[index].coroutine;
    auto& promise = coroutine.promise();
    promise.wait = TimedSequence::WaitKind::None;
    // Drops the finished condition together with whatever it captured.
    promise.condition = nullptr;
    entries[index].resuming = true;
    coroutine.resume();
    // The sequence may have started others and moved the table.
    Entry& entry = entries[index];
    entry.resuming = false;
    if (coroutine.done() || entry.stopRequested) {
        // The final suspend keeps the promise alive after the coroutine ends. The exception is
        // copied out because Free destroys that promise.
        std::exception_ptr failure = promise.failure;
        Free(index);
        if (failure) ReportFailure(failure);
    }
}

void TimedSequenceRunner::Free(std::uint32_t index)
{
    TimedSequence::Handle coroutine = entries.Release(index).coroutine;
    // Last: the frame's locals are destroyed here and may call back into the runner.
    if (coroutine) coroutine.destroy();
}

void TimedSequenceRunner::Tick()
{
    // Entries freed during a tick stay in `order` as stale pairs. Only the outermost tick removes
    // them, since erasing earlier would shift the positions an outer loop is still counting
    // through.
    struct TickGuard {
        TimedSequenceRunner& runner;
        explicit TickGuard(TimedSequenceRunner& r) : runner(r) { ++runner.ticking; }
        ~TickGuard()
        {
            if (--runner.ticking == 0) {
                std::erase_if(runner.order, [this](const auto& item) {
                    return runner.entries.Find(item.first, item.second) == nullptr;
                });
            }
        }
    } guard(*this);

    // Fixed before the loop: a sequence started during this tick has already run to its first wait
    // and is not due before the next frame.
    const std::size_t count = order.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied out, because a resumed sequence may start another and make `order` reallocate.
        const auto [index, generation] = order[i];
        const Entry* entry = entries.Find(index, generation);
        if (entry == nullptr || !entry->coroutine) continue;
        // Checked before Due, so neither the sequence nor its condition runs again once the owner
        // is gone.
        if (entry->hasOwner && entry->owner.expired()) {
            Free(index);
            continue;
        }
        if (Due(entry->coroutine.promise())) Resume(index);
    }
}

bool TimedSequenceRunner::IsRunning(SequenceHandle handle) const
{
    const Entry* entry = entries.Find(handle.index, handle.generation);
    // A sequence that has asked for its own stop counts as ended, though its slot stays in use
    // until it suspends.
    return entry != nullptr && entry->coroutine && !entry->stopRequested;
}

void TimedSequenceRunner::Stop(SequenceHandle handle)
{
    if (!IsRunning(handle)) return;
    Entry& entry = entries[handle.index];
    // A sequence that stops itself is freed once it has suspended, not under its own feet.
    if (entry.resuming)
        entry.stopRequested = true;
    else
        Free(handle.index);
}

int TimedSequenceRunner::StopAll(const LifetimeTracked* owner)
{
    // Sequences without an owner store a null address, so without this test a null argument would
    // stop all of them.
    if (owner == nullptr) return 0;
    // Gathered first: a stopped sequence's locals may start others while they are destroyed.
    std::vector<SequenceHandle> victims;
    for (const auto& [index, generation] : order) {
        const Entry* entry = entries.Find(index, generation);
        if (entry != nullptr && entry->coroutine && entry->ownerAddress == owner)
            victims.push_back(SequenceHandle(this, index, generation));
    }
    // Destroying one victim may end another; its handle is stale by then and Stop ignores it,
    // though the count returned still includes it.
    for (SequenceHandle& handle : victims) Stop(handle);
    return static_cast<int>(victims.size());
}

void TimedSequenceRunner::StopEverything()
{
    // By index: a freed sequence's locals may start others, which can grow the table.
    for (std::uint32_t i = 0; i < entries.Capacity(); ++i) {
        // A sequence that is being resumed is passed over, as destroying a coroutine that is not
        // suspended is undefined.
        if (entries.IsLive(i) && entries[i].coroutine && !entries[i].resuming) Free(i);
    }
}

} // namespace crease
