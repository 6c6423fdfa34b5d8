/*
 * Tests that play whole levels through LevelSession: each opens a level from the source tree's
 * assets, taps fold lines, then reads the level's state and the session's log. Taps are checked
 * directly after the call, without pumping frames, so the tests depend on Tap and TapAt returning
 * only once the folding has ended. The last two tests cover what surrounds play: the process-wide
 * log sink and key-value store, and the error text of a failed Open.
 */
#include "levels/LevelSession.h"

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "level/BaseLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace crease::levels {
namespace {

const char* const kAssets = CREASE_SOURCE_DIR "/assets";

// Counts whole-line matches, so a log line that merely contains the text is not counted.
int Count(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// A helper that returns a value cannot use ASSERT_NE, which returns void. It records the failure
// with the reason from Open, and callers repeat the null check to stop their test.
std::unique_ptr<LevelSession> OpenOrFail(const std::string& name)
{
    std::string error;
    auto session = LevelSession::Open(kAssets, name, error);
    EXPECT_NE(session, nullptr) << error;
    return session;
}

TEST(LevelSession, Level1FoldedAtItsLineWins)
{
    auto session = OpenOrFail("Level1");
    ASSERT_NE(session, nullptr);
    // The streamed front() is evaluated only when the check fails.
    EXPECT_EQ(session->errorCount(), 0) << session->log().front();
    EXPECT_EQ(session->Count(LogId::GenerateLevel), 1);
    session->Tap(0);
    EXPECT_FALSE(session->level().isPlaying);
    EXPECT_EQ(session->level().foldedlines, std::vector<int>{0});
    EXPECT_EQ(Count(session->log(), LogText(LogId::Fold, 0, true)), 1);
    EXPECT_EQ(session->Count(LogId::Win), 1);
    EXPECT_TRUE(session->won());
}

TEST(LevelSession, Level2InTheWrongOrderFailsAndEndsUnfolded)
{
    auto session = OpenOrFail("Level2");
    ASSERT_NE(session, nullptr);
    session->Tap(1);
    session->Tap(0);
    const auto& log = session->log();
    EXPECT_EQ(Count(log, LogText(LogId::Fold, 1, false)), 1);
    EXPECT_EQ(session->Count(LogId::Fail), 1);
    EXPECT_EQ(session->Count(LogId::Win), 0);
    EXPECT_FALSE(session->won());
    // Tap waited for the whole chain of unfolds the failure started.
    EXPECT_FALSE(session->level().isPlaying);
    EXPECT_TRUE(session->level().foldedlines.empty());
}

TEST(LevelSession, TapAtPicksTheNearestLineOrNothing)
{
    auto session = OpenOrFail("Level2");
    ASSERT_NE(session, nullptr);
    // Level2's lines run along x = -0.75 and x = 0.75.
    EXPECT_TRUE(session->TapAt({-0.7f, 0.0f}));
    EXPECT_EQ(session->level().foldedlines, std::vector<int>{0});
    // The nearest line is 39.25 away, so the tap is refused and logged as index -1. The folds stay
    // as they were, since the next tap still wins.
    EXPECT_FALSE(session->TapAt({40.0f, 0.0f}));
    EXPECT_EQ(Count(session->log(), "DoActionForLineIndex/lineIndex: -1"), 1);
    EXPECT_TRUE(session->TapAt({0.8f, 0.0f}));
    EXPECT_TRUE(session->won());
}

TEST(LevelSession, SessionsInARowStartAfreshAndGiveBackTheProcess)
{
    std::vector<std::string> outside;
    // Collects whatever reaches the process's own sink; sessions must keep their lines to
    // themselves.
    Log::Sink before = Log::SetSink([&](LogLevel, LogId, std::string_view text) { outside.emplace_back(text); });
    KeyValueStore& storeBefore = KeyValueStore::Current();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (const char* name : {"Level1", "Level3"}) {
            // Destroyed at the end of each pass, so no two sessions overlap.
            auto session = OpenOrFail(name);
            ASSERT_NE(session, nullptr);
            EXPECT_EQ(session->errorCount(), 0);
            EXPECT_TRUE(session->level().foldedlines.empty());
            EXPECT_EQ(session->log().front(), "BaseLevel/GenerateLevelInPlaying");
            session->Tap(0);
            EXPECT_EQ(session->level().foldedlines, std::vector<int>{0});
            EXPECT_TRUE(session->engine().CheckInvariants().empty());
        }
    }
    EXPECT_EQ(&KeyValueStore::Current(), &storeBefore);
    EXPECT_TRUE(outside.empty()) << outside.front();
    // Arrives in the vector only if the sessions left this test's sink installed.
    Log::Info("after");
    EXPECT_EQ(outside, std::vector<std::string>{"after"});
    Log::SetSink(std::move(before));
}

TEST(LevelSession, OpenSaysWhyALevelCannotBeHad)
{
    struct Case {
        std::string root, name, mentions;
    };
    // A template that is not a level: the line pool's renderer, in a Levels folder of its own.
    const std::filesystem::path other =
        std::filesystem::temp_directory_path() / ("crease-session-" + std::to_string(::getpid()));
    // The process id in the path keeps parallel runs apart.
    std::filesystem::create_directories(other / "Levels");
    std::filesystem::copy_file(kAssets + std::string("/Templates/FoldLine.json"), other / "Levels/FoldLine.json",
                               std::filesystem::copy_options::overwrite_existing);
    // The last name points at a file that does exist, so its refusal must come from the path and
    // not from a missing file.
    const std::vector<Case> cases = {
        {kAssets, "Level404", "Levels/Level404"},
        {"/nonexistent/assets", "Level1", "/nonexistent/assets"},
        {other.string(), "FoldLine", "BaseLevel"},
        {kAssets, "../Templates/FoldLine", "cannot step out of the assets folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(LevelSession::Open(c.root, c.name, error), nullptr);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    std::filesystem::remove_all(other);
}

} // namespace
} // namespace crease::levels
