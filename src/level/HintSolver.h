#pragma once

#include "level/FoldLines2D.h"

#include <map>
#include <vector>

namespace crease {

class BaseLevel;

enum class HintKind { None, Fold, Unfold };

// One step towards a win: fold an unfolded line, or unfold a folded one (which also undoes every
// fold made after it).
struct Hint {
    HintKind kind = HintKind::None;
    int foldlineIndex = -1;

    friend bool operator==(const Hint&, const Hint&) = default;
};

// The next step of a winning order from the rule state as it is, found from the fold lines'
// conditions alone (the rules that judge each fold and decide the win), never from geometry.
//
// The conditions only ever ask for lines to be folded already, so folding more never makes a
// fold impossible or wrong: a sheet whose folds were all judged right can be finished exactly
// when folding every line that is ready (pickable, and right if folded now), again and again,
// folds them all, and any ready line then continues a winning order. A sheet with a wrong fold
// cannot be won until that fold is undone; since unfolding goes last in, first out, the earliest
// wrong fold is the one to unfold, and what stays folded below it can be finished.
class HintSolver {
public:
    // Fold: the lowest ready line. Unfold: the earliest fold judged wrong. None when every line is
    // folded, when there are no lines, or when the level cannot be won from an empty sheet either.
    // `judged` is the record of each line's latest fold (WinConditionDict); a folded line without
    // an entry counts as wrong.
    static Hint Next(const std::vector<FoldLines2D>& lines, const std::vector<int>& foldedlines,
                     const std::map<int, bool>& judged);
    static Hint Next(const BaseLevel& level);

    // Whether folding on from `folded` (all judged right), one ready line after another, folds
    // every line.
    static bool CanFinish(const std::vector<FoldLines2D>& lines, std::vector<int> folded);
    // Unfolded, pickable now, and judged right if folded now.
    static bool IsReady(const std::vector<FoldLines2D>& lines, const std::vector<int>& folded, int foldlineIndex);
};

} // namespace crease
