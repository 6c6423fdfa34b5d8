#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "engine/WorldSlots.h"

#include <memory>
#include <vector>

namespace crease {

class AudioClip;
class AudioSource;
class EventParam;

// The gameplay scene's sound player: sound effects on one source, music on another, each source
// enabled exactly while its switch in the settings is on. The first one made is the shared
// instance; a second destroys its own object as soon as it is made.
class SoundManager : public Component {
public:
    // One per engine.
    static inline WorldStatic<Handle<SoundManager>> instance;

    Handle<AudioSource> musicSource;
    Handle<AudioSource> soundSource;
    bool registedEvent = false;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "SoundManager".
    static void Register();

    // The clip becomes the effects source's and starts, cutting off the effect before it. Not
    // heard while effects are switched off.
    void PlaySound(std::shared_ptr<AudioClip> clip);
    // The music source plays as authored when enabled; there is nothing to start.
    void PlayMusic() {}

    void OnMusicChange(const EventParam& param);
    void OnSoundChange(const EventParam& param);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    // Every effect played stays loaded: a level change unloads what nothing holds, and decoding
    // the effect again at its next play would cost that frame.
    std::vector<std::shared_ptr<AudioClip>> playedClips;
};

} // namespace crease
