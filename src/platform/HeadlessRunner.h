#pragma once

#include "platform/RunOptions.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

namespace crease {

class Engine;

// crease --headless [--data-dir DIR] [--script FILE] [--seconds S] [--scene NAME]
// runs the frame loop without a window at the fixed 1/60 s step; docs/headless.md describes the
// options and the script language.
struct HeadlessOptions : RunOptions {
    double seconds = -1.0; // not given
};

// The words after "--headless". False, with a message, for an unknown option or a bad value.
bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& options, std::string& error);
// The whole run; the process exit code (0 after a clean run, 1 after an error).
int RunHeadless(const HeadlessOptions& options);
// Entry from main: argv[1] is "--headless".
int HeadlessMain(int argc, char** argv);

// The services a real run keeps in the data folder (the saved progress in SQLite, the analytics
// and crash-reporter lines) and the settings read from the assets; the headless runner and the
// desktop window both install them. The browser build installs its own: local storage, the
// console, vibration and window.open.
void InstallPlatformServices(const std::filesystem::path& assetsRoot);

// Drives one engine at the fixed step and carries out script commands.
class HeadlessRunner {
public:
    explicit HeadlessRunner(Engine& engine);

    void Frame();
    // Called after every frame (the desktop's profile draws and times each frame of a script).
    std::function<void()> afterFrame;
    // Runs whole frames until `seconds` more of simulated time have passed (rounded to frames).
    void Wait(double seconds);
    double time() const;

    // A press and release at a screen point (pixels from the bottom-left corner).
    void TapScreen(const glm::vec2& screen);
    // A tap at the screen point where the main camera shows the world point (x, y, 0); false
    // without a main camera.
    bool TapWorld(const glm::vec2& world);

    // Whether the game cannot go on: a scene it moved to did not load (the error line is
    // written once). Waits and scripts stop there.
    bool stopped() const { return stopReported; }

    // The scene, the objects that exist and what their components report.
    nlohmann::json State() const;

    // One line of a script; false after writing an error line that names `where` (file:line).
    // `quit` is set by the quit command.
    bool Execute(const std::string& line, const std::string& where, bool& quit);
    // A whole script; false at the first bad line. `quit` tells whether it ended with quit.
    bool RunScript(const std::string& text, const std::string& fileName, bool& quit);

private:
    Engine& engine;
    bool stopReported = false;
};

} // namespace crease
