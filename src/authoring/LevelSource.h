#pragma once

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace crease::levels {

// One fold line of a level source: the paper left of A→B turns over the line.
struct SourceLine {
    glm::dvec2 A{0.0}, B{0.0};
    std::vector<int> show; // conditionShowLineList
    std::vector<int> win;  // conditionWinLineList
};

// A level as its designer writes it (assets/LevelSources/LevelN.json, docs/formats.md).
struct LevelSource {
    std::string name; // "Level7"
    std::string file; // "LevelSources/Level7.json", the name errors give
    std::string title; // the "name" a player gave it, for the album; empty for the shipped ones
    std::vector<glm::dvec2> outline; // clockwise
    std::vector<SourceLine> foldLines;
    std::string picture; // resources path, "Pictures/Level7", or a pattern (authoring/PicturePattern.h)
    glm::vec4 backColor{1.0f};
    glm::vec4 frontColor{1.0f};
    bool ignoreSliceValue = false;
};

// Longest "name" a source may give, in bytes.
inline constexpr std::size_t MAX_TITLE = 48;

// The largest sheet the portrait play area holds.
inline constexpr double MAX_SHEET_WIDTH = 4.2;
inline constexpr double MAX_SHEET_HEIGHT = 5.5;

// Checks everything in a parsed source that can be checked without folding or the picture (a
// designer asks for the guide before drawing it). `file` names it in errors and gives the level
// its name ("LevelSources/Level7.json" → "Level7"). False with one error naming the file and the
// field.
bool ParseLevelSource(const nlohmann::json& document, const std::string& file, LevelSource& out, std::string& error);
// The same on the source's text, which may come from anywhere (a file, a shared link): JSON that
// is not well formed or nests too deep is refused with the byte where it went wrong.
bool ParseLevelSourceText(std::string_view text, const std::string& file, LevelSource& out, std::string& error);

// Plane helpers shared by the compiler's checks.
// Even-odd inside test; a point on an edge is not inside.
bool PointInsideOutline(const std::vector<glm::dvec2>& outline, glm::dvec2 p);
bool PointOnOutline(const std::vector<glm::dvec2>& outline, glm::dvec2 p, double tolerance = 1e-9);
// Whether the segment passes through the outline's inside (touching a corner or running along
// an edge does not count).
bool SegmentCrossesOutline(const std::vector<glm::dvec2>& outline, glm::dvec2 a, glm::dvec2 b);
double SignedArea(const std::vector<glm::dvec2>& outline); // positive when counter-clockwise

} // namespace crease::levels
