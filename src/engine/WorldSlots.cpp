/*
 * Drops an engine's stored values newest first and finds the current engine's slots, which each
 * WorldStatic reads and writes through.
 */
#include "engine/WorldSlots.h"

#include "engine/Engine.h"

#include <cstdio>
#include <cstdlib>

namespace crease {

void WorldSlots::Clear()
{
    std::unique_lock<std::recursive_mutex> guard(lock);
    while (!slots.empty()) {
        // The slot and its index entry go before the value does, so a destructor that asks for the
        // same key gets a new value.
        Slot last = std::move(slots.back());
        slots.pop_back();
        index.erase(last.key);
        // Unlocked while it goes: its destructor may reach other slots.
        guard.unlock();
        last.value.reset();
        guard.lock();
    }
}

WorldSlots& CurrentWorld()
{
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        std::fputs("crease: no current engine. The game's singletons and shared state belong to an engine: "
                   "make one first (in a test, an `Engine engine;` before the code under test), and with "
                   "several, call MakeCurrent() on the one in use.\n",
                   stderr);
        std::abort();
    }
    return engine->world();
}

} // namespace crease
