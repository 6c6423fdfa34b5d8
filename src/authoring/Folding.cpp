/*
 * Plays a level's folds through the game's own slicing and folding code in a throwaway engine and
 * records where each piece of the sheet lands. FoldSheet cuts and folds three stacked layers line
 * by line, keeps each piece's folded matrix, unfolds the sheet, then carries the flat outlines
 * through the kept matrices. ConditionOrders works out which orders the lines' condition lists
 * permit, and FindWinningOrder tries those in FoldSheet until one goes through. Line indexes mean
 * the same in the source, the level and an order, so GameFoldLines must keep the sequence.
 */
#include "authoring/Folding.h"

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/MeshRenderer.h"
#include "engine/Mesh.h"
#include "engine/Transform.h"
#include "level/BaseLevel.h"
#include "level/LevelTypes.h"
#include "paper/PlayState.h"

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <functional>
#include <limits>

namespace crease::levels {

namespace {

// Puts the play flag back however the fold ends.
struct OutOfPlay {
    // Initialised before the constructor body runs, so it holds the caller's flag and not the
    // false set there.
    bool before = IsGameInPlay();
    OutOfPlay() { SetGameInPlay(false); }
    ~OutOfPlay() { SetGameInPlay(before); }
};

// Makes new points on every call, so the three layers built from one outline start with no point
// in common.
Ref<Polygon2D> ToPolygon(const std::vector<glm::dvec2>& points)
{
    PointList list;
    for (const glm::dvec2& p : points)
        list.push_back(Vector2D::New(p.x, p.y));
    return Polygon2D::New(list);
}

std::vector<glm::dvec2> Points(const Polygon2D& polygon)
{
    std::vector<glm::dvec2> out;
    for (const Ref<Vector2D>& p : polygon.pointsList)
        out.emplace_back(p->x, p->y);
    return out;
}

// The depth of the piece's mesh in the world (a piece lies parallel to the paper plane).
float WorldDepth(BasePiece& piece)
{
    // Without a mesh or vertices the piece's own position stands in; otherwise one vertex is
    // enough, as the whole piece has one depth.
    MeshFilter* filter = piece.MeshComponent();
    if (filter == nullptr || !filter->mesh || filter->mesh->vertices().empty())
        return piece.transform()->position().z;
    return piece.transform()->TransformPoint(filter->mesh->vertices()[0]).z;
}

// Runs at most 8 frames of 0.35 s, 2.8 s in all, and stops early once the level is no longer
// playing. False means the turn was still going after that.
bool Steps(Engine& engine, BaseLevel& level)
{
    // A turn ends after its tween; one long frame finishes it, a few more are a safety margin.
    for (int i = 0; i < 8 && level.isPlaying; ++i)
        FrameSystems::Of(engine).RunFrame(0.35f);
    return !level.isPlaying;
}

} // namespace

std::string OrderText(const std::vector<int>& order)
{
    std::string s;
    for (std::size_t i = 0; i < order.size(); ++i)
        s += (i ? ", " : "") + std::to_string(order[i]);
    return s;
}

// Every index in order must be valid for source.foldLines; it is not checked here. A failure
// returns false with the reason in error. The sheet is reset only once all folds are done, so an
// earlier failure leaves it untouched, while a failed unfolding leaves it with an order and a box
// but no pieces.
bool FoldSheet(const LevelSource& source, const std::vector<int>& order, FoldedSheet& sheet, std::string& error)
{
    RegisterLevelTypes();
    LogCapture quiet; // the game's own lines stay out of the tool's output
    Engine engine;
    OutOfPlay outOfPlay;

    GameObject* root = engine.CreateGameObject(source.name);
    BaseLevel* level = root->AddComponent<BaseLevel>();
    MeshFolder2D* folder = root->AddComponent<MeshFolder2D>();
    level->_meshFolder = folder;
    level->ignoreSliceValue = false; // cut once along each line, where the fold needs it
    folder->foldLines = GameFoldLines(source);
    auto makeLayer = [&](const std::string& name, BasePieceCreator* creator, float z) {
        creator->GenerateMesh(ToPolygon(source.outline), glm::vec3(0.0f, 0.0f, z), name);
        return creator;
    };
    level->paperPieceCreator =
        makeLayer("Paper", engine.CreateGameObject("PaperPieceCreator", root->transform())->AddComponent<BasePieceCreator>(), 0.0f);
    // makeLayer hands back the base pointer; the cast holds because the component added for this
    // layer is a TexturePieceCreator.
    level->texturePieceCreator = static_cast<TexturePieceCreator*>(makeLayer(
        "Picture", engine.CreateGameObject("TexturePieceCreator", root->transform())->AddComponent<TexturePieceCreator>(),
        0.005f));
    level->paperBackCreator =
        makeLayer("Back", engine.CreateGameObject("PaperBackCreator", root->transform())->AddComponent<BasePieceCreator>(), 0.001f);
    // The plain paper comes first: its outlines decide whether a line can be folded and give the
    // folded box. The output lists further down follow the same sequence.
    BasePieceCreator* layers[3] = {level->paperPieceCreator.Get(), level->texturePieceCreator.Get(),
                                   level->paperBackCreator.Get()};

    std::vector<int> done;
    for (int i : order) {
        const std::string field = "foldLines[" + std::to_string(i) + "]";
        // Tells how far the folding had come, for the messages: with 2 and 0 done it reads " once
        // 2, 0 are folded", and before the first fold it is empty.
        const std::string after = done.empty() ? "" : " once " + OrderText(done) + (done.size() == 1 ? " is" : " are") + " folded";
        const SourceLine& l = source.foldLines[static_cast<std::size_t>(i)];
        bool crosses = false;
        for (const Ref<Polygon2D>& outline : layers[0]->polygonCache)
            crosses = crosses || SegmentCrossesOutline(Points(*outline), l.A, l.B);
        if (!crosses) {
            error = field + " crosses no paper" + after;
            return false;
        }
        // Both ends must lie outside every outline, so a line that merely reaches into the paper
        // is refused even though it crosses an edge.
        for (const Ref<Polygon2D>& outline : layers[0]->polygonCache)
            for (const auto& [end, p] : {std::pair{"A", l.A}, std::pair{"B", l.B}})
                if (PointInsideOutline(Points(*outline), p)) {
                    error = field + "." + end + " lies inside the sheet" + after;
                    return false;
                }
        // The cut comes first, since only whole pieces can turn. If the level is not playing after
        // the fold call, no turn began, and that is reported instead of waiting for frames.
        level->SliceInPlaying(i);
        level->FoldInPlaying(i);
        if (!level->isPlaying) {
            error = field + " turns no paper" + after + ": nothing lies wholly on its left (the side left of A to B)";
            return false;
        }
        if (!Steps(engine, *level)) {
            error = field + ": the fold did not finish";
            return false;
        }
        done.push_back(i);
    }

    // Folded: where every piece lies now.
    const std::size_t count = layers[0]->pieceCache.size();
    // From here on piece i of one layer is matched with piece i of the others, so unequal counts
    // would pair the wrong pieces or index past the end.
    for (BasePieceCreator* layer : layers)
        if (layer->pieceCache.size() != count || !layer->CheckCaches().empty()) {
            error = "the layers were cut differently (" + layer->gameObject()->name + ": " +
                    std::to_string(layer->pieceCache.size()) + " pieces, the plain paper " + std::to_string(count) +
                    ") " + layer->CheckCaches();
            return false;
        }
    std::vector<glm::mat4> foldedPlace[3];
    std::vector<float> depth(count, std::numeric_limits<float>::max());
    std::vector<std::vector<int>> folds[3];
    for (int k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < count; ++i) {
            BasePiece* piece = layers[k]->pieceCache[i].Get();
            foldedPlace[k].push_back(piece->transform()->localToWorldMatrix());
            // Copied while the sheet is still folded, like the matrix, because the records are
            // filled in only after unfolding.
            folds[k].push_back(piece->foldLines);
            // The smallest world z of piece i over the three layers; all three records of that
            // piece get this one depth.
            depth[i] = std::min(depth[i], WorldDepth(*piece));
        }
    sheet = FoldedSheet{};
    sheet.order = order;
    // Starts inside out, with the minimum at the largest double and the maximum at its negative,
    // so the first point replaces both.
    sheet.boxMin = glm::dvec2(std::numeric_limits<double>::max());
    sheet.boxMax = -sheet.boxMin;
    for (const Ref<Polygon2D>& outline : layers[0]->polygonCache)
        for (const Ref<Vector2D>& p : outline->pointsList) {
            sheet.boxMin = glm::min(sheet.boxMin, glm::dvec2(p->x, p->y));
            sheet.boxMax = glm::max(sheet.boxMax, glm::dvec2(p->x, p->y));
        }

    // The meshes keep single precision; the rectangle is meant on a grid far coarser than that.
    auto grid = [](glm::dvec2 v) { return glm::round(v * 1e5) / 1e5; };
    // For example, 1.3 held in single precision is about 1.29999995; times 1e5 it rounds to
    // 130000, which gives 1.3 again.
    sheet.boxMin = grid(sheet.boxMin);
    sheet.boxMax = grid(sheet.boxMax);

    // Unfolded again, all at once as the authoring mode does.
    if (!order.empty())
        level->UnfoldLastInPlaying(order.front());
    // Unfolding began from the first line folded, so any line still listed means the later ones
    // were not all taken back. The list is checked before any frame runs.
    if (!level->foldedlines.empty() || !Steps(engine, *level)) {
        error = "the sheet did not unfold back to flat (still folded: " + OrderText(level->foldedlines) + ")";
        return false;
    }

    std::vector<LandedPiece>* out[3] = {&sheet.paper, &sheet.picture, &sheet.back};
    for (int k = 0; k < 3; ++k) {
        BasePieceCreator* layer = layers[k];
        // Has to follow the unfolding and precede the loop, which copies the flat outlines from
        // polygonCache.
        layer->RecalculatePieces(); // clockwise outlines, as the sheet is
        for (std::size_t i = 0; i < count; ++i) {
            BasePiece* piece = layer->pieceCache[i].Get();
            LandedPiece landed;
            landed.name = piece->gameObject()->name;
            landed.flat = Points(*layer->polygonCache[i]);
            // The piece's mesh did not change, only its place: a flat point goes back into the
            // piece's own frame and out again through the frame it had once folded.
            const glm::mat4 flatToFolded = foldedPlace[k][i] * piece->transform()->worldToLocalMatrix();
            // A piece turned over the line x = 1, say, takes the flat point (3, 0) to (-1, 0).
            // Only x and y are kept; the depth was measured earlier.
            for (const glm::dvec2& p : landed.flat) {
                const glm::vec4 q = flatToFolded * glm::vec4(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f, 1.0f);
                landed.landed.emplace_back(q.x, q.y);
            }
            landed.sliceLines = piece->sliceLines;
            landed.leftSideOfLines = piece->leftSideOfLines;
            landed.unfoldLines = piece->unfoldLines;
            landed.folds = folds[k][i];
            landed.foldedZ = depth[i];
            out[k]->push_back(std::move(landed));
        }
    }
    return true;
}

std::vector<std::vector<int>> ConditionOrders(const LevelSource& source, std::size_t limit, bool winListsToo)
{
    const int n = static_cast<int>(source.foldLines.size());
    std::vector<std::vector<int>> orders;
    std::vector<int> order;
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    // Looks at used as it stands at the moment of the call, so the same test serves both the
    // reachability pass and the walk.
    auto ready = [&](int i) {
        const SourceLine& l = source.foldLines[static_cast<std::size_t>(i)];
        auto waits = [&](const std::vector<int>& list) {
            return std::any_of(list.begin(), list.end(), [&](int before) { return !used[static_cast<std::size_t>(before)]; });
        };
        return !waits(l.show) && !(winListsToo && waits(l.win));
    };
    // A line once ready stays ready, so when every line can be reached at all, every prefix
    // the walk makes can be completed: it never backs out of a dead end. When some cannot, no
    // order exists, and the walk would try every prefix of the others (n! of them) to find that.
    for (bool grew = true; grew;) {
        // Repeats until a pass marks nothing new. If 0 waits for 1, the first pass marks 1, the
        // second marks 0 and the third ends the loop.
        grew = false;
        for (int i = 0; i < n; ++i)
            if (!used[static_cast<std::size_t>(i)] && ready(i))
                used[static_cast<std::size_t>(i)] = true, grew = true;
    }
    if (std::find(used.begin(), used.end(), false) != used.end())
        return orders;
    // The pass above left every line marked; the walk must start with none folded, or each line
    // would be skipped.
    used.assign(used.size(), false);
    std::function<void()> walk = [&] {
        // Checked on every entry, so once the limit is reached the pending calls unwind without
        // adding more.
        if (orders.size() >= limit)
            return;
        if (static_cast<int>(order.size()) == n) {
            orders.push_back(order);
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (used[static_cast<std::size_t>(i)] || !ready(i))
                continue;
            used[static_cast<std::size_t>(i)] = true;
            order.push_back(i);
            walk();
            // Undoes both changes made before the call, so the next candidate sees the same
            // prefix.
            order.pop_back();
            used[static_cast<std::size_t>(i)] = false;
        }
    };
    walk();
    return orders;
}

// Tries at most 64 orders and keeps the sheet of the first that folds and unfolds. The sheet is
// meaningful only when this returns true; error is written only on failure.
bool FindWinningOrder(const LevelSource& source, FoldedSheet& sheet, std::string& error)
{
    const std::vector<std::vector<int>> orders = ConditionOrders(source, 64);
    if (orders.empty()) {
        error = "no order of the lines wins: the win and show lists of the lines wait on each other in a circle";
        return false;
    }
    std::string first;
    for (const std::vector<int>& order : orders) {
        std::string why;
        if (FoldSheet(source, order, sheet, why))
            return true;
        if (first.empty())
            first = why;
    }
    // With one order allowed the reason is the level's; with several, the first one's.
    error = orders.size() == 1 ? first
                               : "no order of the lines wins: in the order " + OrderText(orders.front()) + ", " + first;
    return false;
}

std::vector<FoldLines2D> GameFoldLines(const LevelSource& source)
{
    std::vector<FoldLines2D> lines;
    for (const SourceLine& l : source.foldLines) {
        FoldLines2D line;
        line.line = Pair2D(Vector2D::New(l.A.x, l.A.y), Vector2D::New(l.B.x, l.B.y));
        line.conditionShowLineList = l.show;
        line.conditionWinLineList = l.win;
        lines.push_back(line);
    }
    return lines;
}

} // namespace crease::levels
