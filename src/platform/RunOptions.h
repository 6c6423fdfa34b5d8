#pragma once

#include <functional>
#include <string>
#include <vector>

namespace crease {

// The command line of each way of running, for --help and for the errors of each mode.
namespace Usage {
inline constexpr const char* HEADLESS = "crease --headless [--data-dir DIR] [--script FILE] [--seconds S] [--scene NAME] [--level CODE]";
inline constexpr const char* WINDOW = "crease --window [--scene NAME] [--data-dir DIR] [--size WxH] [--frames N] [--level CODE]";
inline constexpr const char* SCREENSHOT =
    "crease --screenshot FILE.png [--script FILE] [--size WxH] [--scene NAME] [--data-dir DIR] [--level CODE]";
inline constexpr const char* PROFILE = "crease --profile [--script FILE] [--size WxH] [--scene NAME] [--frames N] [--level CODE]";
} // namespace Usage

// What every way of running the executable takes from its command line.
struct RunOptions {
    std::string scriptPath;
    std::string scene = "SplashScene";
    std::string dataDir;
    std::string levelCode; // a shared level to open first (--level CODE)
};

// Reads the value of --script, --scene, --data-dir or --level into options. False when option is
// none of them; error is set when the value is bad.
bool ReadRunOption(const std::string& option, const std::string& value, RunOptions& options, std::string& error);

// A mode's own "--name value" options: false for a name it does not take; error set for a bad value.
using ModeOption = std::function<bool(const std::string& option, const std::string& value, std::string& error)>;
// Reads the "--name value" pairs of args from `from` on: the shared ones into options, the rest
// through modeOption. False, with error set, at an unknown option or a missing or bad value.
bool ReadRunOptions(const std::vector<std::string>& args, std::size_t from, RunOptions& options,
                    const ModeOption& modeOption, std::string& error);

// Makes the data folder and points everything that keeps data at it, as CREASE_DATA_DIR would.
// False, with an error line, when the folder cannot be made; nothing to do for an empty path.
bool UseDataDir(const std::string& dataDir);

// Reads the whole script file into text; nothing to do for an empty path. False, with an error
// line naming the file, when it cannot be read (a folder is not a script).
bool ReadScript(const std::string& path, std::string& text);

// Lets the game build levels shared as codes, and offers the one given with --level, if any.
void InstallSharedLevels(const RunOptions& options);

} // namespace crease
