#pragma once

#include "level/MeshFolder2D.h"

#include <glm/vec2.hpp>

#include <functional>
#include <map>
#include <vector>

namespace crease {

enum class LevelAnimation { Fold, Unfold };

// One loaded level: the rules of a tap (which lines are drawn and pickable, which line a tap
// picks, fold or unfold, the judgement of each fold, win or reset) and the state they keep.
//
// The moving half (pivots, piece layers, tweens, sound, line display) is not here yet. It joins
// through the virtual members below, whose defaults keep the rules whole without an engine:
// a fold or unfold records its state as the game does at the start of its animation, then hands
// the animation to PlayAnimation, whose default completes it at once.
class BaseLevel {
public:
    BaseLevel() = default;
    virtual ~BaseLevel() = default;
    BaseLevel(const BaseLevel&) = delete;
    BaseLevel& operator=(const BaseLevel&) = delete;

    MeshFolder2D* _meshFolder = nullptr;

    // Rule state: the folded lines in fold order (last = most recent, no repeats); for every line
    // folded at least once, whether its latest fold was right (false once unfolded); for every
    // folded line, the depth its fold was made at.
    std::vector<int> foldedlines;
    std::map<int, bool> WinConditionDict;
    std::map<int, float> foldedLinesZValueDict;
    // Authored: cut the sheet along a line before folding it.
    bool ignoreSliceValue = false;
    // True while a fold or unfold animation runs; every fold, unfold and slice is refused then.
    bool isPlaying = false;

    const std::vector<FoldLines2D>& FoldLines() const;

    // Ascending indices not in `foldedLineList` whose show condition passes with it: the drawn
    // lines with isShow, the pickable unfolded lines without.
    std::vector<int> GetFoldableLineList(const std::vector<int>& foldedLineList, bool isShow) const;
    // Every line is folded now, and each was right when it was last folded.
    bool isWin() const;
    // The line a tap at mousePos picks, or -1: the nearest pickable or folded line within 10
    // units of its unit segment; on a tie the earlier candidate (unfolded before folded, lower
    // index, earlier fold).
    int GetClosetLine(glm::vec2 mousePos) const;
    // Folds the line, or unfolds back to it when it is folded; -1 does nothing.
    void DoActionForLineIndex(int lineIndex);
    // Judges the level after a fold has finished: posts the win, or unfolds everything when
    // every line is folded without one.
    void CheckWinCondition();

    // Refused for an index outside the lines and while an animation runs.
    virtual void FoldInPlaying(int foldlineIndex);
    // Unfolds the most recent fold, one animation after another, until the target is unfolded.
    // Refused while an animation runs and for a line that is not folded.
    virtual void UnfoldLastInPlaying(int targetFoldLineIndex);
    // Cuts the sheet along a line; the default has no sheet to cut.
    virtual void SliceInPlaying(int foldlineIndex);

protected:
    bool IsFoldLineIndex(int lineIndex) const;
    // The bookkeeping of a fold and of an unfold, done when its animation starts.
    void RecordFold(int lineIndex);
    void RecordUnfold(int lineIndex);

    // Runs the rotation of a fold or unfold; `completed` must be called once, when it ends.
    virtual void PlayAnimation(LevelAnimation kind, int lineIndex, std::function<void()> completed);
    // The player's vibration switch (any non-zero stored value is on) and the haptic pulse,
    // which does nothing until there is a haptics helper to give it.
    virtual bool IsVibrationOn() const;
    virtual void Vibrate(int milliseconds) { (void)milliseconds; }
};

} // namespace crease
