// The compiler as the game runs it: a source's text, wherever it came from, to the template.
#include "authoring/TemplateBuilder.h"

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "paper/PlayState.h"
#include "TestFiles.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace crease::levels {
namespace {

namespace fs = std::filesystem;

const fs::path ASSETS = fs::path(CREASE_SOURCE_DIR) / "assets";

using test_files::ReadFile;

// The game builds a player's level with the same code as the build does: every shipped source
// gives the very template the build wrote, and the game's scene and play state are as before.
TEST(CompileSourceText, EveryShippedSourceGivesTheTemplateTheBuildWrote)
{
    Engine engine;
    engine.resources().SetRoot(ASSETS);
    int count = 0;
    // No extension is checked, so every entry in the folder has to be a source that compiles. The
    // order of entries is unspecified, which is why the comparison below names the level.
    for (const auto& entry : fs::directory_iterator(ASSETS / "LevelSources")) {
        const std::string name = entry.path().stem().string();
        nlohmann::json document;
        std::string error;
        {
            LogCapture quiet;
            ASSERT_TRUE(CompileSourceText(engine, ReadFile(entry.path()), "LevelSources/" + name + ".json", document,
                                          error))
                << error;
        }
        // Both sides are compared as parsed JSON, so indentation and the order of keys in the file
        // do not matter, while values and the order of array items do.
        const auto built = nlohmann::json::parse(ReadFile(ASSETS / "Levels" / (name + ".json")));
        EXPECT_EQ(document, built) << name;
        ++count;
    }
    // An empty folder would pass the loop without comparing anything.
    EXPECT_GE(count, 30);
    EXPECT_TRUE(engine.AllObjects().empty()) << "compiling left objects in the scene";
    EXPECT_TRUE(IsGameInPlay());
}

TEST(CompileSourceText, BadSourcesAreRefusedWithTheFieldThatIsWrong)
{
    Engine engine;
    engine.resources().SetRoot(ASSETS);
    const std::string level1 = ReadFile(ASSETS / "LevelSources/Level1.json");
    // Changes the first match in a fresh copy of Level1, so each case differs from a working
    // source in one place. If the text is missing, the expectation reports it and replace then
    // throws, so the case cannot run on an unchanged source.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = level1;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // Byte positions count from 1. The first text is 13 bytes long, so its end is met at byte 14;
    // the seventeenth '[' is the first beyond 16 levels; and 1e400 fills bytes 15 to 19, reported
    // at its last digit.
    const std::vector<Case> cases = {
        {"{\"outline\": [", "Shared.json: is not well-formed JSON (at byte 14)"},
        {std::string(40, '[') + std::string(40, ']'), "Shared.json: nests deeper than 16 levels (at byte 17)"},
        {"[1, 2]", ""},
        {with("\"Pictures/Level1\"", "\"Pictures/Nowhere\""), "Shared.json: picture "},
        {with("\"Pictures/Level1\"", "\"../../etc/passwd\""),
         R"(Shared.json: picture "../../etc/passwd": a resources path cannot step out of the assets folder with "..")"},
        {with("\"Pictures/Level1\"", "\"/etc/passwd\""),
         R"(Shared.json: picture "/etc/passwd": a resources path is relative to the assets folder, not absolute)"},
        {R"({"outline": [[1e400, 0]]})", "Shared.json: outline[0][0]: the number 1e400 is out of range (at byte 19)"},
        {with("\"Pictures/Level1\"", "\"Pictures/Level2\""), "Shared.json: picture is "},
    };
    for (const auto& c : cases) {
        nlohmann::json document;
        std::string error;
        LogCapture quiet;
        EXPECT_FALSE(CompileSourceText(engine, c.text, "Shared.json", document, error)) << c.text.substr(0, 60);
        EXPECT_FALSE(error.empty());
        // Compares only as much as the case gives. An empty expectation therefore accepts any
        // message, and the check above makes sure there is one.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
    EXPECT_TRUE(engine.AllObjects().empty());
}

} // namespace
} // namespace crease::levels
