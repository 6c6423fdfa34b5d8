#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "Raster.h"

namespace crease {
class GameObject;
}

namespace crease::levels {

struct SheetEntry {
    std::string name;
    std::vector<int> winningOrder;
};

// One PNG with a cell per level, in rows of three: its name, the winning order and the outcome
// of playing it (won or not; whether the folded sheet shows the picture), the sheet as the
// player finds it (front paper, dashed fold lines) and the sheet folded in the winning order,
// both at the same place and scale. Each level is played in a session of its own. False, with
// `error` naming the level or the file, when a level cannot be opened or the PNG not written.
// Where things are on the sheet, top row first: cell k sits in row k / COLUMNS and column
// k % COLUMNS, each PAD apart and from the edges; in a cell, two lines of caption, then the
// unfolded and the folded image side by side, PAD around each.
struct ContactSheetLayout {
    static constexpr int IMAGE = 240;
    static constexpr int PAD = 14;
    static constexpr int CAPTION = 54;
    static constexpr int COLUMNS = 3;
    static constexpr int CELL_WIDTH = 2 * IMAGE + 3 * PAD;
    static constexpr int CELL_HEIGHT = CAPTION + IMAGE + 2 * PAD;
    // Neutral behind the paper, so white paper and pale back colours both read.
    static constexpr glm::vec4 IMAGE_BACKGROUND{0.62f, 0.63f, 0.65f, 1.0f};
};

// The view of a cell's images: a square around everything the level draws at its start.
RasterView ContactSheetView(GameObject& root);

// `progress`, when given, hears each level's name as its cell is begun (a cell takes a while).
bool WriteContactSheet(const std::filesystem::path& assetsRoot, const std::vector<SheetEntry>& levels,
                       const std::filesystem::path& png, std::string& error,
                       const std::function<void(const std::string&)>& progress = nullptr);

} // namespace crease::levels
