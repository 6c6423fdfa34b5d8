#pragma once

#include "geometry/Pair2D.h"

#include <string>
#include <vector>

namespace crease {

class FieldList;

// One authored fold line: the axis a flap turns over, and the lines that gate it. Lines are named
// everywhere by their position in the level's list of fold lines.
class FoldLines2D {
public:
    // World coordinates in the paper plane; its direction decides which side folds.
    Pair2D line;
    // The line can be picked, and is drawn, once all of these are folded; "any of them" is
    // CheckShouldShowLine's other reading.
    std::vector<int> conditionShowLineList;
    // A fold of this line is right only if all of these are folded at that moment.
    std::vector<int> conditionWinLineList;

    // checkShowing: whether the line is drawn (no condition, or any condition line folded);
    // otherwise whether it can be picked (every condition line folded).
    bool CheckShouldShowLine(const std::vector<int>& foldedLineList, bool checkShowing) const;
    bool CheckFoldRight(const std::vector<int>& foldedLineList) const;
    // A new unit-length segment on the line's midpoint, same direction; a tap is measured to it,
    // so only the middle of a long line is in reach. A line too short to have a direction
    // collapses to its midpoint.
    Pair2D normalize() const;
    // "[1,2] [0]": the show list, then the win list.
    std::string ToString() const;

    // "" when every line in `named` is one of a level's `lineCount` lines and not line `self`;
    // else the complaint ("names line 99, the level has 5 lines"). A condition on a line that
    // does not exist would leave the level unwinnable, so files that have one are refused.
    static std::string CheckNamedLines(const std::vector<int>& named, int self, int lineCount);

    // In level files: "line" {"A": [x, y], "B": [x, y]}, the two lists optional.
    static void DescribeFields(FieldList& f);
};

} // namespace crease
