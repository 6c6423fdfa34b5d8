#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "paper/BasePiece.h"
#include "paper/EngineTypes.h"
#include "paper/PolygonField.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace crease {

class BasePieceCreator;

// What a layer's Fold or Unfold hands back: the action that takes the moved pieces back into the
// layer once the caller's pivot has turned. Empty ("none") when the layer has nothing to move.
// Copies share one state, so the action runs once however many copies are called; it does
// nothing once its layer has been destroyed.
class PieceCompletion {
public:
    PieceCompletion() = default;

    explicit operator bool() const { return state != nullptr; }
    void operator()() const;
    // Instead of running: puts every moved piece back under its layer exactly as it was before
    // the Fold or Unfold (place, order among its siblings, lists, flags, active state), for a
    // caller that abandons the turn. Does nothing once the completion has run.
    void GiveBack() const;
    bool Finished() const;
    // The piece indices the completion moves, in increasing order.
    const std::vector<int>& Pieces() const;

private:
    friend class BasePieceCreator;
    struct State;
    std::shared_ptr<State> state;
};

// One layer of the sheet: its pieces are the creator's child objects, kept in two parallel
// lists, the pieces and their world outlines. A piece index is a position in them.
//
// Sections of the source: generation and meshes; cutting; folding and unfolding; checks.
class BasePieceCreator : public Component {
public:
    using PointMap = std::map<int, Ref<Vector2D>>;

    // The layer's template material; pieces get copies of it.
    std::shared_ptr<Material> material;
    // When set the pieces show it, otherwise `color`.
    std::shared_ptr<Texture2D> texture;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<Handle<BasePiece>> pieceCache;
    // World outlines of the pieces, index by index.
    std::vector<Ref<Polygon2D>> polygonCache;
    bool isDebug = false;
    bool isCastShadow = true;

    // ---- generation and meshes
    // Every piece gets a mesh from its cached outline and one shared new material.
    virtual void GenerateInPlaying();
    // Level building: the whole layer becomes one piece with this outline, at `position`.
    virtual void GenerateMesh(const Ref<Polygon2D>& polygon, const glm::vec3& position, const std::string& objectName);
    // A new piece under the creator, not added to the caches.
    virtual BasePiece* CreatePiece(const Polygon2D& polygon, const glm::vec3& position, const glm::quat& rotation,
                                   const std::string& objectName, const std::vector<int>& sliceLines,
                                   const std::vector<int>& foldlines, const std::vector<int>& leftSideLines);
    // Level building: empties the layer.
    void ResetCreator();
    // Level building: every cached outline made clockwise in place, every mesh rebuilt from it.
    void RecalculatePieces();
    // Lowers minZ to the least world z of the layer's pieces.
    void GetMinZ(float& minZ) const;

    // ---- cutting
    // Cuts every piece the line crosses and records the cut in the cut pieces.
    virtual void Slice(const Pair2D& foldLine, int foldlineIndex, bool ignoreSliceValue, bool needReversePolygon);
    // Among the picked pieces, the one with the longest edge on the line, and its outline points
    // on the line; (-1, none) when no piece has two points on it.
    std::pair<int, std::optional<PointMap>> GetCutShape(const std::vector<int>& pickedIds, const Pair2D& foldline) const;
    // The piece's outline opened at its edge on the line, both ends pushed 100 units outwards.
    PointList GetSlice(int pickedId, const PointMap& pickedSliceInPolygon) const;

    // ---- folding and unfolding
    // The pieces that turn in a fold along the line, ascending; marks those found by geometry.
    std::vector<int> GetListPieceInLeftSlice(const Pair2D& foldLine, int foldlineIndex, bool ignoreLeftSideValue);
    virtual PieceCompletion Fold(const Pair2D& foldLine, int foldlineIndex, Transform* parent, bool disable,
                                 bool ignoreLeftSideValue);
    // The pieces whose most recent fold is the line, ascending.
    std::vector<int> GetMeshWithLastFoldLine(int foldlineIndex) const;
    // The same, leaving out pieces unfolded along any of unfoldIndex while not in play.
    std::vector<int> GetMeshWithLastFoldLine(int foldlineIndex, const std::vector<int>& unfoldIndex) const;
    virtual PieceCompletion Unfold(const Pair2D& foldLine, int foldlineIndex, Transform* objectTransparen);
    // The stretch of `line` over the pieces that count for it, and the least depth of those
    // pieces and their back-paper twins. Either end of the segment may be null.
    std::pair<float, Pair2D> GetFoldlineInside(const Pair2D& line, const std::vector<int>& conditionShowLineList,
                                              const std::vector<int>& foldedLines,
                                              const std::vector<Handle<BasePiece>>& paperBackPieces,
                                              int foldlineIndex) const;
    // The same for a fold line record with `line` and `conditionShowLineList`.
    template <typename FoldLine>
    std::pair<float, Pair2D> GetFoldlineInside(const FoldLine& foldlineData, const std::vector<int>& foldedLines,
                                              const std::vector<Handle<BasePiece>>& paperBackPieces,
                                              int foldlineIndex) const
    {
        return GetFoldlineInside(foldlineData.line, foldlineData.conditionShowLineList, foldedLines, paperBackPieces,
                                 foldlineIndex);
    }

    // ---- checks
    // "" when the two caches agree in length and every cached piece is alive and a child of
    // this creator (pieces under a pivot between a Fold or Unfold and its completion are
    // allowed when `turning` is set); else a sentence naming the first fault.
    std::string CheckCaches(bool turning = false) const;
    // CheckCaches (pieces may be turning), every cached outline (CheckPolygon) and the engine's
    // tree: "" when all hold, else the first fault.
    std::string CheckLayer() const;

    static void DescribeFields(FieldList& f);

protected:
    // Sets "_UsingTexture" and either "_MainTex" or "_Color" from the layer's look.
    void DressMaterial(Material& target) const;
    // A new copy of the template material (a plain one when none is set).
    std::shared_ptr<Material> CopyMaterial() const;

    // One cut piece: the parent P, the result polygon q (already re-oriented), its position in
    // the slicer's result and whether it lies on the folding side.
    using CutPieceMaker = std::function<BasePiece*(BasePiece& parent, const Ref<Polygon2D>& q, int k, bool onLeft)>;
    // The cut shared by every layer; only the making of each cut piece differs.
    void SliceWith(const Pair2D& foldLine, int foldlineIndex, bool ignoreSliceValue, bool needReversePolygon,
                   const CutPieceMaker& makePiece);

private:
    friend class PieceCompletion;
    // The piece at a cache index a completion recorded, or null once it is gone.
    BasePiece* PickedPiece(int index) const;
    // Back under this layer in place, with its cached outline read again from its mesh.
    void ReturnToLayer(BasePiece& piece, int index);
    void FinishFold(PieceCompletion::State& s);
    void FinishUnfold(PieceCompletion::State& s);
    void GiveBack(PieceCompletion::State& s);
};

} // namespace crease
