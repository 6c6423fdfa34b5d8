#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace crease {
class Texture2D;
} // namespace crease

namespace crease::levels {

// A flat colour pattern in place of a shipped picture: a level source's "picture" as
// "pattern:KIND:#rrggbb[:#rrggbb]" (docs/formats.md). Nothing ships for it: it is drawn when the
// level is loaded, at exactly the size its folded sheet wants, so any sheet shape can have one.
struct PicturePattern {
    enum class Kind { Plain, Stripes, Checks, Dots };
    Kind kind = Kind::Plain;
    glm::vec4 first{1.0f};
    glm::vec4 second{1.0f};
};

inline constexpr std::string_view PATTERN_PREFIX = "pattern:";

bool IsPatternPicture(std::string_view picture);
// False with `error` saying what is wrong with the text (without the file and field).
bool ParsePattern(std::string_view picture, PicturePattern& out, std::string& error);

// The resources path a template names for the pattern drawn at `size` pixels:
// the pattern, "@", the size ("pattern:dots:#3d405b:#f2cc8f@400x260").
std::string PatternPicturePath(std::string_view picture, glm::ivec2 size);
// The largest side a pattern is drawn at, whatever a path asks for.
inline constexpr int MAX_PATTERN_SIDE = 1024;

std::shared_ptr<Texture2D> DrawPattern(const PicturePattern& pattern, glm::ivec2 size);

// Lets every engine's resources load a pattern path as a picture, so a template naming one reads
// the same as one naming a shipped drawing. Safe to call more than once.
void RegisterPatternPictures();

} // namespace crease::levels
