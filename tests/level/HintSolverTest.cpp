#include "level/HintSolver.h"

#include "LevelFixture.h"

#include "core/Log.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace crease::test {
namespace {

FoldLines2D Line(float y, std::vector<int> show = {}, std::vector<int> win = {})
{
    FoldLines2D line;
    line.line = Pair2D(glm::vec2(-5.0f, y), glm::vec2(5.0f, y));
    line.conditionShowLineList = std::move(show);
    line.conditionWinLineList = std::move(win);
    return line;
}

// The rules of a level alone, no sheet: every fold and unfold completes at once.
class RulesLevel : public BaseLevel {
public:
    explicit RulesLevel(std::vector<FoldLines2D> lines) { folder.foldLines = std::move(lines); _meshFolder = &folder; }

protected:
    bool IsVibrationOn() const override { return false; }
    void Vibrate(int) override {}
    void PlayLevelSound(SoundType) override {}

private:
    MeshFolder2D folder;
};

// Folds `sequence` one tap after another, as a player could; false when a line of it is not
// pickable at its turn.
bool Play(BaseLevel& level, const std::vector<int>& sequence)
{
    for (int line : sequence) {
        if (!level.FoldLines()[static_cast<std::size_t>(line)].CheckShouldShowLine(level.foldedlines, false))
            return false;
        level.DoActionForLineIndex(line);
    }
    return true;
}

// Taps what the hints say until the level is won; the number of taps, or -1 when a hint is
// missing, names a line that cannot be tapped for it, or the hints go round in circles.
int FollowHints(BaseLevel& level)
{
    const int count = static_cast<int>(level.FoldLines().size());
    for (int taps = 0; taps <= 3 * count; ++taps) {
        if (level.isWin())
            return taps;
        const Hint hint = HintSolver::Next(level);
        const bool folded = std::find(level.foldedlines.begin(), level.foldedlines.end(), hint.foldlineIndex) != level.foldedlines.end();
        if (hint.kind == HintKind::None || folded != (hint.kind == HintKind::Unfold))
            return -1;
        if (hint.kind == HintKind::Fold &&
            !level.FoldLines()[static_cast<std::size_t>(hint.foldlineIndex)].CheckShouldShowLine(level.foldedlines, false))
            return -1;
        level.DoActionForLineIndex(hint.foldlineIndex);
    }
    return -1;
}

// Every sequence of taps on unfolded pickable lines that does not fold every line (the sheet
// unfolds itself then): with unfolding last in, first out, these are all the sheets a player
// can reach, each named by its folds in order.
void EachReachable(const std::vector<FoldLines2D>& lines, std::vector<int>& folded,
                   const std::function<void(const std::vector<int>&)>& visit)
{
    visit(folded);
    if (folded.size() + 1 >= lines.size())
        return;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (std::find(folded.begin(), folded.end(), i) != folded.end() ||
            !lines[static_cast<std::size_t>(i)].CheckShouldShowLine(folded, false))
            continue;
        folded.push_back(i);
        EachReachable(lines, folded, visit);
        folded.pop_back();
    }
}

