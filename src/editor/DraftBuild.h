#pragma once

#include "authoring/Solver.h"
#include "editor/LevelDraft.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace crease {
class Texture2D;
}

namespace crease::editor {

// One thing the compiler or the solver found, in the player's words, with what it is about so
// the editor can mark it.
struct Problem {
    std::string text;
    int line = -1;               // the fold line it is about
    std::vector<int> corners;    // corners of the outline it names
    bool outline = false;        // the outline as a whole
    bool picture = false;        // the picture chosen
    bool lists = false;          // the wait and win lists together
};

// The compiler's or solver's sentence ("level: foldLines[2].A lies inside the sheet") in plain
// words, lines and corners counted from 1 as the editor shows them.
Problem Explain(const std::string& sentence);

struct DraftResult {
    bool ready = false;      // there was a sheet and a line to build
    bool built = false;      // the compiler made a template
    bool solvable = false;   // and some order of taps wins it, with nothing the solver refuses
    levels::SolveCounts counts;
    std::vector<Problem> problems;
    std::string source;          // the text that was built
    nlohmann::json document;     // the template, when built
    // The sheet folded in its first winning order, drawn from the front; null when none.
    std::shared_ptr<Texture2D> preview;
};

// The folded preview's side in pixels.
inline constexpr int PREVIEW_SIDE = 256;

// The editor's tap budget: a player's level is small, and the editor answers at once.
inline constexpr long long EDITOR_TAP_BUDGET = 1000;

// Builds the draft's source with the level compiler and plays the template every way with the
// solver, as `crease-levels compile` and `check` do, in an engine of its own over the assets
// under `assetsRoot`: nothing of the caller's scene, log, saved data, sounds or vibration is
// touched. The engine current before the call is current again after it.
DraftResult BuildDraft(const std::filesystem::path& assetsRoot, const LevelDraft& draft,
                       long long tapBudget = EDITOR_TAP_BUDGET, const std::string& file = "level");

} // namespace crease::editor
