#pragma once

namespace crease {

// Calls every handler of a list of event handlers with the event's arguments. Handlers may add
// handlers while running, so a copy of the list is walked.
template <typename Handlers, typename... Args>
void RunHandlers(const Handlers& handlers, const Args&... args)
{
    auto copy = handlers;
    for (const auto& handler : copy)
        if (handler)
            handler(args...);
}

} // namespace crease
