/*
 * Turns command-line words into RunOptions and carries out what the shared options ask for.
 * ReadRunOptions walks the words in pairs, offers each to ReadRunOption and then to the mode's own
 * reader, and stops at the first fault. The remaining functions act on the values read. UseDataDir
 * works through an environment variable, so it has to run before anything looks that variable up.
 */
#include "platform/RunOptions.h"

#include "authoring/TemplateBuilder.h"
#include "core/Log.h"
#include "level/SharedLevel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace crease {

// The result only says whether the name is known. A bad value still returns true with error set,
// so callers must check both.
bool ReadRunOption(const std::string& option, const std::string& value, RunOptions& options, std::string& error)
{
    if (option == "--script") {
        options.scriptPath = value;
    } else if (option == "--scene") {
        if (value.empty())
            error = "--scene needs a scene name";
        else
            options.scene = value;
    } else if (option == "--data-dir") {
        options.dataDir = value;
    } else if (option == "--level") {
        if (value.empty())
            error = "--level needs a level code (crease-levels code LevelN makes one)";
        else
            options.levelCode = value;
    } else {
        return false;
    }
    return true;
}

bool ReadRunOptions(const std::vector<std::string>& args, std::size_t from, RunOptions& options,
                    const ModeOption& modeOption, std::string& error)
{
    // Every option takes a value: two words a turn.
    for (std::size_t i = from; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (option.rfind("--", 0) != 0) {
            error = "unknown option \"" + option + "\"";
            return false;
        }
        // A missing value is told apart from an unknown name by asking with an empty one.
        const bool last = i + 1 >= args.size();
        // Both branches make a new string, which this reference keeps alive for the rest of the
        // turn.
        const std::string& value = last ? std::string() : args[i + 1];
        std::string bad;
        if (!ReadRunOption(option, value, options, bad) && !modeOption(option, value, bad)) {
            error = "unknown option \"" + option + "\"";
            return false;
        }
        // Tested before the value's own complaint, so a closing "--scene" is reported as lacking a
        // value.
        if (last) {
            error = option + " needs a value";
            return false;
        }
        if (!bad.empty()) {
            error = bad;
            return false;
        }
    }
    return true;
}

bool UseDataDir(const std::string& dataDir)
{
    if (dataDir.empty())
        return true;
    std::error_code ec;
    // This form reports through ec instead of throwing, and a folder that already exists is no
    // error.
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("--data-dir " + dataDir + ": cannot make the folder (" + ec.message() + ")");
        return false;
    }
    ::setenv("CREASE_DATA_DIR", dataDir.c_str(), 1);
    return true;
}

bool ReadScript(const std::string& path, std::string& text)
{
    if (path.empty())
        return true;
    // A folder opens as a stream on Linux and reads as empty: it would run as an empty script.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        Log::Error(path + ": cannot read the script: it is a folder");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    if (in)
        all << in.rdbuf();
    // An empty file passes: copying nothing marks the output stream as failed, not the input.
    if (!in || in.bad()) {
        Log::Error(path + ": cannot read the script");
        return false;
    }
    text = all.str();
    return true;
}

void InstallSharedLevels(const RunOptions& options)
{
    // The builder goes in first, so it is in place when the code is offered.
    levels::InstallSharedLevelBuilder();
    if (!options.levelCode.empty())
        SharedLevel::Offer(options.levelCode);
}

} // namespace crease
