#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace crease::levels {

// What tapping a compiled level as a player would shows: on the fresh sheet and after each
// prefix of a winning order, a tap at every tenth of each drawn line's length (ends included),
// taps on the creases of the folded lines, and taps off the sheet that should fold nothing.
struct TapCounts {
    int lineTaps = 0;
    int right = 0;  // picked the tapped line
    int shared = 0; // on a point two drawn lines share, picked the other one of them
    int wrong = 0;  // picked another line or none
    int wrongUnfolding = 0; // of the wrong ones, those that picked a folded line (an unfold)
    int creaseTaps = 0;  // taps on the crease of a folded line, which unfold it
    int creaseRight = 0;
    int creaseShared = 0; // where a drawn line ends on the crease, picked that line
    int creaseWrong = 0;
    int carriedCreases = 0; // moments a crease lay on no paper, carried off by a later fold
    int farTaps = 0;
    int farFolding = 0;     // far taps that picked a line
    int undrawnPickable = 0; // moments a pickable line was not drawn
    int drawnUnpickable = 0; // moments a drawn line could not be picked
    std::vector<std::string> findings; // one sentence each, naming `file`'s fields
};

// Taps "Levels/<name>" along `order` (a winning order). False with `error` when the level cannot
// be opened; the findings say what a player would meet.
bool CheckTaps(const std::filesystem::path& assetsRoot, const std::string& name, const std::string& file,
               const std::vector<int>& order, TapCounts& counts, std::string& error);

// Where a player taps to fold each order of `orders` in turn on one fresh "Levels/<name>" (a
// failed order unfolds itself before the next begins): for each line, a point of the stretch the
// paper shows of it at that moment, the middle first, that the game's picking gives to that
// line. `outcomes` says for each order whether it "won", "failed" (every line folded without a
// win, so the level reset) or neither (""). False with `error` at a line no point picks.
bool TapPoints(const std::filesystem::path& assetsRoot, const std::string& name,
               const std::vector<std::vector<int>>& orders, std::vector<std::vector<glm::dvec2>>& points,
               std::vector<std::string>& outcomes, std::string& error);

// "2409 of 2574 taps on drawn lines pick them (0 shared), 0 of 1297 far taps fold"
std::string TapCountsText(const TapCounts& counts);

// Where the first levels' hint (the hand and its label) lies on a portrait 9:16 screen, in
// world units under the gameplay camera: the scene puts it at reference y 260 to 560, x 190 to
// 890 of 1080 x 1920, and the camera at z = -10 with a 60 degree field shows 11.55 units of height.
struct WorldRect {
    double x0, y0, x1, y1;
};
constexpr WorldRect HINT_AREA{-2.10, -4.21, 2.10, -2.41};

} // namespace crease::levels
