#pragma once

#include "paper/EngineTypes.h"

#include <memory>

namespace crease {

// Runs the picture pipeline on fixed data, to look at its result: a 2 × 2 sheet centred on the
// origin, the picture over its middle unit square, the picture fitted to the sheet and cut by
// the triangle (-1, -1), (0, 0), (1, -1). meshFilter gets the sheet's square showing the cut
// picture through a copy of material.
class TestSliceComplex : public Component {
public:
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Material> material;
    Handle<MeshFilter> meshFilter;

    // Does nothing without texture or meshFilter. The renderer beside meshFilter is added when
    // missing.
    void GenerateTexture();
};

} // namespace crease
