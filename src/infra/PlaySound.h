#pragma once

#include "engine/Component.h"

namespace crease {

// Plays a configured sound effect from a user-interface event: scenes bind its operation "Play"
// with the number of a SoundType as the argument.
class PlaySound : public Component {
public:
    // The clip the configuration gives SoundType `index`, handed to the shared sound player.
    // Without a sound player, a clip or a configuration, nothing plays (a warning names the
    // sound that has no clip).
    void Play(int index);

    // Makes the type known to scene files as "PlaySound", with its operation "Play".
    static void Register();
};

} // namespace crease
