/*
 * Answers a component's questions through its owning object, with null or an empty name when it
 * has none, and hands changes of the enabled flag to the engine, which decides whether a hook must
 * run.
 */
#include "engine/Component.h"

#include "engine/Engine.h"

namespace crease {

Component::~Component() = default;

Transform* Component::transform() const { return owner ? owner->transform() : nullptr; }

Engine* Component::engine() const { return owner ? owner->engine() : nullptr; }

const std::string& Component::name() const
{
    static const std::string none;
    return owner ? owner->name : none;
}

bool Component::isActiveAndEnabled() const
{
    return !IsDestroyed() && !destroying && enabledFlag && owner && owner->activeInHierarchy();
}

void Component::SetEnabled(bool value)
{
    if (enabledFlag == value)
        return;
    enabledFlag = value;
    // The flag is already changed here, because RefreshComponent compares it with the hooks that
    // have run.
    if (owner && !destroying)
        owner->engine()->RefreshComponent(this);
}

} // namespace crease
