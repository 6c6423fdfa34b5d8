#pragma once

#include <functional>
#include <string>

namespace crease {

// What the album needs of the gameplay scene's level controller: playing a level again without
// touching the player's progress. The controller implements it beside being a component.
class LevelReplay {
public:
    virtual ~LevelReplay() = default;

    // Plays the level with the zero-based number `levelIndex` (as the level counter counts) as a
    // replay; `ended` runs once, when the replay is over, after its win or when it is left.
    // Refused (false) while a win sequence runs.
    virtual bool ReplayLevel(int levelIndex, std::function<void()> ended) = 0;
    virtual bool IsReplaying() const = 0;
    // Plays a level kept as a level code (the album's "made here" page) the same way, under
    // `title`. False, with `notice` a line for the player, when the code cannot be played.
    virtual bool PlayLevelCode(const std::string& code, const std::string& title, std::function<void()> ended,
                               std::string& notice) = 0;
};

} // namespace crease
