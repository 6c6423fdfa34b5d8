#pragma once

#include "authoring/Folding.h"
#include "authoring/LevelSource.h"

#include <glm/vec2.hpp>

#include <string>

namespace crease::levels {

// The SVG a designer draws a level's picture over: the folded sheet in the picture's own pixel
// space (width, height and viewBox are the picture size the level wants, y down), the regions
// where the picture shows filled light green, where the plain front shows light red, and each
// flap's landing outline dashed and labelled with its line.
std::string GuideSvg(const LevelSource& source, const FoldedSheet& sheet, glm::ivec2 pictureSize);

} // namespace crease::levels
