#pragma once

#include "geometry/GameExtension.h"
#include "paper/EngineTypes.h"

namespace crease {

namespace GameExtension {

// Destroys, at once, as many first children of `parent` as it had when called: every child.
void DestroyAllChildrenImmediately(Transform* parent);

} // namespace GameExtension

} // namespace crease
