/*
 * Checks the rules of play of a level without drawing or turning any paper: which lines show,
 * which one a tap picks, how a fold is judged, and when the level is won or reset. TestLevel
 * replaces the animation, vibration and slicing hooks with recorders, and can hold an animation's
 * completion so that a test sees the state in between. A test taps or names a line, then compares
 * the log, the recorded calls and the level's public fields. The win is observed from outside,
 * through a listener the fixture registers on the event bus.
 */
#include "level/BaseLevel.h"

#include "core/Log.h"
#include "engine/MemoryKeyValueStore.h"
#include "infra/EventDispatcher.h"
#include "progress/PlayerPrefsManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

namespace crease {
namespace {

using Texts = std::vector<std::string>;

// An empty show list means the line can be folded from the start, and an empty win list means its
// fold is judged right at any moment.
FoldLines2D Line(glm::vec2 a, glm::vec2 b, std::vector<int> show = {}, std::vector<int> win = {})
{
    FoldLines2D line;
    line.line = Pair2D(a, b);
    line.conditionShowLineList = std::move(show);
    line.conditionWinLineList = std::move(win);
    return line;
}

// A level whose animations can be held, to look at the rules between the start of a fold and
// its end, and whose haptics and cuts are written down.
class TestLevel : public BaseLevel {
public:
    // The level points at its own folder member, so a TestLevel must stay where it was built; a
    // copy would still point into the original.
    explicit TestLevel(std::vector<FoldLines2D> lines) { folder.foldLines = std::move(lines); _meshFolder = &folder; }

    bool holdAnimations = false;
    bool vibration = false;
    Texts animations;
    std::vector<int> pulses;
    // Completions of held animations, oldest first. A test ends them one at a time with
    // FinishAnimation.
    std::deque<std::function<void()>> pending;

    void FinishAnimation()
    {
        ASSERT_FALSE(pending.empty());
        // The completion is taken off the queue before it is called, because it may start the next
        // unfold, which pushes a new entry onto the same queue.
        auto completed = std::move(pending.front());
        pending.pop_front();
        completed();
    }
    void Tap(glm::vec2 point) { DoActionForLineIndex(GetClosetLine(point)); }

    // Every folded line, and only those, has a recorded depth.
    void ExpectDepthsMatchFolds() const
    {
        std::vector<int> withDepth;
        for (const auto& [line, z] : foldedLinesZValueDict)
            withDepth.push_back(line);
        // The folds are kept in the order they were made, so a sorted copy is compared: after
        // folding 1 and then 0, the depths are listed as 0, 1.
        std::vector<int> folded = foldedlines;
        std::sort(folded.begin(), folded.end());
        EXPECT_EQ(withDepth, folded);
    }

protected:
    void PlayAnimation(LevelAnimation kind, int foldlineIndex, std::function<void()> completed) override
    {
        animations.push_back((kind == LevelAnimation::Fold ? "fold " : "unfold ") + std::to_string(foldlineIndex));
        // Without holding, the completion runs inside this call, so a chain of unfolds is finished
        // before the tap that began it returns.
        if (holdAnimations)
            pending.push_back(std::move(completed));
        else
            completed();
    }
    bool IsVibrationOn() const override { return vibration; }
    void Vibrate(int milliseconds) override { pulses.push_back(milliseconds); }
    void SliceInPlaying(int foldlineIndex) override
    {
        // Recorded before the base class does its work, so the entry stands ahead of the fold that
        // follows the cut.
        animations.push_back("slice " + std::to_string(foldlineIndex));
        BaseLevel::SliceInPlaying(foldlineIndex);
    }

private:
    MeshFolder2D folder;
};

// Three lines 20 units apart, midpoints at (0,0), (0,20), (0,40). Line 1 must follow line 0;
// line 2 shows once 0 is folded and must follow both.
std::vector<FoldLines2D> ThreeLines()
{
    return {
        Line({-5, 0}, {5, 0}),
        Line({-5, 20}, {5, 20}, {}, {0}),
        Line({-5, 40}, {5, 40}, {0}, {0, 1}),
    };
}
// Each tap is half a unit above its line's midpoint and at least 19.5 from the other lines, so
// with a reach of 10 it can pick its own line or none.
const glm::vec2 kTap[] = {{0, 0.5f}, {0, 20.5f}, {0, 40.5f}};

struct WinCounter : LifetimeTracked {
    int wins = 0;
    bool withPayload = false;
    void OnWin(const EventParam& param)
    {
        ++wins;
        // Once a win has carried a payload this stays true, so a later win without one cannot hide
        // it.
        withPayload = withPayload || param.HasValue();
    }
};

class LevelRules : public ::testing::Test {
protected:
    // Declared first, so it exists before SetUp asks for the dispatcher and outlives the counter
    // and the log capture.
    Engine engine; // the event bus and the play state are its own
    void SetUp() override { EventDispatcher::Instance().RegisterListener(EventID::Win, EventCallback(&winCounter, &WinCounter::OnWin)); }
    void TearDown() override { EventDispatcher::Instance().RemoveListener(EventID::Win, EventCallback(&winCounter, &WinCounter::OnWin)); }

