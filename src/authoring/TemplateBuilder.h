#pragma once

#include "authoring/Folding.h"
#include "authoring/LevelSource.h"

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace crease {
class Engine;
} // namespace crease

namespace crease::levels {

// The picture a folded sheet wants: its bounding rectangle at 200 px a unit, at most 640 px a
// side, keeping the ratio.
inline constexpr double PICTURE_PIXELS_PER_UNIT = 200.0;
inline constexpr int MAX_PICTURE_SIDE = 640;
// How far a picture's width:height may stray from the folded sheet's.
inline constexpr double PICTURE_RATIO_TOLERANCE = 0.02;
glm::ivec2 WantedPictureSize(const FoldedSheet& sheet);

// The resources path of the picture a folded sheet shows: the source's picture, or its pattern
// drawn at the size the sheet wants.
std::string PicturePathFor(const LevelSource& source, const FoldedSheet& sheet);

// False, with the sizes in the error, when a picture of `has` pixels cannot cover a folded sheet
// that wants `wanted` without distortion.
bool CheckPictureShape(const LevelSource& source, glm::ivec2 wanted, glm::ivec2 has, std::string& error);

// The level template (docs/formats.md) of a folded sheet: three layers of its pieces, cut and
// marked as the authoring fold left them, the picture pieces' coordinates where they land, and
// the flat picture over the folded sheet's bounding rectangle. `engine`'s resources provide the
// materials and the picture.
bool BuildTemplate(Engine& engine, const LevelSource& source, const FoldedSheet& sheet, nlohmann::json& document,
                   std::string& error);

// A level source's text all the way to its template, with the picture from `engine`'s resources:
// what the game does with a level made by a player. `file` names the source in errors. Nothing
// of the engine's scene is left behind, whether it succeeds or fails.
bool CompileSourceText(Engine& engine, std::string_view text, const std::string& file, nlohmann::json& document,
                       std::string& error);

// The level code of a source's text: the first version unless the level needs what older games
// lack (a pattern picture), so those refuse it as newer instead of failing on it.
std::string LevelCodeOf(std::string_view text);

// Makes CompileSourceText the builder of levels shared as codes (level/SharedLevel.h), and lets
// the game's resources draw pattern pictures.
void InstallSharedLevelBuilder();

} // namespace crease::levels
