#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace crease {

class Engine;

// What the browser test build's hook tells about the screen, in screen pixels from the
// bottom-left corner (the hook turns them into the page's pixels).

struct FoldLineTap {
    int foldlineIndex = -1;
    glm::vec2 screen{0.0f};
};

// For each fold line the level draws now (in line order): a point near the middle of its drawn
// stretch that the level's rules pick that line for. A line with no such point near there
// (another drawn line lies over it) is left out.
std::vector<FoldLineTap> FoldLineTapPoints(Engine& engine);

// The screen centre of the first active object named `name` that has a place on the screen (a
// user-interface object); none when there is no such object.
std::optional<glm::vec2> ScreenCentreOf(Engine& engine, std::string_view name);

} // namespace crease
