#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace crease {

// The deepest nesting of lists and objects that a file the game reads may have. Real files stay
// under 20 (a template's picture coordinates are the deepest); the bound keeps every walk over a
// document, and over the object tree read from it, far from the end of the stack.
inline constexpr int MAX_JSON_DEPTH = 128;

// Parses JSON that came from outside (a file, a link). Never throws: false with `problem` saying
// what is wrong without the file's name, which the caller puts first:
//   "is not well-formed JSON (at byte 14)"
//   "objects[0].transform.position[1]: the number 1e400 is out of range (at byte 61)"
//   "nests deeper than 128 lists and objects (at byte 129)"
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& problem, int maxDepth = MAX_JSON_DEPTH);

// A value from outside as short JSON text for a log line: at most about `max` characters, cut
// with "...", texts quoted as QuoteForLog quotes them. Safe on values of any size or depth.
std::string JsonForLog(const nlohmann::json& value, std::size_t max = 80);

// A key from outside as a segment of a field path: as it is when it is a plain name, else
// quoted and cut, so that an error line stays one short line.
std::string KeyForPath(std::string_view key);

} // namespace crease