    WinCounter winCounter;
    LogCapture log;
};

TEST_F(LevelRules, DrawnAndPickableLinesFollowTheShowConditions)
{
    TestLevel level({Line({0, 0}, {1, 0}), Line({0, 1}, {1, 1}, {0}), Line({0, 2}, {1, 2}, {0, 1})});
    struct Case {
        std::vector<int> folded;
        std::vector<int> drawn;
        std::vector<int> pickable;
    };
    const Case cases[] = {
        {{}, {0}, {0}},
        {{0}, {1, 2}, {1}},
        {{1}, {0, 2}, {0}},
        {{1, 0}, {2}, {2}},
        {{0, 1, 2}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(level.GetFoldableLineList(c.folded, true), c.drawn) << c.folded.size();
        EXPECT_EQ(level.GetFoldableLineList(c.folded, false), c.pickable) << c.folded.size();
    }
}

TEST_F(LevelRules, ATapPicksTheNearestCandidateWithinReach)
{
    // Lines 0 and 1 lie 4 apart with a tap midway between them possible; line 2 needs 0 and 1.
    TestLevel level({Line({-1, 0}, {1, 0}), Line({-1, 4}, {1, 4}), Line({-1, -4}, {1, -4}, {0, 1})});
    struct Case {
        const char* name;
        std::vector<int> folded;
        glm::vec2 tap;
        int picked;
    };
    const Case cases[] = {
        {"on a line", {}, {0.2f, 3.9f}, 1},
        {"tie between unfolded lines: lower index", {}, {0, 2}, 0},
        {"tie unfolded and folded: the unfolded", {0}, {0, 2}, 1},
        {"tie between folded: the earlier fold", {1, 0}, {0, 2}, 1},
        {"tie between folded: the earlier fold", {0, 1}, {0, 2}, 0},
        {"gated line is skipped for a folded one", {0}, {0, -2.5f}, 0},
        {"gated line picked once all are folded", {0, 1}, {0, -2.5f}, 2},
        {"exactly 10 away is out of reach", {}, {0, -10}, -1},
        {"far from everything", {}, {30, 2}, -1},
    };
    for (const auto& c : cases) {
        // The fold order is set directly, without playing the folds, because ties between folded
        // lines are settled by their position in this list.
        level.foldedlines = c.folded;
        EXPECT_EQ(level.GetClosetLine(c.tap), c.picked) << c.name;
    }
}

// Without a paper layer the whole line is where a tap is measured (LevelPlay's TapPicking has
// the sheet); the middle unit segment only breaks ties.
TEST_F(LevelRules, WithoutPaperTheWholeLineIsInReachAndItsMiddleBreaksTies)
{
    // Line 0 is 30 long from the origin along x; line 1 crosses it at x = 4, from y = -3 to 1.
    TestLevel level({Line({0, 0}, {30, 0}), Line({4, -3}, {4, 1})});
    struct Case {
        glm::vec2 tap;
        int picked;
    };
    const Case cases[] = {
        {{27, 0.5f}, 0},  // 12 along from the middle: once out of reach
        {{3, 0.5f}, 0},   // nearer line 0 than line 1
        {{4, -0.2f}, 1},  // nearer line 1
        {{4, 0}, 1},      // on both: line 1's middle (4, -1) is nearer than line 0's
        {{15, 9.9f}, 0},
        {{15, 10.0f}, -1}, // exactly 10 away
    };
    for (const auto& c : cases)
        EXPECT_EQ(level.GetClosetLine(c.tap), c.picked) << c.tap.x << "," << c.tap.y;
}

TEST_F(LevelRules, EachFoldIsJudgedAgainstTheLinesFoldedBeforeIt)
{
    TestLevel level(ThreeLines());
    level.DoActionForLineIndex(1);
    EXPECT_EQ(level.WinConditionDict, (std::map<int, bool>{{1, false}}));
    level.DoActionForLineIndex(1); // folded: unfolds it
    EXPECT_TRUE(level.foldedlines.empty());
    level.DoActionForLineIndex(0);
    level.DoActionForLineIndex(1);
    EXPECT_EQ(level.WinConditionDict, (std::map<int, bool>{{0, true}, {1, true}}));
    EXPECT_EQ(level.foldedlines, (std::vector<int>{0, 1}));
    level.ExpectDepthsMatchFolds();
    EXPECT_EQ(log.Texts(), (Texts{
                               LogText(LogId::TapLine, 1),
                               LogText(LogId::Fold, 1, false),
                               LogText(LogId::TapLine, 1),
                               LogText(LogId::UnfoldContained),
                               LogText(LogId::TapLine, 0),
                               LogText(LogId::Fold, 0, true),
                               LogText(LogId::TapLine, 1),
                               LogText(LogId::Fold, 1, true),
                           }));
    EXPECT_EQ(level.animations, (Texts{"fold 1", "unfold 1", "fold 0", "fold 1"}));
}

TEST_F(LevelRules, TappingAFoldedLineUnfoldsEveryLaterFoldFirstOneAnimationEach)
{
    // The fourth line stays unfolded throughout, so the third fold does not complete the level and
    // set off a win.
    TestLevel level({Line({-5, 0}, {5, 0}), Line({-5, 20}, {5, 20}), Line({-5, 40}, {5, 40}), Line({-5, 60}, {5, 60})});
    for (int i = 0; i < 3; ++i)
        level.DoActionForLineIndex(i);
    // Held only from here on, so that the three folds above end at once and the unfolds can be
    // stepped through.
    level.holdAnimations = true;
    level.animations.clear();
    log.Clear();

    level.Tap(kTap[0]);
    EXPECT_EQ(log.Texts(), (Texts{LogText(LogId::TapLine, 0), LogText(LogId::UnfoldContained)}));
    const std::vector<std::vector<int>> foldedDuring = {{0, 1}, {0}, {}};
    for (const auto& expected : foldedDuring) {
        EXPECT_TRUE(level.isPlaying);
        EXPECT_EQ(level.foldedlines, expected) << "recorded when the animation starts";
        level.ExpectDepthsMatchFolds();
        level.FinishAnimation();
    }
    EXPECT_FALSE(level.isPlaying);
    EXPECT_TRUE(level.pending.empty());
    EXPECT_EQ(level.animations, (Texts{"unfold 2", "unfold 1", "unfold 0"}));
    // Unfolding turns a judgement to false but keeps its entry, so the three lines are still
    // present here.
    EXPECT_EQ(level.WinConditionDict, (std::map<int, bool>{{0, false}, {1, false}, {2, false}}));
}

TEST_F(LevelRules, ATapDuringAnAnimationChangesNothing)
{
    TestLevel level(ThreeLines());
    level.holdAnimations = true;
    level.Tap(kTap[0]);
    ASSERT_TRUE(level.isPlaying);
    log.Clear();

    level.Tap(kTap[1]);                 // a fold
    level.Tap(kTap[0]);                 // an unfold
    level.UnfoldLastInPlaying(0);
    // A refused unfold still logs that it was asked for, while a refused fold logs just the tap.
    // The direct call to UnfoldLastInPlaying adds nothing.
    EXPECT_EQ(log.Texts(), (Texts{LogText(LogId::TapLine, 1), LogText(LogId::TapLine, 0), LogText(LogId::UnfoldContained)}));
    EXPECT_EQ(level.foldedlines, (std::vector<int>{0}));
    EXPECT_EQ(level.animations, (Texts{"fold 0"}));

    level.FinishAnimation();
    level.Tap(kTap[1]);
    EXPECT_EQ(level.foldedlines, (std::vector<int>{0, 1})) << "taps are refused, not queued; the next one works";
}

TEST_F(LevelRules, RequestsForNoLineChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<FoldLines2D> lines;
        int lineIndex;
    };
    const Case cases[] = {
        {"nothing in reach", ThreeLines(), -1},
        {"past the last line", ThreeLines(), 3},
        {"negative", ThreeLines(), -2},
        {"a level without lines", {}, 0},
    };
    for (const auto& c : cases) {
        TestLevel level(c.lines);
        log.Clear();
        // An index without a line still has its tap logged, but must stop before any animation,
        // judgement or depth is recorded.
        level.DoActionForLineIndex(c.lineIndex);
        level.UnfoldLastInPlaying(c.lineIndex);
        EXPECT_EQ(log.Texts(), (Texts{LogText(LogId::TapLine, c.lineIndex)})) << c.name;
        EXPECT_TRUE(level.animations.empty()) << c.name;
        EXPECT_TRUE(level.foldedlines.empty() && level.WinConditionDict.empty() && level.foldedLinesZValueDict.empty()) << c.name;
    }
    EXPECT_EQ(winCounter.wins, 0);
}

TEST_F(LevelRules, EveryLineFoldedWithAWrongJudgementUnfoldsEverything)
{
    struct Case {
        bool vibration;
        std::vector<int> pulses;
    };
    // With vibration on there is one pulse of 50 for each of the three folds, one of 100 for the
    // failure, and one of 50 for each of the three unfolds.
    const Case cases[] = {
        {false, {}},
        {true, {50, 50, 50, 100, 50, 50, 50}},
    };
    for (const auto& c : cases) {
        TestLevel level(ThreeLines());
        level.vibration = c.vibration;
        log.Clear();
        for (int line : {1, 0, 2})
            level.Tap(kTap[line]);
        EXPECT_EQ(log.Texts(), (Texts{
                                   LogText(LogId::TapLine, 1),
                                   LogText(LogId::Fold, 1, false),
                                   LogText(LogId::TapLine, 0),
                                   LogText(LogId::Fold, 0, true),
                                   LogText(LogId::TapLine, 2),
                                   LogText(LogId::Fold, 2, true),
                                   LogText(LogId::Fail),
                               }));
        // The reset goes back through the folds in reverse of the order made, 2, 0, 1, not by line
        // number.
        EXPECT_EQ(level.animations, (Texts{"fold 1", "fold 0", "fold 2", "unfold 2", "unfold 0", "unfold 1"}));
        EXPECT_EQ(level.pulses, c.pulses);
        EXPECT_TRUE(level.foldedlines.empty());
        EXPECT_TRUE(level.foldedLinesZValueDict.empty());
        EXPECT_FALSE(level.isPlaying);
        EXPECT_EQ(level.WinConditionDict, (std::map<int, bool>{{0, false}, {1, false}, {2, false}}));
        EXPECT_EQ(winCounter.wins, 0);

        // Folding in the right order overwrites the judgements left false by the reset, so the
        // same level can now be won.
        for (int line : {0, 1, 2})
            level.Tap(kTap[line]);
        EXPECT_EQ(log.Ids().back(), LogId::Win) << "the player may fold again after a reset";
        EXPECT_EQ(winCounter.wins, 1);
        // The counter belongs to the fixture and would otherwise carry this win into the next
        // case.
        winCounter.wins = 0;
    }
}

TEST_F(LevelRules, TheWinIsPostedOnceWhenTheWinningFoldEndsWithNoPayload)
{
    TestLevel level(ThreeLines());
    level.holdAnimations = true;
    for (int line : {0, 1}) {
        level.Tap(kTap[line]);
        level.FinishAnimation();
    }
    level.Tap(kTap[2]);
    // The third fold is already recorded and judged by now; the level's verdict waits for the
    // animation's completion.
    EXPECT_EQ(winCounter.wins, 0) << "judged only when the animation ends";
    EXPECT_NE(log.Ids().back(), LogId::Win);
    level.FinishAnimation();
    EXPECT_EQ(winCounter.wins, 1);
    EXPECT_FALSE(winCounter.withPayload);
    EXPECT_EQ(log.Texts(), (Texts{
                               LogText(LogId::TapLine, 0),
                               LogText(LogId::Fold, 0, true),
                               LogText(LogId::TapLine, 1),
                               LogText(LogId::Fold, 1, true),
                               LogText(LogId::TapLine, 2),
                               LogText(LogId::Fold, 2, true),
                               LogText(LogId::Win),
                           }));
}

TEST_F(LevelRules, PulsesFollowTheStoredVibrationSwitch)
{
    // Leaves IsVibrationOn as the base class has it, unlike TestLevel, so the stored switch itself
    // decides whether a pulse is sent.
    struct PulseLevel : BaseLevel {
        std::vector<int> pulses;
        void Vibrate(int milliseconds) override { pulses.push_back(milliseconds); }
    };
    struct Case {
        std::optional<int> stored;
        std::vector<int> pulses;
    };
    const Case cases[] = {{std::nullopt, {}}, {0, {}}, {1, {50}}, {2, {50}}};
    for (const auto& c : cases) {
        // A fresh store for each case keeps the unset case truly unset and stops one case's value
        // from reaching the next.
        auto previous = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
        if (c.stored)
            PlayerPrefsManager::vibration(*c.stored);
        // Declared before the level that points at it, so it is destroyed after that level.
        MeshFolder2D folder;
        folder.foldLines = ThreeLines();
        PulseLevel level;
        level._meshFolder = &folder;
        level.DoActionForLineIndex(0);
        EXPECT_EQ(level.pulses, c.pulses) << (c.stored ? *c.stored : -1);
        KeyValueStore::SetCurrent(previous);
    }
}

TEST_F(LevelRules, ASlicingLevelCutsALineBeforeFoldingIt)
{
    for (bool slicing : {false, true}) {
        TestLevel level(ThreeLines());
        // Judge this flag by its effect: true makes the level cut along the line before folding,
        // and false folds without a cut.
        level.ignoreSliceValue = slicing;
        level.Tap(kTap[0]);
        level.Tap(kTap[0]); // unfolding never cuts
        EXPECT_EQ(level.animations, slicing ? (Texts{"slice 0", "fold 0", "unfold 0"}) : (Texts{"fold 0", "unfold 0"}));
    }
}

} // namespace
} // namespace crease
