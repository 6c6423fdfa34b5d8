/*
 * Plays one foldable sheet: a tap picks a fold line, which is folded or, if already folded,
 * unfolded along with the folds made after it. foldedlines holds the folds in the order made and
 * drives the choice of lines, the win check and the unfolding. A turn puts the moved pieces under
 * a temporary pivot, records the change and animates; its finish step then completes the layers
 * and destroys the pivot. isPlaying bars new turns meanwhile. An unfold calls itself again from
 * its finish step until the target line is off.
 */
#include "level/BaseLevel.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/Math2D.h"
#include "infra/EventDispatcher.h"
#include "infra/PlaySound.h"
#include "level/LineRenderComponent.h"
#include "paper/PaperExtension.h"
#include "paper/PlayState.h"
#include "progress/PlayerPrefsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace crease {

namespace {
bool Has(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The pivot goes this much nearer the viewer than the nearest piece.
constexpr float kPivotLift = 0.002f;
constexpr int kFoldPulseMs = 50;
constexpr int kResetPulseMs = 100;
// Two lines this near a tap in single precision are equally near it: the segment-crossing
// tolerance.
constexpr float kEquallyNear = 0.0001f;

// Outline coordinates in the state line, rounded so that float noise does not show.
double Rounded(double v)
{
    double r = std::round(v * 10000.0) / 10000.0;
    // A tiny negative value rounds to -0.0, which would print with its sign: -0.00001 becomes -0.0
    // and is returned as 0.0.
    return r == 0.0 ? 0.0 : r;
}

} // namespace

const std::vector<FoldLines2D>& BaseLevel::FoldLines() const
{
    // Static, so that a reference can be returned even when there is no folder.
    static const std::vector<FoldLines2D> none;
    const MeshFolder2D* folder = _meshFolder.Get();
    return folder ? folder->foldLines : none;
}

bool BaseLevel::IsFoldLineIndex(int foldlineIndex) const
{
    return foldlineIndex >= 0 && foldlineIndex < static_cast<int>(FoldLines().size());
}

std::vector<int> BaseLevel::GetFoldableLineList(const std::vector<int>& foldedLineList, bool isShow) const
{
    std::vector<int> result;
    const auto& lines = FoldLines();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (!Has(foldedLineList, i) && lines[static_cast<size_t>(i)].CheckShouldShowLine(foldedLineList, isShow))
            result.push_back(i);
    return result;
}

bool BaseLevel::isWin() const
{
    size_t n = FoldLines().size();
    // The sizes matter as much as the values. With three lines, two right folds leave two true
    // entries and no win; an unfolded line keeps its entry as false but leaves foldedlines.
    return WinConditionDict.size() == n && foldedlines.size() == n &&
           std::all_of(WinConditionDict.begin(), WinConditionDict.end(), [](const auto& e) { return e.second; });
}

int BaseLevel::GetClosetLine(glm::vec2 mousePos) const
{
    std::vector<int> candidates = GetFoldableLineList(foldedlines, false);
    // Lines still to fold come first and folded ones after, so a candidate's position alone tells
    // which kind it is.
    const std::size_t unfoldedCount = candidates.size();
    candidates.insert(candidates.end(), foldedlines.begin(), foldedlines.end());
    // Without a paper creator the distance is 0. With one that has no usable polygon it is
    // infinite, and no line is chosen.
    if (DistanceToPaper(mousePos) > PAPER_REACH)
        return -1;
    const Vector2D point(mousePos.x, mousePos.y);
    int result = -1;
    float best = TAP_REACH;
    bool bestFolded = false;
    float bestMiddle = 0.0f;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const int c = candidates[i];
        const bool folded = i >= unfoldedCount;
        const std::optional<Pair2D> stretch = LineOnPaper(c);
        if (!stretch)
            continue;
        const float d = Math2D::DistancePointToSegment(*stretch, point);
        if (d >= TAP_REACH)
            continue;
        // Only for ties: a line's middle is no guide to where it is drawn.
        auto middle = [&] {
            FoldLines2D lying;
            lying.line = LineAsItLies(c);
            return Math2D::DistancePointToSegment(lying.normalize(), point);
        };
        // The first line within reach is taken without the margin. Otherwise one just inside
        // TAP_REACH would count as tied with a best that belongs to no line yet.
        bool take = result == -1 || d < best - kEquallyNear;
        if (!take && d <= best + kEquallyNear) {
            // Equally near: a drawn line before a crease (a drawn line ends on the crease it was
            // cut by), then the nearer middle.
            if (folded != bestFolded)
                take = !folded;
            else
                take = middle() < bestMiddle;
        }
        if (take) {
            result = c;
            best = d;
            bestFolded = folded;
            // Kept for the next tie, which compares against the middle of the line chosen so far.
            bestMiddle = middle();
        }
    }
    return result;
}

