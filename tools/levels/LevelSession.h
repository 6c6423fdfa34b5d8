#pragma once

#include "core/LogText.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace crease {

class BaseLevel;
class Engine;
class GameObject;

namespace levels {

// One compiled level in a fresh engine of its own, played with the game's rules: the level is
// copied from its template and generated as the level controller does it, without the
// controller's menus and ads. Every log line written while the session lives is kept.
//
// Sessions may follow one another in one process: each has its own engine, saved-data store and
// line pool, and puts back the log sink and store it found when it goes.
class LevelSession {
public:
    // Loads "Levels/<name>" from the assets root into a new scene and generates it for play.
    // Null, with `error` saying why, when the template cannot be read or holds no level.
    static std::unique_ptr<LevelSession> Open(const std::filesystem::path& assetsRoot, const std::string& name,
                                              std::string& error);
    ~LevelSession();
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    BaseLevel& level();
    GameObject& root();
    Engine& engine();
    const std::string& name() const { return levelName; }

    // DoActionForLineIndex, then frames (1/60 s) until the fold or unfold, and any chain of
    // unfolds it starts, has ended.
    void Tap(int foldlineIndex);
    // GetClosetLine, then as Tap; false when the point is in reach of no line.
    bool TapAt(glm::vec2 worldPoint);
    // Frames of 1/60 s.
    void Frames(int count);

    // The lines written since Open, as the headless runner prints them: warnings start with
    // "warning: ", errors with "error: ".
    const std::vector<std::string>& log() const { return lines; }
    // How many of them are errors.
    int errorCount() const { return errors; }
    // Whether the level posted its win ("Wining") since Open.
    bool won() const;
    // How many lines with this id of the fixed table were written since Open.
    int Count(LogId id) const;

    // A turn that has not ended after this many frames is left running (a level that never
    // stops turning is broken; the caller sees isPlaying still set).
    static constexpr int MAX_TURN_FRAMES = 60 * 30;

private:
    LevelSession() = default;

    std::string levelName;
    std::vector<std::string> lines;
    std::vector<LogId> ids; // beside lines
    int errors = 0;
    struct Saved;
    std::unique_ptr<Saved> saved;
    std::unique_ptr<Engine> ownEngine;
    BaseLevel* playing = nullptr;
};

} // namespace levels
} // namespace crease
