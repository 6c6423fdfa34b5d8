#pragma once

#include "infra/SoundType.h"

namespace crease {

// The configuration's clip for the sound on the scene's sound player; nothing without a player.
void PlayConfiguredSound(SoundType sound);

} // namespace crease