std::optional<Pair2D> BaseLevel::LineOnPaper(int foldlineIndex) const
{
    if (!IsFoldLineIndex(foldlineIndex))
        return std::nullopt;
    const FoldLines2D& line = FoldLines()[static_cast<size_t>(foldlineIndex)];
    // Without paper there is nothing to clip against, so the whole authored line can be tapped.
    if (!paperPieceCreator)
        return line.line;
    static const std::vector<Handle<BasePiece>> noBackPieces;
    const Pair2D segment = paperPieceCreator
                               ->GetFoldlineInside(LineAsItLies(foldlineIndex), line.conditionShowLineList, foldedlines,
                                                   paperBackCreator ? paperBackCreator->pieceCache : noBackPieces, -1)
                               .second;
    // A stretch that lacks an end counts as not on the paper, and GetClosetLine passes over the
    // line.
    if (!segment.A || !segment.B)
        return std::nullopt;
    return segment;
}

Pair2D BaseLevel::LineAsItLies(int foldlineIndex) const
{
    // Copied points, so the result can differ from the authored line without moving it.
    const Pair2D& authored = FoldLines()[static_cast<size_t>(foldlineIndex)].line;
    Pair2D at(authored.A->Copy(), authored.B->Copy());
    auto folded = std::find(foldedlines.begin(), foldedlines.end(), foldlineIndex);
    // Without paper nothing carries a crease.
    if (folded == foldedlines.end() || !paperPieceCreator)
        return at;
    // A later fold with the whole line on its folding side turns the crease over with its
    // flap; a crease it only crosses stays where it is.
    for (auto later = folded + 1; later != foldedlines.end(); ++later) {
        const Pair2D& over = FoldLines()[static_cast<size_t>(*later)].line;
        // Later folds apply in the order they were made, each tested against where the earlier
        // ones left the crease. A crease at x = 3 under a later fold over x = 2, folding side to
        // the right, moves to x = 1, and the next fold is tested against x = 1.
        if (over.Side(*at.A) == 1 && over.Side(*at.B) == 1)
            at = Pair2D(over.Reflect(*at.A), over.Reflect(*at.B));
    }
    return at;
}

float BaseLevel::DistanceToPaper(glm::vec2 point) const
{
    if (!paperPieceCreator)
        return 0.0f;
    const Vector2D p(point.x, point.y);
    float best = std::numeric_limits<float>::infinity();
    for (const Ref<Polygon2D>& polygon : paperPieceCreator->polygonCache) {
        // Fewer than three points enclose no area, so such an entry counts neither as paper nor as
        // an edge.
        if (!polygon || polygon->pointsList.size() < 3)
            continue;
        // On the paper nothing can be nearer, so the other polygons need no look.
        if (Math2D::PointInPoly(p, polygon->pointsList))
            return 0.0f;
        for (const Pair2D& edge : Pair2D::GetList(polygon->pointsList, true))
            best = std::min(best, Math2D::DistancePointToSegment(edge, p));
    }
    return best;
}

void BaseLevel::TapAtScreenPoint(const Camera& camera, glm::vec2 screenPosition)
{
    const Ray ray = camera.ScreenPointToRay(screenPosition);
    float enter = 0.0f;
    glm::vec2 tap(0.0f);
    // The sheet's rest plane, z = 0, facing the viewer on the negative z side. Only x and y of the
    // hit are used, as the fold lines are flat.
    if (Plane({0, 0, -1}, {0, 0, 0}).Raycast(ray, enter)) {
        const glm::vec3 hit = ray.GetPoint(enter);
        tap = {hit.x, hit.y};
    }
    DoActionForLineIndex(GetClosetLine(tap));
}

