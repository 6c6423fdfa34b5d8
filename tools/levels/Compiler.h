#pragma once

#include "Folding.h"
#include "LevelSource.h"

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace crease {
class Engine;
class Texture2D;
} // namespace crease

namespace crease::levels {

// The picture a folded sheet wants: its bounding rectangle at 200 px a unit, at most 640 px a
// side, keeping the ratio.
inline constexpr double PICTURE_PIXELS_PER_UNIT = 200.0;
inline constexpr int MAX_PICTURE_SIDE = 640;
// How far a picture's width:height may stray from the folded sheet's.
inline constexpr double PICTURE_RATIO_TOLERANCE = 0.02;
glm::ivec2 WantedPictureSize(const FoldedSheet& sheet);

// The width and height of assets/<picture>.png, or failing that of the .svg's width and height
// attributes. False when neither can be read.
bool PictureSize(const std::filesystem::path& assetsRoot, const std::string& picture, glm::ivec2& size,
                 std::string& error);

// The level template (docs/formats.md) of a folded sheet: three layers of its pieces, cut and
// marked as the authoring fold left them, the picture pieces' coordinates where they land, and
// the flat picture over the folded sheet's bounding rectangle. `engine`'s resources provide the
// materials and the picture.
bool BuildTemplate(Engine& engine, const LevelSource& source, const FoldedSheet& sheet, nlohmann::json& document,
                   std::string& error);

struct CompiledLevel {
    LevelSource source;
    FoldedSheet sheet;
    glm::ivec2 pictureSize{0}, wantedSize{0};
};

// Reads, folds and checks one level source; writes assets/Levels/<name>.json when `write`.
// Nothing is written when anything fails; `error` names the source file and the field.
bool CompileLevel(const std::filesystem::path& assetsRoot, const std::string& name, bool write, CompiledLevel& out,
                  std::string& error);

// Writes through a temporary file beside the target and a rename, so a reader (or another build
// tree compiling the same level) never sees half a file.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text, std::string& error);

} // namespace crease::levels
