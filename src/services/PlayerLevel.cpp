/*
 * Reads the level through a replaceable function kept in a function-local static, with 0 when none
 * is set.
 */
#include "services/PlayerLevel.h"

namespace crease {

namespace {
std::function<int()>& Source()
{
    static std::function<int()> source;
    return source;
}
} // namespace

int PlayerLevel::Current() { return Source() ? Source()() : 0; }

void PlayerLevel::SetSource(std::function<int()> source) { Source() = std::move(source); }

} // namespace crease
