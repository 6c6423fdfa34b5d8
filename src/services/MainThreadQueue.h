#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace crease {

// The service stand-ins never call the game from inside their own calls or from another thread:
// they post here, and the engine's frame pumps the queue, so every SDK callback arrives on the
// main thread at a frame boundary as the game's handlers expect. Posting may happen on any thread.
class MainThreadQueue {
public:
    using Action = std::function<void()>;

    // Runs `action` at the first pump whose time is at or after `dueTime` (real seconds).
    void Post(double dueTime, Action action);
    // Runs every action that is due by `now`, earliest first and in posting order among equals.
    // Actions posted while pumping with a due time <= now run in the same pump.
    void Pump(double now);
    size_t Pending() const;
    // Moves every pending action later by `seconds`.
    void Delay(double seconds);

private:
    struct Entry {
        double dueTime;
        uint64_t order;
        Action action;
    };
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    uint64_t nextOrder = 0;
};

} // namespace crease
