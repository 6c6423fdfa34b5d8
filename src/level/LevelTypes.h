#pragma once

namespace crease {

// Registers the level's components (and the paper layers they hold) with the component
// registry, so level templates and gameplay scenes can be read. Safe to call more than once.
void RegisterLevelTypes();

} // namespace crease
