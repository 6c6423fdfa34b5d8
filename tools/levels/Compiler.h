#pragma once

#include "SourceFiles.h"
#include "authoring/TemplateBuilder.h"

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

// The width and height of assets/<picture>.png, or failing that of the .svg's width and height
// attributes. False when neither can be read.
bool PictureSize(const std::filesystem::path& assetsRoot, const std::string& picture, glm::ivec2& size,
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
