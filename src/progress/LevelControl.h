#pragma once

namespace crease {

// What the menu needs of the gameplay scene's level controller. The controller implements it
// beside being a component, so the menu's scene reference can point at it without this layer
// knowing the level code.
class LevelControl {
public:
    virtual ~LevelControl() = default;

    // True while a win sequence runs.
    virtual bool IsLevelPlaying() const = 0;
    // The level being played starts again from its first fold.
    virtual void ResetLevel() = 0;
    // The level counter moves on by one and the next level is made; the win count stays.
    virtual void SkipLevel() = 0;
};

} // namespace crease
