#pragma once

#include "level/FoldLines2D.h"
#include "paper/EngineTypes.h"

#include <memory>
#include <vector>

namespace crease {

// The authored description of a level's sheet, on the level's object: the flat picture and the
// fold lines. The sheet's and picture's outlines and the editing switches belong to the
// authoring tool and join it with that tool.
class MeshFolder2D : public Component {
public:
    // The whole picture as one quad, shown flat during play.
    Handle<MeshFilter> mainImageMesh;
    std::shared_ptr<Texture2D> mainImageTexture;
    std::vector<FoldLines2D> foldLines;

    static void DescribeFields(FieldList& f);
};

// The level's picture cut up: one texture per piece of the picture layer, in the layer's order.
class LevelData : public Component {
public:
    std::vector<std::shared_ptr<Texture2D>> mainTextureList;

    static void DescribeFields(FieldList& f);
};

} // namespace crease