void BaseLevel::DoActionForLineIndex(int lineIndex)
{
    Log::Info(LogId::TapLine, lineIndex);
    if (lineIndex == -1)
        return;
    // A folded line is a request to go back to before it was folded: with folds 4, 1, 2 a tap on 1
    // takes off 2, then 1, and leaves 4.
    if (Has(foldedlines, lineIndex)) {
        Log::Info(LogId::UnfoldContained);
        UnfoldLastInPlaying(lineIndex);
        return;
    }
    // The cut has to come before the fold, which moves the pieces. Both calls return early while a
    // turn is playing, so a tap during one neither cuts nor folds.
    if (ignoreSliceValue)
        SliceInPlaying(lineIndex);
    FoldInPlaying(lineIndex);
}

void BaseLevel::RecordFold(int foldlineIndex)
{
    // Judged against the folds made before this one, so it must be read before the index joins
    // foldedlines.
    bool right = FoldLines()[static_cast<size_t>(foldlineIndex)].CheckFoldRight(foldedlines);
    Log::Info(LogId::Fold, foldlineIndex, right);
    WinConditionDict[foldlineIndex] = right;
    foldedlines.push_back(foldlineIndex);
}

void BaseLevel::RecordUnfold(int foldlineIndex)
{
    // The depth goes with the fold, so a caller that needs it must read it first, as
    // UnfoldLastInPlaying does.
    foldedLinesZValueDict.erase(foldlineIndex);
    WinConditionDict[foldlineIndex] = false;
    std::erase(foldedlines, foldlineIndex);
}

void BaseLevel::CheckWinCondition()
{
    if (isWin()) {
        Log::Info(LogId::Win);
        // A level folded outside of play (the compiler building a shared level while the game
        // runs) is no win of the player's: the game's listeners must not hear it.
        if (IsGameInPlay())
            EventDispatcher::Instance().PostEvent(EventID::Win);
        return;
    }
    // Every line is folded but not every fold was right, so the sheet resets itself.
    if (foldedlines.size() == FoldLines().size()) {
        Log::Info(LogId::Fail);
        if (IsVibrationOn())
            Vibrate(kResetPulseMs);
        // Aiming at the first fold empties the whole list: folds 2, 0, 1 come off as 1, 0, 2.
        UnfoldLastInPlaying(foldedlines[0]);
        // For the player's feedback; the reset itself is already under way.
        if (IsGameInPlay())
            EventDispatcher::Instance().PostEvent(EventID::Lose);
    }
}

// ---- generation --------------------------------------------------------------------------------

void BaseLevel::GenerateLevelInPlaying()
{
    Log::Info(LogId::GenerateLevel);
    // Kept inactive until the layers and the lines have been made; the last statement switches it
    // on again.
    gameObject()->SetActive(false);
    if (MeshFolder2D* folder = _meshFolder.Get()) {
        if (MeshFilter* image = folder->mainImageMesh.Get()) {
            MeshRenderer* renderer = image->gameObject()->GetComponent<MeshRenderer>();
            DataManager* config = DataManager::Instance();
            std::shared_ptr<Material> white =
                config ? engine()->resources().Load<Material>(config->textureWhite) : nullptr;
            if (renderer != nullptr) {
                // A copy takes the texture, so the loaded white material, which others may share,
                // stays as it is. Without one a plain material does.
                renderer->material = white ? white->Copy() : std::make_shared<Material>();
                renderer->material->SetTexture("_MainTex", folder->mainImageTexture);
                renderer->castShadows = false;
            }
            image->gameObject()->SetActive(true);
            Transform* t = image->transform();
            const glm::vec3 p = t->position();
            t->SetPosition({p.x, p.y, 0.0f});
        }
    }
    if (paperPieceCreator)
        paperPieceCreator->GenerateInPlaying();
    if (paperBackCreator)
        paperBackCreator->GenerateInPlaying();
    if (TexturePieceCreator* picture = texturePieceCreator.Get()) {
        static const std::vector<std::shared_ptr<Texture2D>> noTextures;
        picture->GenerateInPlaying(levelData ? levelData->mainTextureList : noTextures);
        if (MeshFolder2D* folder = _meshFolder.Get())
            picture->texture = folder->mainImageTexture;
    }
    // A level may have no such component, so each later use tests the handle first.
    lineRenderComponent = gameObject()->GetComponent<LineRenderComponent>();
    if (lineRenderComponent)
        lineRenderComponent->GenerateLine();
    gameObject()->SetActive(true);
}

