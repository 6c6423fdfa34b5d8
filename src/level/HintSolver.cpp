/*
 * Works out one step from the fold order and its judgements, and keeps no state between calls.
 * Next cuts the fold list at the first fold not judged right and has CanFinish try to complete the
 * part before it. Only if that succeeds does it name a line to undo or to fold.
 */
#include "level/HintSolver.h"

#include "level/BaseLevel.h"

#include <algorithm>

namespace crease {

namespace {
bool Has(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }
} // namespace

bool HintSolver::IsReady(const std::vector<FoldLines2D>& lines, const std::vector<int>& folded, int foldlineIndex)
{
    const FoldLines2D& candidate = lines[static_cast<std::size_t>(foldlineIndex)];
    return !Has(folded, foldlineIndex) && candidate.CheckShouldShowLine(folded, false) && candidate.CheckFoldRight(folded);
}

// `folded` is taken by value, so the trial folds stay out of the caller's list.
bool HintSolver::CanFinish(const std::vector<FoldLines2D>& lines, std::vector<int> folded)
{
    const int count = static_cast<int>(lines.size());
    bool progressed = true;
    while (progressed && static_cast<int>(folded.size()) < count) {
        progressed = false;
        for (int i = 0; i < count; ++i)
            if (IsReady(lines, folded, i)) {
                folded.push_back(i);
                progressed = true;
            }
    }
    return static_cast<int>(folded.size()) == count;
}

Hint HintSolver::Next(const std::vector<FoldLines2D>& lines, const std::vector<int>& foldedlines,
                      const std::map<int, bool>& judged)
{
    const int count = static_cast<int>(lines.size());
    if (count == 0 || static_cast<int>(foldedlines.size()) >= count)
        return {};
    const auto wrong = std::find_if(foldedlines.begin(), foldedlines.end(), [&](int foldlineIndex) {
        const auto found = judged.find(foldlineIndex);
        return found == judged.end() || !found->second;
    });
    // With folds {2, 0, 1} and 0 judged wrong, `kept` is {2} and the answer is to unfold 0. With
    // no wrong fold, `kept` is the whole list.
    const std::vector<int> kept(foldedlines.begin(), wrong);
    if (!CanFinish(lines, kept))
        return {};
    if (wrong != foldedlines.end())
        return {HintKind::Unfold, *wrong};
    for (int i = 0; i < count; ++i)
        if (IsReady(lines, foldedlines, i))
            return {HintKind::Fold, i};
    return {};
}

Hint HintSolver::Next(const BaseLevel& level) { return Next(level.FoldLines(), level.foldedlines, level.WinConditionDict); }

} // namespace crease
