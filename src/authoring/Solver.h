#pragma once

#include <set>
#include <string>
#include <vector>

namespace crease {
class Engine;
class GameObject;
}

namespace crease::levels {

// What playing every order of taps on a compiled level shows. A tap goes to a line the game
// lets be picked at that moment (unfolded, every show line folded); an order ends when every
// line is folded.
struct SolveCounts {
    int lines = 0;
    long long orders = 0;  // orders of taps that fold every line
    long long winning = 0; // of them, those that win
    long long failing = 0; // those that fold everything without a win (the level resets)
    long long blocked = 0; // taps on a pickable line that turned no paper, so their order ends early
    int leastTapsToWin = -1; // -1 without a winning order
    std::vector<std::vector<int>> winningOrders; // the first ones found, in lexicographic order
    // One winning order for each distinct view of the folded sheet they leave (which piece is
    // on top where): the picture each shows needs looking at once.
    std::vector<std::vector<int>> distinctLooks;
    std::set<int> pickedByTap;  // lines a tap on their stretch on the paper picked whenever it was tried
    std::set<int> everPickable; // lines that were pickable at some moment
    // Lines a tap on them did not pick at some moment they were pickable, with the line it
    // picked instead.
    std::vector<std::pair<int, int>> missedTaps;
    // "" when every winning order leaves the sheet in the same place; else which ones differ.
    std::string differentLayouts;
    // "" when the first winning order, played after a failed order on the same level (which a
    // failed level is: it unfolds and play goes on), leaves the sheet as on a fresh level; else
    // what differs. Told, not failed: it comes from the game's rules (a piece keeps the marks
    // of the lines it was found beside), not from the level's source alone.
    std::string afterFailure;
    bool partial = false; // stopped at the tap budget: counts are lower bounds
};

// Plays every order of taps on copies of the level template `original` (in `engine`, its
// current scene) with the game's rules, each on a fresh copy as after a restart. `file` names
// the template in errors. When `keepFirstWin`, the copy the first winning order folded is left
// in the scene, folded, and returned through it (the editor's preview); else nothing is left.
bool SolveTemplate(Engine& engine, GameObject* original, const std::string& file, SolveCounts& counts,
                   std::string& error, long long tapBudget = 200000, GameObject** keepFirstWin = nullptr);

// The findings that make a level unplayable, one sentence each, naming `file`'s fields.
std::vector<std::string> SolveErrors(const SolveCounts& counts, const std::string& file);

// "6 orders fold every line: 1 wins, 5 fail; least taps to win 3"
std::string CountsText(const SolveCounts& counts);

} // namespace crease::levels
