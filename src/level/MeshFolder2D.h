#pragma once

#include "level/FoldLines2D.h"

#include <vector>

namespace crease {

// The authored description of a level's sheet. Only the fold lines so far: they are all that the
// rules of play read. The picture and the authoring switches join it with the scene component.
struct MeshFolder2D {
    std::vector<FoldLines2D> foldLines;
};

} // namespace crease
