/*
 * Answers, from a list of folded line indices, whether a fold line shows, can be picked or is
 * rightly folded. It also derives the short segment on the line's middle, checks the indices that
 * conditions name, and prints the condition lists.
 */
#include "level/FoldLines2D.h"

#include <algorithm>

namespace crease {

namespace {
bool Has(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

std::string Joined(const std::vector<int>& list)
{
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(list[i]);
    }
    return out;
}
} // namespace

bool FoldLines2D::CheckShouldShowLine(const std::vector<int>& foldedLineList, bool checkShowing) const
{
    if (checkShowing)
        return conditionShowLineList.empty() ||
               std::any_of(conditionShowLineList.begin(), conditionShowLineList.end(),
                           [&](int i) { return Has(foldedLineList, i); });
    return std::all_of(conditionShowLineList.begin(), conditionShowLineList.end(),
                       [&](int i) { return Has(foldedLineList, i); });
}

bool FoldLines2D::CheckFoldRight(const std::vector<int>& foldedLineList) const
{
    // Only membership counts, not the order of the folds.
    return std::all_of(conditionWinLineList.begin(), conditionWinLineList.end(),
                       [&](int i) { return Has(foldedLineList, i); });
}

Pair2D FoldLines2D::normalize() const
{
    // For A (0, 0) and B (10, 0) the middle is (5, 0) and half is (0.5, 0), giving (4.5, 0) to
    // (5.5, 0).
    Vector2D middle = (*line.A + *line.B) / 2.0f;
    Vector2D half = (*line.B - *line.A).normalized() / 2.0f;
    return Pair2D(Vector2D::New(middle - half), Vector2D::New(middle + half));
}

std::string FoldLines2D::CheckNamedLines(const std::vector<int>& named, int self, int lineCount)
{
    for (const int line : named) {
        if (line < 0 || line >= lineCount)
            return "names line " + std::to_string(line) + ", the level has " + std::to_string(lineCount) +
                   (lineCount == 1 ? " line" : " lines");
        if (line == self)
            return "names the line itself";
    }
    return "";
}

std::string FoldLines2D::ToString() const
{
    std::string out = "[";
    out += Joined(conditionShowLineList);
    out += "] [";
    out += Joined(conditionWinLineList);
    out += ']';
    return out;
}

} // namespace crease