std::array<BaseLevel::Layer, 3> BaseLevel::Layers() const
{
    // Built anew at each call, so a creator that has gone shows as null and is skipped by the
    // loops. Each entry names the Turn member that takes the layer's completion, which lets one
    // loop serve all three. The last value goes to Fold, true for the paper alone.
    return {{
        {"paperPieceCreator", paperPieceCreator.Get(), &Turn::paper, true},
        {"texturePieceCreator", texturePieceCreator.Get(), &Turn::picture, false},
        {"paperBackCreator", paperBackCreator.Get(), &Turn::back, false},
    }};
}

void BaseLevel::GetMinZ(float& minZ) const
{
    for (const Layer& layer : Layers())
        if (layer.creator != nullptr)
            layer.creator->GetMinZ(minZ);
}

// ---- folding -----------------------------------------------------------------------------------

BaseLevel::Turn BaseLevel::MakePivots(const std::string& name, const Pair2D& line, float z, const glm::vec3& innerEuler)
{
    Turn turn;
    // Two nested objects split the turn. The outer one stands at the line's first point and is
    // rotated by the line's angle, so the inner one only has to turn about its own x axis to carry
    // pieces over the line.
    GameObject* outer = engine()->CreateGameObject(name + "1");
    outer->transform()->SetParent(transform(), false);
    outer->transform()->SetPosition({static_cast<float>(line.A->x), static_cast<float>(line.A->y), z});
    outer->transform()->SetLocalEulerAngles({0.0f, 0.0f, line.SignedAngle()});
    GameObject* inner = engine()->CreateGameObject(name + "2");
    inner->transform()->SetParent(outer->transform(), false);
    inner->transform()->SetLocalPosition(glm::vec3(0.0f));
    // The starting pose: no rotation for a fold, half a turn about x for an unfold.
    inner->transform()->SetLocalEulerAngles(innerEuler);
    turn.outer = outer;
    turn.inner = inner->transform();
    return turn;
}

void BaseLevel::FoldInPlaying(int foldlineIndex)
{
    if (!IsFoldLineIndex(foldlineIndex) || isPlaying)
        return;
    const Pair2D& line = FoldLines()[static_cast<size_t>(foldlineIndex)].line;
    float minZ = 0.0f;
    GetMinZ(minZ);
    // The viewer is on the negative z side: with the nearest piece at -0.004 the pivot goes to
    // -0.006.
    const float z = minZ - kPivotLift;

    Turn turn;
    // Without a sheet the turn stays empty. The fold is still recorded, and PlayAnimation, finding
    // no pivot, completes it at once.
    if (HasSheet()) {
        turn = MakePivots("foldObject", line, z, glm::vec3(0.0f));
        Transform* inner = turn.inner.Get();
        for (const Layer& layer : Layers())
            if (layer.creator != nullptr)
                turn.*layer.moved = layer.creator->Fold(line, foldlineIndex, inner, layer.top, ignoreSliceValue);
        // Picture pieces alone do not make a fold. Leaving here comes before anything is recorded,
        // so the line remains unfolded and isPlaying stays false.
        if (!turn.paper && !turn.back) {
            // Picture pieces already under the pivot go back untouched; destroying the pivot
            // would take them with it.
            turn.picture.GiveBack();
            DestroyImmediate(turn.outer.Get());
            return;
        }
    }

    // Kept so that the unfold can set its pivot at the same depth.
    foldedLinesZValueDict[foldlineIndex] = z;
    PlayLevelSound(SoundType::Fold);
    if (IsVibrationOn())
        Vibrate(kFoldPulseMs);
    if (lineRenderComponent)
        lineRenderComponent->GenerateLineBeforeFold(foldlineIndex);
    // Must be set before the animation is started: one that completes at once clears it in
    // FinishFold, and setting it afterwards would block every later turn.
    isPlaying = true;
    // Recorded before the rotation starts rather than just after: nothing can run between the
    // two, and it lets an animation that completes at once see the fold.
    RecordFold(foldlineIndex);
    // PlayAnimation is given only the kind and the line, so the pivot reaches it through this
    // field.
    turning = turn.inner;
    // The turn is captured by value because this call has returned by the time a real animation
    // ends.
    PlayAnimation(LevelAnimation::Fold, foldlineIndex, [this, turn] { FinishFold(turn); });
}

