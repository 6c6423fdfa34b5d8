#pragma once

#include "paper/BasePieceCreator.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <vector>

namespace crease {

// The texture coordinates of one authored picture piece, one per point of its outline.
struct UVMesh {
    std::vector<glm::vec2> uv;

    UVMesh() = default;
    explicit UVMesh(std::vector<glm::vec2> coordinates) : uv(std::move(coordinates)) {}

    static void DescribeFields(FieldList& f);
};

// The picture layer: cut and folded like the paper layers, but its pieces show parts of the
// level's picture through their own texture coordinates, which cuts carry over to the new pieces.
class TexturePieceCreator : public BasePieceCreator {
public:
    // Written by the level-building operations only.
    Ref<Polygon2D> outlinePolygon;
    Handle<BasePiece> outlinePiece;
    std::shared_ptr<Texture2D> slicedTexture;
    std::vector<Handle<BasePiece>> slicedPieces;
    std::vector<Ref<Polygon2D>> slicedPolygons;
    // The authored pieces' coordinates, index by index with pieceCache; cuts do not change it.
    std::vector<UVMesh> listUVMesh;

    // Every authored piece goes 0.005 behind the sheet, gets its mesh with its authored
    // coordinates and its own material showing textures[i].
    void GenerateInPlaying(const std::vector<std::shared_ptr<Texture2D>>& textures);
    // A new textured piece under the creator with the given coordinates and the material itself.
    BasePiece* CreatePiece(const Polygon2D& polygon, const glm::vec3& position, const glm::quat& angle,
                           const std::string& objectName, const std::vector<int>& sliceLines,
                           const std::vector<int>& foldlines, const std::vector<int>& leftSideLines,
                           const std::vector<glm::vec2>& meshUV, std::shared_ptr<Material> mat);
    using BasePieceCreator::CreatePiece;
    using BasePieceCreator::GenerateInPlaying;

    // The creator's cut, with each cut piece keeping its parent's material and getting
    // coordinates interpolated along its parent's edges.
    void Slice(const Pair2D& foldLine, int foldlineIndex, bool ignoreSliceValue, bool needReversePolygon) override;
    // One coordinate per point of subPolygon (a part of the piece's outline): interpolated on the
    // first parent edge whose direction points at it within a degree, else on the nearest edge.
    std::vector<glm::vec2> GetMeshUV(BasePiece& piece, const Polygon2D& subPolygon) const;

    // "" when listUVMesh matches the authored pieces (one entry per piece, one coordinate per
    // outline point); else a sentence naming the first mismatch.
    std::string CheckAuthoredUV() const;

    static void DescribeFields(FieldList& f);
};

} // namespace crease
