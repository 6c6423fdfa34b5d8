/*
 * Keeps one paper layer as two parallel lists, pieceCache and polygonCache, where index i is one
 * piece and its outline in world coordinates, and cuts, folds and unfolds the pieces by fold line
 * index. Fold and Unfold only start a move: they hang the picked pieces under another transform
 * and return a PieceCompletion. Once that transform has been turned, calling the completion brings
 * the pieces back under the layer and re-reads their outlines; GiveBack restores the remembered
 * state instead. Until then the cached outlines are those from before the move. Cutting replaces a
 * piece in both lists at once, which keeps the indices matched.
 */
#include "paper/BasePieceCreator.h"

#include "core/Format.h"
#include "core/Log.h"
#include "core/Validate.h"
#include "geometry/GameExtension.h"
#include "geometry/GeometryChecks.h"
#include "geometry/Math2D.h"
#include "geometry/MeshCreator.h"
#include "paper/PaperExtension.h"
#include "paper/PlayState.h"
#include "slicing/LinearSlicer.h"

#include <algorithm>
#include <cmath>

namespace crease {

// Index: completions; generation and meshes; cutting; folding and unfolding; checks and fields.

namespace {

// A piece counts as lifted towards the viewer below this local depth within its layer.
constexpr float LIFTED_Z = -0.0001f;
// How much further a lifted piece is pushed when it is folded again.
constexpr float LIFT_PUSH = 0.2f;

// Makes a new Mesh on every call, so replacing one piece's mesh leaves the others' untouched.
std::shared_ptr<Mesh> MakeMesh(const MeshData& data, const std::string& name)
{
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    mesh->SetData(data);
    return mesh;
}

bool ContainsIndex(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// ---- completions -------------------------------------------------------------------------------

enum class MoveKind { Fold, Unfold };

// How a moved piece was before the Fold or Unfold, so that it can be given back unchanged.
struct PieceBefore {
    // Unset for a cache slot whose piece was gone; GiveBack passes over such records.
    Handle<BasePiece> piece;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
    // Position among the layer's children, needed because reparenting takes the piece out of that
    // order.
    std::size_t siblingIndex = 0;
    std::vector<int> foldLines;
    std::vector<int> leftSideOfLines;
    std::vector<int> pushedFoldLines;
    std::vector<BasePiece::FoldPose> foldPoses;
    bool setPosition = false;
    bool active = true;
};

// Shared by the copies of a completion, so finishing through one copy finishes them all.
struct PieceCompletion::State {
    MoveKind kind = MoveKind::Fold;
    Handle<BasePieceCreator> creator;
    // Indices into pieceCache, not pieces: whatever piece sits in the slot at completion is the
    // one that is finished.
    std::vector<int> picked;
    bool disable = false;
    int foldlineIndex = -1;
    // Set by whichever comes first, finishing or giving back; after that both do nothing.
    bool finished = false;
    std::vector<PieceBefore> before;
};

// The flag is set before the creator is called, so a second or nested call returns at once. If the
// layer has been destroyed in the meantime, the completion still counts as finished and nothing is
// moved.
void PieceCompletion::operator()() const
{
    if (!state || state->finished)
        return;
    state->finished = true;
    BasePieceCreator* creator = state->creator.Get();
    if (!creator)
        return;
    if (state->kind == MoveKind::Fold)
        creator->FinishFold(*state);
    else
        creator->FinishUnfold(*state);
}

// Works only while the move is pending. After the completion has been called, the outlines have
// been re-read and the remembered state no longer applies.
void PieceCompletion::GiveBack() const
{
    if (!state || state->finished)
        return;
    state->finished = true;
    if (BasePieceCreator* creator = state->creator.Get())
        creator->GiveBack(*state);
}

// A completion without state, as returned when no piece was picked, reports false even after it
// has been called.
bool PieceCompletion::Finished() const { return state && state->finished; }

// The static empty list gives the returned reference something to refer to when there is no state.
const std::vector<int>& PieceCompletion::Pieces() const
{
    static const std::vector<int> none;
    return state ? state->picked : none;
}

// ---- generation and meshes ---------------------------------------------------------------------

void BasePieceCreator::DressMaterial(Material& target) const
{
    // A texture takes precedence over the colour; in that case _Color keeps whatever value the
    // target already had.
    if (texture) {
        target.SetInt("_UsingTexture", 1);
        target.SetTexture("_MainTex", texture);
    } else {
        target.SetInt("_UsingTexture", 0);
        target.SetColor("_Color", color);
    }
}

// Copying keeps the layer's own material from being changed when the copy is dressed; a layer
// without a material gets a default one.
std::shared_ptr<Material> BasePieceCreator::CopyMaterial() const
{
    return material ? material->Copy() : std::make_shared<Material>();
}

// Rebuilds the drawing side of pieces that already exist, taking their shapes from polygonCache.
// One dressed copy of the material is shared by the pieces here, whereas CreatePiece gives each
// piece its own.
void BasePieceCreator::GenerateInPlaying()
{
    std::shared_ptr<Material> shared = CopyMaterial();
    DressMaterial(*shared);
    if (pieceCache.size() != polygonCache.size())
        Log::Error(name() + ": the layer has " + std::to_string(pieceCache.size()) + " pieces but " +
                   std::to_string(polygonCache.size()) + " outlines; only the pieces with an outline get a mesh");
    // The shorter list sets the limit, so a mismatch that has just been logged cannot lead to
    // reading past the end of either.
    const std::size_t n = std::min(pieceCache.size(), polygonCache.size());
    for (std::size_t i = 0; i < n; ++i) {
        BasePiece* piece = pieceCache[i].Get();
        if (!piece || !polygonCache[i])
            continue;
        MeshFilter* filter = piece->MeshComponent();
        // The new component is stored in the piece's handle as well, so later lookups find it
        // directly.
        if (!filter)
            filter = piece->mesh = piece->gameObject()->AddComponent<MeshFilter>();
        MeshRenderer* renderer = piece->Renderer();
        if (!renderer)
            renderer = piece->meshRenderer = piece->gameObject()->AddComponent<MeshRenderer>();
        // The outline is in world coordinates while mesh vertices are local to the piece, hence
        // the matrix.
        const MeshData data = MeshCreator::GenerateMesh(*polygonCache[i], piece->transform()->localToWorldMatrix());
        if (filter)
            filter->mesh = MakeMesh(data, "Mesh" + piece->gameObject()->name);
        if (renderer)
            renderer->material = shared;
    }
}

// Builds a child object whose mesh covers the given world outline and whose lists are copies of
// those passed in. It does not touch the caches: the caller must enter the piece and its outline
// together. Returns null when no object could be created.
BasePiece* BasePieceCreator::CreatePiece(const Polygon2D& polygon, const glm::vec3& position, const glm::quat& rotation,
                                         const std::string& objectName, const std::vector<int>& sliceLines,
                                         const std::vector<int>& foldlines, const std::vector<int>& leftSideLines)
{
    GameObject* object = gameObject()->engine()->CreateGameObject(objectName);
    if (!object)
        return nullptr;
    // The pose is set before parenting, and parenting keeps the world pose, so position and
    // rotation are world values whatever the layer's own transform is.
    object->transform()->SetPosition(position);
    object->transform()->SetRotation(rotation);
    object->transform()->SetParent(transform(), true);
    // Taken after the pose and the parent are final; a matrix read earlier could place the
    // vertices wrongly.
    const MeshData data = MeshCreator::GenerateMesh(polygon, object->transform()->localToWorldMatrix());
    std::shared_ptr<Material> own = CopyMaterial();
    DressMaterial(*own);
    BasePiece* piece = object->AddComponent<BasePiece>();
    piece->CreatePiece(MakeMesh(data, "Mesh" + objectName), std::move(own), sliceLines, foldlines, leftSideLines);
    return piece;
}

// Starts the layer afresh with a single uncut piece. The polygon must not be null, and it is
// stored by reference, so later changes to it, such as the Normalize in RecalculatePieces, reach
// the caller's object too.
void BasePieceCreator::GenerateMesh(const Ref<Polygon2D>& polygon, const glm::vec3& position, const std::string& objectName)
{
    // The caches are emptied before the children are destroyed, so they do not hold handles to
    // dead pieces.
    pieceCache.clear();
    polygonCache.clear();
    GameExtension::DestroyAllChildrenImmediately(transform());
    if (!material)
        material = std::make_shared<Material>();
    DressMaterial(*material);
    BasePiece* piece = CreatePiece(*polygon, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), objectName, {}, {}, {});
    // On failure both caches stay empty and so still match.
    if (!piece)
        return;
    pieceCache.push_back(piece);
    polygonCache.push_back(polygon);
}

// Leaves the layer without pieces but keeps its material, texture and colour for the next
// generation.
void BasePieceCreator::ResetCreator()
{
    pieceCache.clear();
    polygonCache.clear();
    GameExtension::DestroyAllChildrenImmediately(transform());
}

// Normalizes the cached outlines in place and rebuilds the meshes from them, so mesh and outline
// agree again. The pieces keep their transforms and fold lists; their shadow setting is taken from
// the layer.
void BasePieceCreator::RecalculatePieces()
{
    const std::size_t n = std::min(pieceCache.size(), polygonCache.size());
    for (std::size_t i = 0; i < n; ++i) {
        Ref<Polygon2D> p = polygonCache[i];
        BasePiece* piece = pieceCache[i].Get();
        if (!p || !piece)
            continue;
        p->Normalize();
        const MeshData data = MeshCreator::GenerateMesh(*p, piece->transform()->localToWorldMatrix());
        MeshFilter* filter = piece->MeshComponent();
        if (filter) {
            // The old mesh name is carried over, because MakeMesh would otherwise give the
            // replacement a new one.
            const std::string meshName = filter->mesh ? filter->mesh->name : "Mesh" + piece->gameObject()->name;
            filter->mesh = MakeMesh(data, meshName);
        }
        if (MeshRenderer* renderer = piece->Renderer())
            renderer->castShadows = isCastShadow;
        polygonCache[i] = p;
    }
}

// Lowers minZ to the smallest world z among the pieces and never raises it. The caller must give
// it a start value, and can pass the same variable through several layers: starting at 0, pieces
// at -0.2 and 0.1 give -0.2. An empty layer leaves it unchanged.
void BasePieceCreator::GetMinZ(float& minZ) const
{
    for (const Handle<BasePiece>& piece : pieceCache)
        if (piece) {
            const float z = piece->transform()->position().z;
            if (z < minZ)
                minZ = z;
        }
}

// ---- cutting -----------------------------------------------------------------------------------

void BasePieceCreator::SliceWith(const Pair2D& foldLine, int foldlineIndex, bool ignoreSliceValue,
                                 bool needReversePolygon, const CutPieceMaker& makePiece)
{
    // The count is fixed before the loop, so parts appended at the end are not cut again by the
    // same line.
    const std::size_t n = std::min(pieceCache.size(), polygonCache.size());
    for (std::size_t i = 0; i < n; ++i) {
        BasePiece* parent = pieceCache[i].Get();
        if (!parent)
            continue;
        // A piece that already carries this line in its slice list was cut along it before, and is
        // passed over unless the caller asks to ignore that.
        if (!ignoreSliceValue && parent->ContainSliceLine(foldlineIndex))
            continue;
        // The reversing case reads the outline from the mesh at its present place; the other case
        // uses the cached outline.
        const Ref<Polygon2D> outline = needReversePolygon ? parent->polygon() : polygonCache[i];
        if (!outline)
            continue;
        // The winding is read from the source outline before the cut, since Rearrange below needs
        // it for the parts.
        const bool clockwise = outline->IsClockwise();
        const Slice2D result = LinearSlicer::Slice(outline, foldLine, true);
        if (isDebug)
            Log::Info(LogId::PieceSliceCount, result.polygons.size());
        // Without resulting polygons the parent stays in its slot, with no slice line recorded.
        if (result.polygons.empty())
            continue;
        // Recorded on the parent before the parts are made, because Slice copies the parent's list
        // into them; afterwards the parts count as cut along this line too.
        parent->sliceLines.push_back(foldlineIndex);
        for (std::size_t k = 0; k < result.polygons.size(); ++k) {
            Ref<Polygon2D> q = result.polygons[k];
            if (needReversePolygon)
                q = GameExtension::Rearrange(q, clockwise);
            // Tested on the part itself, so the parts of one cut can fall on different sides.
            const bool onLeft = q->CheckPolygonIsLeftSideOfLine(foldLine);
            BasePiece* cut = makePiece(*parent, q, static_cast<int>(k), onLeft);
            if (!cut)
                continue;
            cut->reversed = needReversePolygon;
            // The cut pieces continue the parent's paper, pushes included, so the unfolds still
            // to come bring them back to the parent's depth.
            cut->setPosition = parent->setPosition;
            cut->pushedFoldLines = parent->pushedFoldLines;
            if (onLeft)
                cut->AddLeftSideOfLine(foldlineIndex);
            // The first part takes over the parent's index and the others go to the end. In a
            // layer of three, cutting piece 1 in two puts the parts at 1 and 3, and pieces 0 and 2
            // keep their indices. Both lists change in the same step.
            if (k == 0) {
                pieceCache[i] = cut;
                polygonCache[i] = q;
            } else {
                pieceCache.push_back(cut);
                polygonCache.push_back(q);
            }
        }
        // Destroyed last, because makePiece and the copies above still read the parent's name,
        // transform and lists.
        DestroyImmediate(parent->gameObject());
    }
#if CREASE_VALIDATE
    // The layer is checked after the whole pass, when the caches are complete again.
    ValidateOrAbort("Slice", CheckLayer());
#endif
}

// Supplies SliceWith with the way to build a part: the parent's lists, and a pose derived from the
// parent and the fold line.
void BasePieceCreator::Slice(const Pair2D& foldLine, int foldlineIndex, bool ignoreSliceValue, bool needReversePolygon)
{
    SliceWith(foldLine, foldlineIndex, ignoreSliceValue, needReversePolygon,
              [&](BasePiece& parent, const Ref<Polygon2D>& q, int k, bool onLeft) {
                  // The pose sets where the part's local origin and axes lie, not where its paper
                  // lies: CreatePiece builds the mesh from the world outline under whatever pose
                  // is given.
                  const glm::vec3 position = needReversePolygon ? parent.transform()->position() : glm::vec3(0.0f);
                  const glm::vec3 euler = parent.transform()->eulerAngles();
                  // A part on the left gets the fold line's angle as its z rotation, the other
                  // side gets 0; x and y rotation come from the parent.
                  const float angle = onLeft ? foldLine.SignedAngle() : 0.0f;
                  const glm::quat rotation = QuaternionFromEuler({euler.x, euler.y, angle});
                  // The part number is appended to the parent's name, so a piece named Sheet
                  // yields Sheet(0) and Sheet(1), and cutting the first again yields Sheet(0)(0).
                  return CreatePiece(*q, position, rotation, Format("{0}({1})", parent.gameObject()->name, k),
                                     parent.sliceLines, parent.foldLines, parent.leftSideOfLines);
              });
}

// Chooses, among the picked pieces, the one with the longest stretch along the fold line, and
// returns its index with the two outline points that bound the stretch, keyed by their position in
// the outline. Returns -1 and no map when no piece qualifies.
std::pair<int, std::optional<BasePieceCreator::PointMap>> BasePieceCreator::GetCutShape(const std::vector<int>& pickedIds,
                                                                                         const Pair2D& foldline) const
{
    int bestIndex = -1;
    std::optional<PointMap> bestMap;
    double bestLength = 0.0;
    std::size_t fewestMarks = 10;
    for (int id : pickedIds) {
        // Indices outside the list and slots without an outline are passed over, so a stale pick
        // does no harm here.
        if (id < 0 || static_cast<std::size_t>(id) >= polygonCache.size() || !polygonCache[id])
            continue;
        PointMap onLine;
        const PointList& points = polygonCache[id]->pointsList;
        Ref<Vector2D> first;
        for (std::size_t j = 0; j < points.size(); ++j) {
            const Ref<Vector2D>& p = points[j];
            // A point counts as on the line when its direction from the line's start differs from
            // the line by an angle below 1.
            if (foldline.Angle((*p - *foldline.A).ToVector2()) >= 1.0f)
                continue;
            onLine[static_cast<int>(j)] = p;
            if (!first) {
                first = p;
                continue;
            }
            const double length = Vector2D::Distance(*first, *p);
            const std::size_t marks = pieceCache[id] ? pieceCache[id]->leftSideOfLines.size() : 0;
            const bool longer = length - bestLength > 0.01;
            // Lengths within 0.01 count as equal, and then the piece with fewer left side marks
            // wins. With a best of 5.000 and 2 marks, a length of 5.004 and 1 mark wins as a tie,
            // and 5.020 wins by length whatever its marks.
            const bool tieWithFewerMarks =
                std::fabs(static_cast<float>(length) - static_cast<float>(bestLength)) < 0.01f && marks < fewestMarks;
            if (longer || tieWithFewerMarks) {
                bestIndex = id;
                bestMap = onLine;
                bestLength = length;
                fewestMarks = marks;
            }
            // Reached at the second point on the line, so the map holds exactly two entries and
            // later points are not considered.
            break;
        }
    }
    return {bestIndex, std::move(bestMap)};
}

// Lists the outline's points in order, beginning just after the picked edge so that this edge
// falls between the last point and the first, and pushes the ends outwards by 100. Returns an
// empty list for an index without an outline.
PointList BasePieceCreator::GetSlice(int pickedId, const PointMap& pickedSliceInPolygon) const
{
    PointList result;
    if (pickedId < 0 || static_cast<std::size_t>(pickedId) >= polygonCache.size() || !polygonCache[pickedId])
        return result;
    const Polygon2D& polygon = *polygonCache[pickedId];
    Log::Info(LogId::PickedSlice, polygon.ToString(""));
    const PointList& pts = polygon.pointsList;
    const int n = static_cast<int>(pts.size());
    if (n > 0) {
        // Wraps the index in both directions: with 4 points, 5 gives 1 and -1 gives 3.
        auto at = [&](int index) -> const Ref<Vector2D>& { return pts[static_cast<std::size_t>(((index % n) + n) % n)]; };
        int s = 0;
        int o = 0;
        if (!pickedSliceInPolygon.empty()) {
            // For an edge between points 1 and 2 of 4, d is 1, the start s is 2 and the end o is
            // 1, so the walk goes 2, 3, 0, 1.
            const int d = pickedSliceInPolygon.begin()->first;
            if (pickedSliceInPolygon.count(d + 1)) {
                s = d + 1;
                o = d;
            } else if (pickedSliceInPolygon.count(d - 1)) {
                s = d;
                o = d - 1;
            }
        }
        for (int j = 0; j < n; ++j) {
            const int t = s + j;
            const Ref<Vector2D>& p = at(t);
            // The first point moves away from its successor, along the line of the side they
            // share. In the walk 2, 3, 0, 1, point 2 moves away from 3, and at the end point 1
            // moves away from 0.
            if (j == 0)
                result.push_back(Vector2D::New(*p + (*p - *at(t + 1)).normalized() * 100.0f));
            else if (((t - o) % n) == 0)
                result.push_back(Vector2D::New(*p + (*p - *at(t - 1)).normalized() * 100.0f));
            else
                result.push_back(p);
        }
    }
    Log::Info(LogId::ListSlice, GameExtension::ListVector2DToString(result, ""));
    return result;
}

// ---- folding and unfolding ---------------------------------------------------------------------

std::vector<int> BasePieceCreator::GetListPieceInLeftSlice(const Pair2D& foldLine, int foldlineIndex, bool ignoreLeftSideValue)
{
    // Despite returning a list, this also changes pieces: one found by its position gets the line
    // added to its left side marks, so the next search finds it by the mark even after it has
    // moved.
    std::vector<int> picked;
    const std::size_t n = std::min(pieceCache.size(), polygonCache.size());
    for (std::size_t i = 0; i < n; ++i) {
        BasePiece* piece = pieceCache[i].Get();
        bool byMark = false;
        bool added = false;
        // The mark is asked first, because a piece that has since been folded over may lie on the
        // other side. With ignoreLeftSideValue the position alone decides, and a piece already
        // marked is marked again.
        if (piece && !ignoreLeftSideValue && piece->IsLeftSide(foldlineIndex)) {
            byMark = true;
            added = true;
        } else if (piece && polygonCache[i] && polygonCache[i]->CheckPolygonIsLeftSideOfLine(foldLine)) {
            piece->AddLeftSideOfLine(foldlineIndex);
            added = true;
        }
        if (added)
            picked.push_back(static_cast<int>(i));
        if (isDebug)
            Log::Info(LogId::PolygonCache, static_cast<int>(i), byMark, added);
    }
    return picked;
}

namespace {

// Reads the local pose, so it must run while the piece still hangs under the layer; after
// reparenting the values would be relative to another transform.
PieceBefore Remember(BasePiece& piece)
{
    PieceBefore b;
    b.piece = &piece;
    const Transform* t = piece.transform();
    b.localPosition = t->localPosition();
    b.localRotation = t->localRotation();
    b.localScale = t->localScale();
    b.siblingIndex = t->GetSiblingIndex();
    b.foldLines = piece.foldLines;
    b.leftSideOfLines = piece.leftSideOfLines;
    b.setPosition = piece.setPosition;
    b.pushedFoldLines = piece.pushedFoldLines;
    b.foldPoses = piece.foldPoses;
    b.active = piece.gameObject()->activeSelf();
    return b;
}

} // namespace

PieceCompletion BasePieceCreator::Fold(const Pair2D& foldLine, int foldlineIndex, Transform* parent, bool disable,
                                       bool ignoreLeftSideValue)
{
    // The marks the search below adds are part of what a caller may have to give back.
    std::vector<PieceBefore> before;
    // One record per cache slot, with an empty one for a dead piece, so before[index] below
    // matches pieceCache[index]. They are taken before a piece leaves the layer, which keeps the
    // sibling positions true.
    before.reserve(pieceCache.size());
    for (const Handle<BasePiece>& piece : pieceCache)
        before.push_back(piece ? Remember(*piece) : PieceBefore{});

    const std::vector<int> picked = GetListPieceInLeftSlice(foldLine, foldlineIndex, ignoreLeftSideValue);
    // No piece was picked, so no mark was added and there is nothing to finish or give back.
    if (picked.empty())
        return {};

    auto state = std::make_shared<PieceCompletion::State>();
    state->kind = MoveKind::Fold;
    state->creator = this;
    state->picked = picked;
    state->disable = disable;
    state->foldlineIndex = foldlineIndex;
    for (int index : picked) {
        // Picked slots hold live pieces, since the search does not add a null one.
        BasePiece& piece = *pieceCache[index];
        state->before.push_back(before[index]);
        // Depth measured in the layer's space, read before reparenting. A piece at 0 keeps 0; one
        // at -0.2 is below the lift limit and goes to -0.4, and the fold is recorded so that its
        // unfold can undo the push.
        float z = transform()->InverseTransformPoint(piece.transform()->position()).z;
        if (z < LIFTED_Z) {
            piece.setPosition = true;
            piece.pushedFoldLines.push_back(foldlineIndex);
            z -= LIFT_PUSH;
        }
        const Transform* t = piece.transform();
        // Taken before the parent changes and before the fold is added, hence the + 1: for a piece
        // with no folds yet the pose is stored with depth 1.
        const BasePiece::FoldPose pose{piece.foldLines.size() + 1, t->localPosition(), t->localRotation(), t->localScale()};
        // Keeps the world pose, so the piece does not jump when it joins the turning object.
        piece.transform()->SetParent(parent, true);
        const glm::vec3 local = piece.transform()->localPosition();
        // The layer depth is written as the depth under the new parent, while x and y stay as
        // reparenting left them.
        piece.transform()->SetLocalPosition({local.x, local.y, z});
        piece.AddFoldline(foldlineIndex);
        piece.foldPoses.push_back(pose);
    }
#if CREASE_VALIDATE
    // Runs while the pieces hang under the other parent, which CheckLayer allows.
    ValidateOrAbort("Fold", CheckLayer());
#endif
    PieceCompletion completion;
    completion.state = std::move(state);
    return completion;
}

// Gives null for an index out of range or a piece destroyed between start and completion, so the
// finishing steps can skip it.
BasePiece* BasePieceCreator::PickedPiece(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= pieceCache.size())
        return nullptr;
    return pieceCache[index].Get();
}

// Keeps the world pose reached by the turn and then reads the outline from it. In the other order
// the result would be the same only because the world pose is kept, so the reparenting must not
// switch to local values.
void BasePieceCreator::ReturnToLayer(BasePiece& piece, int index)
{
    piece.transform()->SetParent(transform(), true);
    if (static_cast<std::size_t>(index) < polygonCache.size())
        polygonCache[index] = piece.polygon();
}

void BasePieceCreator::FinishFold(PieceCompletion::State& s)
{
    for (int index : s.picked) {
        BasePiece* piece = PickedPiece(index);
        if (!piece)
            continue;
        ReturnToLayer(*piece, index);
        // With disable set, the folded pieces are hidden once they have arrived; Unfold shows them
        // again.
        piece->gameObject()->SetActive(!s.disable);
    }
}

// Matches the most recent fold alone, so folds come off in reverse order: a piece with folds 2 and
// 5 is found for 5, and for 2 only after 5 is undone. The value -1 finds the pieces that have no
// fold.
std::vector<int> BasePieceCreator::GetMeshWithLastFoldLine(int foldlineIndex) const
{
    std::vector<int> found;
    for (std::size_t i = 0; i < pieceCache.size(); ++i)
        if (pieceCache[i] && pieceCache[i]->LastFoldline() == foldlineIndex)
            found.push_back(static_cast<int>(i));
    return found;
}

// As above, but leaves out a piece that has one of the given lines among its unfoldLines. An empty
// list leaves out nothing.
std::vector<int> BasePieceCreator::GetMeshWithLastFoldLine(int foldlineIndex, const std::vector<int>& unfoldIndex) const
{
    std::vector<int> found;
    for (std::size_t i = 0; i < pieceCache.size(); ++i) {
        const BasePiece* piece = pieceCache[i].Get();
        if (!piece || piece->LastFoldline() != foldlineIndex)
            continue;
        const bool unfolded = std::any_of(unfoldIndex.begin(), unfoldIndex.end(),
                                          [&](int line) { return ContainsIndex(piece->unfoldLines, line); });
        if (!unfolded)
            found.push_back(static_cast<int>(i));
    }
    return found;
}

PieceCompletion BasePieceCreator::Unfold(const Pair2D& foldLine, int foldlineIndex, Transform* objectTransparen)
{
    (void)foldLine; // the pieces are found by the line's index alone
    const std::vector<int> picked = GetMeshWithLastFoldLine(foldlineIndex);
    if (picked.empty())
        return {};
    auto state = std::make_shared<PieceCompletion::State>();
    state->kind = MoveKind::Unfold;
    state->creator = this;
    state->picked = picked;
    state->foldlineIndex = foldlineIndex;
    for (int index : picked) {
        BasePiece& piece = *pieceCache[index];
        // Remembered before the fold is removed and the piece shown, so GiveBack can restore both.
        state->before.push_back(Remember(piece));
        piece.transform()->SetParent(objectTransparen, true);
        // The fold leaves the list at the start of the move, so a second Unfold of the same line
        // does not pick the piece for it again. The pose and push records stay until FinishUnfold
        // uses them.
        piece.RemoveLastFoldline();
        // A fold made with disable had hidden the piece; it must be visible while it turns back.
        if (!piece.gameObject()->activeSelf())
            piece.gameObject()->SetActive(true);
    }
#if CREASE_VALIDATE
    ValidateOrAbort("Unfold", CheckLayer());
#endif
    PieceCompletion completion;
    completion.state = std::move(state);
    return completion;
}

void BasePieceCreator::FinishUnfold(PieceCompletion::State& s)
{
    for (int index : s.picked) {
        BasePiece* piece = PickedPiece(index);
        if (!piece)
            continue;
        if (!IsGameInPlay())
            piece->unfoldLines.push_back(s.foldlineIndex);
        // The pose from before the fold undone here, when the piece has it (the push of that
        // fold is part of it).
        std::vector<BasePiece::FoldPose>& poses = piece->foldPoses;
        // Unfold has already removed the fold, so adding 1 gives the length with it in: folds 3
        // and 7 become just 3, and the pose sought is the one with depth 2.
        const std::size_t depth = piece->foldLines.size() + 1;
        // Poses deeper than the fold undone belong to folds that no longer stand, and would hide
        // the one sought.
        while (!poses.empty() && poses.back().depth > depth)
            poses.pop_back();
        std::optional<BasePiece::FoldPose> pose;
        if (!poses.empty() && poses.back().depth == depth) {
            pose = poses.back();
            poses.pop_back();
        }
        Transform* t = piece->transform();
        // Must come before the pose is set, because the stored values are local to the layer.
        t->SetParent(transform(), true);
        // A piece may be pushed by several folds at once (folded three times over): only the
        // push of the fold undone here is taken back. A flag without a record (authored data)
        // is one push.
        std::vector<int>& pushes = piece->pushedFoldLines;
        // With pushes by folds 4 and 9, undoing 9 takes back one push and leaves 4; undoing a fold
        // that made no push takes back none.
        const bool pushedHere = pushes.empty() ? piece->setPosition : pushes.back() == s.foldlineIndex;
        if (pushedHere && !pushes.empty())
            pushes.pop_back();
        // The stored pose was read before the push, so adding LIFT_PUSH as well would move the
        // piece too far.
        if (pose) {
            t->SetLocalPosition(pose->localPosition);
            t->SetLocalRotation(pose->localRotation);
            // Without a pose the turn itself has brought the piece back, and just the depth is
            // corrected, for example from -0.4 to -0.2.
            t->SetLocalScale(pose->localScale);
        } else if (pushedHere) {
            const glm::vec3 local = t->localPosition();
            t->SetLocalPosition({local.x, local.y, local.z + LIFT_PUSH});
        }
        // The flag follows the record, and stays set as long as another fold's push is
        // outstanding.
        piece->setPosition = !pushes.empty();
        // Read last, when the final pose is in place.
        if (static_cast<std::size_t>(index) < polygonCache.size())
            polygonCache[static_cast<std::size_t>(index)] = piece->polygon();
    }
}

// Undoes a started move by writing back the remembered values. The cached outlines need no repair,
// since Fold and Unfold leave them alone until completion.
void BasePieceCreator::GiveBack(PieceCompletion::State& s)
{
    // Pointers into the records, so sorting does not copy their lists; pieces destroyed since the
    // start are left out.
    std::vector<const PieceBefore*> order;
    for (const PieceBefore& b : s.before)
        if (b.piece)
            order.push_back(&b);
    // Re-inserting by ascending former position puts every piece back between the same siblings.
    std::sort(order.begin(), order.end(),
              [](const PieceBefore* a, const PieceBefore* b) { return a->siblingIndex < b->siblingIndex; });
    for (const PieceBefore* b : order) {
        BasePiece* piece = b->piece.Get();
        Transform* t = piece->transform();
        // The world pose need not be kept, because the local values are overwritten by the next
        // lines.
        t->SetParent(transform(), false);
        t->SetLocalPosition(b->localPosition);
        t->SetLocalRotation(b->localRotation);
        t->SetLocalScale(b->localScale);
        // The index refers to the layer's children, so it can be set only once the piece is one of
        // them again.
        t->SetSiblingIndex(b->siblingIndex);
        piece->foldLines = b->foldLines;
        piece->leftSideOfLines = b->leftSideOfLines;
        piece->setPosition = b->setPosition;
        piece->pushedFoldLines = b->pushedFoldLines;
        piece->foldPoses = b->foldPoses;
        piece->gameObject()->SetActive(b->active);
    }
}

// Finds the stretch of the line that crosses the layer's eligible pieces, as the crossings nearest
// to and farthest from the line's start, together with the smallest depth among those pieces. Gaps
// between pieces are not reported.
std::pair<float, Pair2D> BasePieceCreator::GetFoldlineInside(const Pair2D& line, const std::vector<int>& conditionShowLineList,
                                                             const std::vector<int>& foldedLines,
                                                             const std::vector<Handle<BasePiece>>& paperBackPieces,
                                                             int foldlineIndex) const
{
    float depth = 0.0f;
    // Distances are not negative, so the first crossing always becomes the farthest; the nearest
    // must be closer than 100. A single crossing within that range supplies both ends.
    double nearest = 100.0;
    double farthest = -100.0;
    Ref<Vector2D> nearEnd;
    Ref<Vector2D> farEnd;
    const bool everyShowLineFolded = std::all_of(conditionShowLineList.begin(), conditionShowLineList.end(),
                                                 [&](int l) { return ContainsIndex(foldedLines, l); });
    const std::size_t n = std::min(pieceCache.size(), polygonCache.size());
    for (std::size_t i = 0; i < n; ++i) {
        const BasePiece* piece = pieceCache[i].Get();
        if (!piece || !polygonCache[i])
            continue;
        // Pieces already marked as lying on this line's folding side do not count.
        if (ContainsIndex(piece->leftSideOfLines, foldlineIndex))
            continue;
        if (!conditionShowLineList.empty()) {
            const bool movedByShowLine = std::any_of(conditionShowLineList.begin(), conditionShowLineList.end(),
                                                     [&](int l) { return ContainsIndex(piece->foldLines, l); });
            if (!movedByShowLine && !everyShowLineFolded)
                continue;
        }
        // Depth starts at 0, so the result is never above it: pieces at 0.1 and -0.3 give -0.3. A
        // piece contributes its depth even when the line does not cross it.
        depth = std::min(depth, piece->transform()->position().z);
        // Back pieces are matched by index; a shorter list or an unset entry just adds nothing.
        if (i < paperBackPieces.size() && paperBackPieces[i])
            depth = std::min(depth, paperBackPieces[i]->transform()->position().z);
        for (const Ref<Vector2D>& p : Math2D::GetListLineIntersectPoly(line, *polygonCache[i])) {
            const double d = Vector2D::Distance(*p, *line.A);
            if (d < nearest) {
                // Copied, so the returned ends are independent of the points in the intersection
                // list.
                nearEnd = p->Copy();
                nearest = d;
            }
            if (d > farthest) {
                farEnd = p->Copy();
                farthest = d;
            }
        }
    }
    // Without a crossing both end references are null, so a caller has to test them before use.
    return {depth, Pair2D(nearEnd, farEnd)};
}

// ---- checks and fields -------------------------------------------------------------------------

std::string BasePieceCreator::CheckCaches(bool turning) const
{
    // Returns the first problem found as text, or an empty string. The sizes come first, because
    // the loop below indexes both lists by one counter.
    if (pieceCache.size() != polygonCache.size())
        return name() + ": pieceCache has " + std::to_string(pieceCache.size()) + " pieces but polygonCache " +
               std::to_string(polygonCache.size()) + " outlines";
    for (std::size_t i = 0; i < pieceCache.size(); ++i) {
        const BasePiece* piece = pieceCache[i].Get();
        if (!piece)
            return name() + ": pieceCache[" + std::to_string(i) + "] has been destroyed";
        if (!polygonCache[i])
            return name() + ": polygonCache[" + std::to_string(i) + "] is missing";
        // While a fold or unfold is under way, picked pieces hang under another transform, so this
        // test applies only when turning is false.
        if (!turning && piece->transform()->parent() != transform())
            return name() + ": pieceCache[" + std::to_string(i) + "] (" + piece->gameObject()->name +
                   ") is not a child of the layer";
        // Comparing with the earlier entries alone covers each pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (pieceCache[j].Get() == piece)
                return name() + ": pieceCache[" + std::to_string(j) + "] and [" + std::to_string(i) +
                       "] are the same piece";
    }
    return "";
}

std::string BasePieceCreator::CheckLayer() const
{
    // Passes true because Fold and Unfold call this with their pieces still under the other
    // parent. The caches must pass first: the loop below dereferences the outlines without a test
    // of its own.
    if (std::string problem = CheckCaches(true); !problem.empty())
        return problem;
    for (std::size_t i = 0; i < polygonCache.size(); ++i)
        if (std::string problem = CheckPolygon(*polygonCache[i]); !problem.empty())
            return name() + ": polygonCache[" + std::to_string(i) + "]: " + problem;
    // The object tree is checked last, and just its first problem is passed on.
    const std::vector<std::string> tree = engine()->CheckInvariants();
    return tree.empty() ? std::string() : tree.front();
}

void BasePieceCreator::DescribeFields(FieldList& f)
{
    f.Add("material", &BasePieceCreator::material).Optional();
    f.Add("texture", &BasePieceCreator::texture).Optional();
    f.Add("color", &BasePieceCreator::color).Optional();
    // The two lists belong together by index, so data that sets one has to set the other in the
    // same order.
    f.Add("pieceCache", &BasePieceCreator::pieceCache).Optional();
    f.Add("polygonCache", &BasePieceCreator::polygonCache).Optional();
    f.Add("isDebug", &BasePieceCreator::isDebug).Optional();
    f.Add("isCastShadow", &BasePieceCreator::isCastShadow).Optional();
}

} // namespace crease
