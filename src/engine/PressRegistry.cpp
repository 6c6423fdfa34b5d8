/*
 * Keeps a process-wide, ordered list of resolvers and offers each press to them until one accepts
 * it. A resolver explains a refusal through shared state that Press clears beforehand and reads
 * afterwards.
 */
#include "engine/PressRegistry.h"

#include <algorithm>
#include <vector>

namespace crease {

namespace {
struct Entry {
    PressRegistry::ResolverId id;
    PressRegistry::Resolver resolver;
};
std::vector<Entry>& Resolvers()
{
    static std::vector<Entry> resolvers;
    return resolvers;
}
PressRegistry::ResolverId nextId = 1;
std::string refusal;
} // namespace

PressRegistry::ResolverId PressRegistry::Add(Resolver resolver)
{
    const ResolverId id = nextId++;
    Resolvers().push_back({id, std::move(resolver)});
    return id;
}

void PressRegistry::Remove(ResolverId id)
{
    std::erase_if(Resolvers(), [id](const Entry& e) { return e.id == id; });
}

void PressRegistry::Refuse(std::string why)
{
    // A later refusal in the same press replaces an earlier one, so the caller sees the last
    // reason given.
    refusal = std::move(why);
}

bool PressRegistry::Press(Engine& engine, std::string_view name, std::string* why)
{
    // Without this, a reason left from an earlier press would be reported for an unknown name.
    refusal.clear();
    // Copied: pressing may add or remove resolvers.
    const std::vector<Entry> resolvers = Resolvers();
    for (const Entry& e : resolvers) {
        // Empty resolvers are skipped. One removed during this press is still asked, since the
        // loop runs on the copy.
        if (e.resolver && e.resolver(engine, name)) return true;
    }
    if (why != nullptr) *why = refusal;
    return false;
}

} // namespace crease
