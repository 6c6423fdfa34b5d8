#pragma once

#include "authoring/LevelSource.h"
#include "level/FoldLines2D.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace crease::levels {

// One piece of one layer, as the authoring fold left it.
struct LandedPiece {
    std::string name;
    std::vector<glm::dvec2> flat;   // its outline in the flat sheet, clockwise
    std::vector<glm::dvec2> landed; // where each point of `flat` lies once the sheet is folded
    std::vector<int> sliceLines, leftSideOfLines, unfoldLines;
    std::vector<int> folds; // the lines that turned it, in fold order
    float foldedZ = 0.0f;   // its world depth once folded (smaller is nearer the viewer)
    // Its back faces the viewer once folded: it turned an odd number of times.
    bool FacesBack() const { return folds.size() % 2 == 1; }
};

// The sheet cut and folded along an order of its lines outside of play, then unfolded.
struct FoldedSheet {
    std::vector<int> order;
    // The three layers index by index: plain paper, picture, back paper.
    std::vector<LandedPiece> paper, picture, back;
    // The bounding rectangle of the folded sheet.
    glm::dvec2 boxMin{0.0}, boxMax{0.0};

    glm::dvec2 BoxSize() const { return boxMax - boxMin; }
};

// Cuts and folds the sheet along `order` with the game's own operations (authoring mode, the
// game not in play), records where every piece landed, and unfolds it again. False, with an
// error naming the line's field, when a fold moves no paper.
bool FoldSheet(const LevelSource& source, const std::vector<int>& order, FoldedSheet& sheet, std::string& error);

// Every order of all lines in which each line comes after its win lines and after all of its
// show lines (the game lets a line be picked only then), in lexicographic order, at most `limit`.
// Without `winListsToo`, the orders a player can tap: each line after its show lines only.
std::vector<std::vector<int>> ConditionOrders(const LevelSource& source, std::size_t limit, bool winListsToo = true);

// The first order allowed by the conditions whose every fold moves paper, folded. False with
// "no order of the lines wins" and the reason when there is none.
bool FindWinningOrder(const LevelSource& source, FoldedSheet& sheet, std::string& error);

// "0, 1, 2"
std::string OrderText(const std::vector<int>& order);

// The source's fold lines as the game's records, in their order.
std::vector<FoldLines2D> GameFoldLines(const LevelSource& source);

} // namespace crease::levels
