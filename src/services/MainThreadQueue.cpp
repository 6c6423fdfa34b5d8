/*
 * Keeps posted actions in an unsorted vector under one mutex; each pump repeatedly picks, removes
 * and runs the earliest due one until none is due.
 */
#include "services/MainThreadQueue.h"

#include <algorithm>

namespace crease {

void MainThreadQueue::Post(double dueTime, Action action)
{
    std::lock_guard lock(mutex);
    entries.push_back({dueTime, nextOrder++, std::move(action)});
}

void MainThreadQueue::Pump(double now)
{
    for (;;) {
        Action next;
        {
            std::lock_guard lock(mutex);
            auto due = entries.end();
            // The whole list is scanned again each round, since the last action may have changed
            // it. With now = 5 and entries (due 3, order 1), (due 3, order 0), (due 6, order 2),
            // order 0 runs, then order 1, and the third stays.
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->dueTime <= now && (due == entries.end() || it->dueTime < due->dueTime ||
                                           (it->dueTime == due->dueTime && it->order < due->order)))
                    due = it;
            if (due == entries.end())
                return;
            next = std::move(due->action);
            entries.erase(due);
        }
        // Run outside the lock: the action may post again.
        if (next)
            next();
    }
}

void MainThreadQueue::Delay(double seconds)
{
    std::lock_guard lock(mutex);
    for (auto& entry : entries)
        entry.dueTime += seconds;
}

size_t MainThreadQueue::Pending() const
{
    std::lock_guard lock(mutex);
    return entries.size();
}

} // namespace crease