TEST(HintSolver, NamesTheNextRightFoldOrTheEarliestWrongOne)
{
    // 0 free; 1 right after 0; 2 pickable once 0 is folded, right after 0 and 1; 3 right after 2.
    const std::vector<FoldLines2D> lines = {Line(0), Line(1, {}, {0}), Line(2, {0}, {0, 1}), Line(3, {}, {2})};
    struct Case {
        const char* name;
        std::vector<int> folded;
        std::map<int, bool> judged;
        Hint hint;
    };
    const Case cases[] = {
        {"fresh sheet", {}, {}, {HintKind::Fold, 0}},
        {"after a right fold", {0}, {{0, true}}, {HintKind::Fold, 1}},
        {"a line that is pickable but would be wrong is passed over", {0, 1}, {{0, true}, {1, true}}, {HintKind::Fold, 2}},
        {"one wrong fold", {1}, {{1, false}}, {HintKind::Unfold, 1}},
        {"the earliest wrong fold, under right ones", {0, 3, 1}, {{0, true}, {3, false}, {1, true}}, {HintKind::Unfold, 3}},
        {"a folded line with no judgement counts as wrong", {0}, {}, {HintKind::Unfold, 0}},
        {"every line folded", {0, 1, 2, 3}, {{0, true}, {1, true}, {2, true}, {3, true}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HintSolver::Next(lines, c.folded, c.judged), c.hint) << c.name;
}

TEST(HintSolver, GivesNoHintForALevelThatCannotBeWon)
{
    // Each line is right only after the other: no order wins, so no hint can lead anywhere.
    const std::vector<FoldLines2D> cycle = {Line(0, {}, {1}), Line(1, {}, {0})};
    EXPECT_EQ(HintSolver::Next(cycle, {}, {}), Hint{});
    EXPECT_EQ(HintSolver::Next(cycle, {0}, {{0, false}}), Hint{});
    // A condition naming a line the level does not have can never be met.
    EXPECT_EQ(HintSolver::Next({Line(0, {5})}, {}, {}), Hint{});
    EXPECT_EQ(HintSolver::Next({}, {}, {}), Hint{});
}

TEST(HintSolver, FollowedFromAWrongFoldItUndoesOnlyWhatMustGo)
{
    Engine engine; // the play state and the event bus the taps reach
    RulesLevel level({Line(0), Line(1, {}, {0}), Line(2, {}, {1})});
    ASSERT_TRUE(Play(level, {0, 2}));
    EXPECT_EQ(HintSolver::Next(level), (Hint{HintKind::Unfold, 2}));
    level.DoActionForLineIndex(2);
    EXPECT_EQ(level.foldedlines, std::vector<int>{0});
    EXPECT_EQ(FollowHints(level), 2);
}

// The shipped levels, compiled from assets/LevelSources: from every sheet a player can reach,
// tapping what the hints say wins the level.
class ShippedHints : public LevelPlay {
protected:
    void SetUp() override
    {
        LevelPlay::SetUp();
        engine.resources().SetRoot(CREASE_SOURCE_DIR "/assets");
        DataManager::cachedInstance = nullptr;
    }

    std::vector<FoldLines2D> LinesOf(int number)
    {
        GameObject* original = engine.resources().LoadTemplate("Levels/Level" + std::to_string(number));
        if (original == nullptr)
            return {};
        MeshFolder2D* folder = original->GetComponent<MeshFolder2D>();
        return folder ? folder->foldLines : std::vector<FoldLines2D>{};
    }

    int LevelCount()
    {
        DataManager* config = DataManager::Instance();
        return config ? config->publicLevel : 0;
    }
};

TEST_F(ShippedHints, FromEveryReachableSheetTheHintsWinEveryLevel)
{
    const int levels = LevelCount();
    ASSERT_GE(levels, 30);
    Log::Sink previous = Log::SetSink([](LogLevel, LogId, std::string_view) {});
    for (int number = 1; number <= levels; ++number) {
        SCOPED_TRACE("Level" + std::to_string(number));
        const std::vector<FoldLines2D> lines = LinesOf(number);
        ASSERT_FALSE(lines.empty());
        int sheets = 0;
        std::vector<int> folded;
        EachReachable(lines, folded, [&](const std::vector<int>& sequence) {
            ++sheets;
            RulesLevel level(lines);
            ASSERT_TRUE(Play(level, sequence));
            ASSERT_EQ(level.foldedlines, sequence);
            const int taps = FollowHints(level);
            ASSERT_GE(taps, 0) << "from the folds " << ::testing::PrintToString(sequence);
            // No detours: at most the folds to undo, then one tap per line left.
            ASSERT_LE(taps, static_cast<int>(lines.size()) + 1);
        });
        // At least every sheet on the way of a winning order was visited.
        EXPECT_GE(sheets, static_cast<int>(lines.size()));
    }
    Log::SetSink(previous);
}

// The same on the real sheets, geometry and all: no hinted fold is one that moves no paper,
// from a fresh sheet and from one whose first fold was a wrong one.
TEST_F(ShippedHints, OnTheRealSheetEveryHintedTapTurnsPaperAndWins)
{
    const int levels = LevelCount();
    ASSERT_GE(levels, 30);
    Log::Sink previous = Log::SetSink([](LogLevel, LogId, std::string_view) {});
    for (int number = 1; number <= levels; ++number) {
        for (bool wrongFirst : {false, true}) {
            SCOPED_TRACE("Level" + std::to_string(number) + (wrongFirst ? " after a wrong fold" : ""));
            GameObject* copy = DataManager::Instance()->GetLevelAt(number - 1);
            ASSERT_NE(copy, nullptr);
            level = copy->GetComponent<BaseLevel>();
            level->GenerateLevelInPlaying();
            if (wrongFirst) {
                const std::vector<FoldLines2D>& lines = level->FoldLines();
                for (int line : level->GetFoldableLineList(level->foldedlines, false))
                    if (!lines[static_cast<std::size_t>(line)].CheckFoldRight({}) ||
                        !HintSolver::CanFinish(lines, {line})) {
                        level->DoActionForLineIndex(line);
                        Wait(BaseLevel::FOLD_SECONDS);
                        break;
                    }
            }
            bool won = false;
            for (int taps = 0; taps < 3 * static_cast<int>(level->FoldLines().size()) && !won; ++taps) {
                const Hint hint = HintSolver::Next(*level);
                ASSERT_NE(hint.kind, HintKind::None);
                const std::size_t before = level->foldedlines.size();
                level->DoActionForLineIndex(hint.foldlineIndex);
                ASSERT_TRUE(level->isPlaying) << "the hinted line " << hint.foldlineIndex << " moves nothing";
                won = hint.kind == HintKind::Fold && level->foldedlines.size() == level->FoldLines().size();
                Wait(hint.kind == HintKind::Fold ? BaseLevel::FOLD_SECONDS : BaseLevel::UNFOLD_SECONDS * static_cast<double>(before));
                Frames(2);
            }
            EXPECT_TRUE(won && level->isWin());
            if (level->lineRenderComponent)
                level->lineRenderComponent->ReturnLineToPool();
            DestroyImmediate(level->gameObject());
            level = nullptr;
        }
    }
    Log::SetSink(previous);
}

} // namespace
} // namespace crease::test
