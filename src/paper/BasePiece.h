#pragma once

#include "geometry/Polygon2D.h"
#include "paper/EngineTypes.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace crease {

// One piece of a paper layer, on its own object under the layer's creator. Its outline is its
// mesh: the vertices, in order, are the outline's points in the piece's local space. The lists
// hold fold line indices and are the piece's fold bookkeeping.
class BasePiece : public Component {
public:
    Handle<MeshFilter> mesh;
    Handle<MeshRenderer> meshRenderer;
    // Folds that moved the piece and are not undone, most recent last.
    std::vector<int> foldLines;
    // Unfolds made while the game was not in play (a level being built).
    std::vector<int> unfoldLines;
    // Lines the piece, or a piece it was cut from, has been cut along.
    std::vector<int> sliceLines;
    // Lines whose folding side the piece was found on; a line may appear more than once.
    std::vector<int> leftSideOfLines;
    // A fold pushed the already lifted piece 0.2 nearer the viewer; its unfold takes that back.
    bool setPosition = false;
    // The folds that pushed it, most recent last: with several pushes outstanding, each unfold
    // takes back exactly the push of the fold it undoes.
    std::vector<int> pushedFoldLines;
    // The cut that made the piece re-oriented its outline. Nothing depends on it.
    bool reversed = false;
    // Where the piece lay under its layer before a fold, kept while the fold stands (depth: the
    // length of foldLines with that fold in it). Its unfold puts the piece back there exactly:
    // turning it back would add the rounding of two turns at every fold and unfold. A piece made
    // by a cut after the fold has none, and is turned back.
    struct FoldPose {
        std::size_t depth = 0;
        glm::vec3 localPosition{0.0f};
        glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 localScale{1.0f};
    };
    std::vector<FoldPose> foldPoses;

    // The outline in world coordinates, read from the mesh, as a new polygon (grid snap and
    // near-duplicate rule of AddPoint apply). A piece without a mesh has an empty outline.
    Ref<Polygon2D> polygon();

    // Adds the drawing components and sets the three lists to copies of the given ones.
    void CreatePiece(std::shared_ptr<Mesh> newMesh, std::shared_ptr<Material> material,
                     const std::vector<int>& sliceLineList, const std::vector<int>& foldlines,
                     const std::vector<int>& leftSideOfLineList);

    void AddFoldline(int foldlineIndex) { foldLines.push_back(foldlineIndex); }
    void AddLeftSideOfLine(int foldlineIndex) { leftSideOfLines.push_back(foldlineIndex); }
    void RemoveLastFoldline();
    // -1 when the piece has not been folded.
    int LastFoldline() const { return foldLines.empty() ? -1 : foldLines.back(); }
    bool ContainSliceLine(int foldlineIndex) const;
    bool IsLeftSide(int foldlineIndex) const;
    // "UV:" and " (u, v)" per texture coordinate, for diagnostics.
    std::string UVtoString();

    // The mesh component and renderer, looked up on the object when the references are unset.
    MeshFilter* MeshComponent();
    MeshRenderer* Renderer();

    static void DescribeFields(FieldList& f);
};

} // namespace crease
