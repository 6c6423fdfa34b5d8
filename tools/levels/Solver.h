#pragma once

#include "authoring/Solver.h"

#include <filesystem>
#include <string>

namespace crease::levels {

// Plays every order of taps on "Levels/<name>" under assetsRoot with the game's rules, backing
// up by unfolding. False with `error` when the level cannot be opened.
bool Solve(const std::filesystem::path& assetsRoot, const std::string& name, SolveCounts& counts, std::string& error,
           long long tapBudget = 200000);

} // namespace crease::levels