void BaseLevel::FinishFold(const Turn& turn)
{
    // The completions run while the pivot still exists, because whatever is left under it is
    // destroyed with it just below.
    for (const Layer& layer : Layers())
        if (const PieceCompletion& done = turn.*layer.moved)
            done();
    if (GameObject* outer = turn.outer.Get()) {
        GameExtension::DestroyAllChildrenImmediately(outer->transform());
        DestroyImmediate(outer);
    }
    // Cleared before the check: a failed sheet starts its reset from there, and
    // UnfoldLastInPlaying does nothing while a turn is playing.
    isPlaying = false;
    CheckWinCondition();
    if (lineRenderComponent)
        lineRenderComponent->GenerateLine();
}

void BaseLevel::UnfoldLastInPlaying(int targetFoldLineIndex)
{
    // This also ends the chain: once the target is off the list, the call made by FinishUnfold
    // returns here.
    if (foldedlines.empty() || isPlaying || !Has(foldedlines, targetFoldLineIndex))
        return;
    // Folds come off in reverse order, so the one undone now is the newest, which need not be the
    // target.
    const int last = foldedlines.back();
    const Pair2D& line = FoldLines()[static_cast<size_t>(last)].line;
    auto recorded = foldedLinesZValueDict.find(last);
    // Without a recorded depth the pivot stands at -0.002, where a fold on a flat sheet at z = 0
    // would have put it.
    const float z = recorded != foldedLinesZValueDict.end() ? recorded->second : -kPivotLift;

    Turn turn;
    if (HasSheet()) {
        // The pose the fold ended in: the flap half turned over the line.
        turn = MakePivots("unfoldObject", line, z, glm::vec3(180.0f, 0.0f, 0.0f));
        Transform* inner = turn.inner.Get();
        for (const Layer& layer : Layers())
            if (layer.creator != nullptr)
                turn.*layer.moved = layer.creator->Unfold(line, last, inner);
        // Unlike in a fold, moved picture pieces are enough to go on. If no layer moved anything,
        // the fold stays recorded.
        if (!turn.paper && !turn.picture && !turn.back) {
            DestroyImmediate(turn.outer.Get());
            return;
        }
    }

    PlayLevelSound(SoundType::UnFold);
    if (IsVibrationOn())
        Vibrate(kFoldPulseMs);
    if (lineRenderComponent)
        lineRenderComponent->GenerateLineBeforeUnfold(last);
    // Off the list before the turn ends, so the finish step redraws the lines and looks for the
    // next fold without it.
    RecordUnfold(last);
    auto finish = [this, turn, targetFoldLineIndex] { FinishUnfold(turn, targetFoldLineIndex); };
    if (!IsGameInPlay()) {
        // The authoring tool unfolds at once, without a rotation.
        if (Transform* inner = turn.inner.Get())
            inner->SetLocalEulerAngles(glm::vec3(0.0f));
        // The finish step calls UnfoldLastInPlaying again, so outside play all folds down to the
        // target come off within this one call, and isPlaying is never set.
        finish();
        return;
    }
    isPlaying = true;
    turning = turn.inner;
    PlayAnimation(LevelAnimation::Unfold, last, finish);
}

void BaseLevel::FinishUnfold(const Turn& turn, int targetFoldLineIndex)
{
    GameObject* outer = turn.outer.Get();
    if (outer != nullptr) {
        // Back into the paper plane: the pieces lose the depth the fold was made at.
        Transform* t = outer->transform();
        const glm::vec3 p = t->position();
        t->SetPosition({p.x, p.y, 0.0f});
    }
    // Only after the pivot has moved to z = 0, and before it is destroyed, may the layers take
    // their pieces back.
    for (const Layer& layer : Layers())
        if (const PieceCompletion& done = turn.*layer.moved)
            done();
    if (outer != nullptr) {
        GameExtension::DestroyAllChildrenImmediately(outer->transform());
        DestroyImmediate(outer);
    }
    isPlaying = false;
    // Needs isPlaying cleared just above. It undoes the next fold, or returns at once when the
    // target is already off.
    UnfoldLastInPlaying(targetFoldLineIndex);
    if (lineRenderComponent)
        lineRenderComponent->GenerateLine();
}

void BaseLevel::SliceInPlaying(int foldlineIndex)
{
    if (!IsFoldLineIndex(foldlineIndex) || isPlaying)
        return;
    // Cuts along the line without moving a piece: no turn starts and the list of folds stays as it
    // is.
    const Pair2D& line = FoldLines()[static_cast<size_t>(foldlineIndex)].line;
    for (const Layer& layer : Layers())
        if (layer.creator != nullptr)
            layer.creator->Slice(line, foldlineIndex, ignoreSliceValue, true);
}

