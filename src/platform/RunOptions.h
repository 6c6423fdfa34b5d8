#pragma once

#include <string>

namespace crease {

// What every way of running the executable takes from its command line.
struct RunOptions {
    std::string scriptPath;
    std::string scene = "SplashScene";
    std::string dataDir;
    std::string levelCode; // a shared level to open first (--level CODE)
};

// Reads the value of --script, --scene, --data-dir or --level into options. False when option is none of
// them; error is set when the value is bad.
bool ReadRunOption(const std::string& option, const std::string& value, RunOptions& options, std::string& error);

// Makes the data folder and points everything that keeps data at it, as CREASE_DATA_DIR would.
// False, with an error line, when the folder cannot be made; nothing to do for an empty path.
bool UseDataDir(const std::string& dataDir);

// Lets the game build levels shared as codes, and offers the one given with --level, if any.
void InstallSharedLevels(const RunOptions& options);

} // namespace crease
