#pragma once

#include "platform/RunOptions.h"

#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace crease {

// The desktop modes of the game, all with a GL ES 2 context on a display:
//   crease --window [--scene NAME] [--data-dir DIR] [--size WxH] [--frames N]
//       the game in a window (540 x 960 by default), 60 frames a second; with --frames it closes
//       after N frames and says when its first frame was presented (for start-up measurements);
//   crease --screenshot FILE.png [--script FILE] [--size WxH] [--scene NAME] [--data-dir DIR]
//       loads the scene, runs the headless script at the fixed step, then one frame, and writes
//       what that frame shows as a PNG of the given size;
//   crease --profile [--script FILE] [--size WxH] [--scene NAME] [--frames N]
//       times the start-up, the first frame and then N frames (engine step and draw submission).
// docs/desktop.md describes them.
struct DesktopOptions : RunOptions {
    enum class Mode { Window, Screenshot, Profile };
    Mode mode = Mode::Window;
    std::string output;
    glm::ivec2 size{540, 960};
    int frames = 600;
    bool framesGiven = false;
};

// The words from argv[1] on ("--window ...", "--screenshot FILE ..."). False with a message
// for an unknown option or a bad value.
bool ParseDesktopOptions(const std::vector<std::string>& args, DesktopOptions& options, std::string& error);
// Sizes are WxH with both sides from 16 to 8192 pixels.
bool ParseSize(const std::string& text, glm::ivec2& size);
int RunDesktop(const DesktopOptions& options);
// Entry from main for --window, --screenshot and --profile.
int DesktopMain(int argc, char** argv);

} // namespace crease
