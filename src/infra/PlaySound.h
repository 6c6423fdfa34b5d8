#pragma once

#include "engine/Component.h"
#include "infra/SoundType.h"

#include <memory>

namespace crease {

class AudioClip;
class Engine;

// The configuration's clip for `sound`, on the engine's sound player: the one way the game plays
// a configured sound. Without a sound player or a configuration nothing plays; a sound the
// configuration gives no clip logs one warning, "`caller`: the configuration has no clip for
// sound N"; a clip that cannot be read gives the loader's error line.
void PlayConfiguredSound(SoundType sound, const char* caller);
// The clip PlayConfiguredSound plays, for a caller with a sound source of its own: null without
// a configuration, for a sound it gives no clip (with the warning above) and for a clip that
// cannot be read.
std::shared_ptr<AudioClip> ConfiguredClip(Engine& engine, SoundType sound, const char* caller);

// Plays a configured sound effect from a user-interface event: scenes bind its operation "Play"
// with the number of a SoundType as the argument.
class PlaySound : public Component {
public:
    // PlayConfiguredSound of SoundType `index`.
    void Play(int index);

    // Makes the type known to scene files as "PlaySound", with its operation "Play".
    static void Register();
};

} // namespace crease