void BaseLevel::PlayAnimation(LevelAnimation kind, int, std::function<void()> completed)
{
    Transform* pivot = turning.Get();
    // Taken once and cleared, so a later call cannot turn a pivot left from this one.
    turning = nullptr;
    if (pivot == nullptr || engine() == nullptr) {
        // The callback has to run even with nothing to turn, since it is what clears isPlaying and
        // checks for a win.
        completed();
        return;
    }
    TweenManager& tweens = FrameSystems::Of(*engine()).tweens;
    if (kind == LevelAnimation::Fold) {
        // Each Euler angle on its own: x goes 0 to -180, lifting the flap towards the viewer.
        tweens.LocalRotate(pivot, {-180.0f, 0.0f, 0.0f}, FOLD_SECONDS).OnComplete(std::move(completed));
        return;
    }
    // Back from the half-turned pose, the spherical path through -90 degrees: the flap turns on
    // the viewer's side as it came. Slerp between two rotations half a turn apart has no shorter
    // way to choose, so the path is fixed here by the angle rather than left to rounding.
    const glm::vec3 axis(1.0f, 0.0f, 0.0f);
    // The angle is -180 degrees at e = 0, -90 at 0.5 and 0 at 1. The start equals the 180 degree
    // pose from MakePivots, so the flap does not jump.
    tweens
        .Float(pivot, 0.0f, 1.0f, UNFOLD_SECONDS,
               [pivot, axis](float e) {
                   pivot->SetLocalRotation(glm::angleAxis(glm::radians(-180.0f * (1.0f - e)), axis));
               })
        .OnComplete(std::move(completed));
}

bool BaseLevel::IsVibrationOn() const { return PlayerPrefsManager::vibration() != 0; }

void BaseLevel::Vibrate(int milliseconds) { Haptics::Current().Vibrate(milliseconds); }

void BaseLevel::PlayLevelSound(SoundType sound) { PlayConfiguredSound(sound, "BaseLevel"); }

// ---- state line and files ------------------------------------------------------------------------

void BaseLevel::ReportState(nlohmann::json& out) const
{
    out["foldedlines"] = foldedlines;
    out["isPlaying"] = isPlaying;
    nlohmann::json layers = nlohmann::json::object();
    auto report = [&layers](const char* name, const BasePieceCreator* layer) {
        // A layer the level does not have is left out of the report altogether.
        if (layer == nullptr)
            return;
        nlohmann::json pieces = nlohmann::json::array();
        for (const Handle<BasePiece>& handle : layer->pieceCache) {
            BasePiece* piece = handle.Get();
            if (piece == nullptr) {
                // A piece that has gone is written as null, so the others keep their places as in
                // pieceCache.
                pieces.push_back(nullptr);
                continue;
            }
            // Stays an empty list for a piece without a polygon.
            nlohmann::json outline = nlohmann::json::array();
            if (Ref<Polygon2D> polygon = piece->polygon())
                for (const Ref<Vector2D>& p : polygon->pointsList)
                    outline.push_back({Rounded(p->x), Rounded(p->y)});
            pieces.push_back({{"name", piece->name()},
                              {"active", piece->gameObject()->activeInHierarchy()},
                              {"z", Rounded(piece->transform()->position().z)},
                              {"outline", outline},
                              {"foldLines", piece->foldLines},
                              {"sliceLines", piece->sliceLines},
                              {"leftSideOfLines", piece->leftSideOfLines},
                              {"unfoldLines", piece->unfoldLines}});
        }
        layers[name] = pieces;
    };
    for (const Layer& layer : Layers())
        report(layer.name, layer.creator);
    out["layers"] = layers;
}

void BaseLevel::DescribeFields(FieldList& f)
{
    // The folder and the paper creator are the fields without Optional(); a level may leave out
    // the others. The state of play, such as foldedlines, is not described here.
    f.Add("_meshFolder", &BaseLevel::_meshFolder);
    f.Add("levelData", &BaseLevel::levelData).Optional();
    f.Add("paperPieceCreator", &BaseLevel::paperPieceCreator);
    f.Add("texturePieceCreator", &BaseLevel::texturePieceCreator).Optional();
    f.Add("paperBackCreator", &BaseLevel::paperBackCreator).Optional();
    f.Add("ignoreSliceValue", &BaseLevel::ignoreSliceValue).Optional();
}

} // namespace crease
