#pragma once

#include <array>

#include "level/LevelEngine.h"
#include "level/MeshFolder2D.h"
#include "infra/SoundType.h"
#include "paper/BasePieceCreator.h"
#include "paper/TexturePieceCreator.h"

#include <glm/vec2.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace crease {

class LineRenderComponent;

enum class LevelAnimation { Fold, Unfold };

// One loaded level, on the level's object: the rules of a tap (which lines are drawn and
// pickable, which line a tap picks, fold or unfold, the judgement of each fold, win or reset),
// the state they keep, and the turns that carry them out on the sheet's three layers.
//
// A fold or unfold starts at once within the tap: a pivot on the line takes the moving pieces,
// the state is recorded, and PlayAnimation turns the pivot; its completion gives the pieces back,
// judges and redraws. A level without layers (rules alone) records and completes the same way
// with nothing to move; PlayAnimation then completes at once.
class BaseLevel : public Component, public StateReporter {
public:
    BaseLevel() = default;
    ~BaseLevel() override = default;

    Handle<MeshFolder2D> _meshFolder;
    Handle<LevelData> levelData;
    Handle<BasePieceCreator> paperPieceCreator;
    Handle<TexturePieceCreator> texturePieceCreator;
    Handle<BasePieceCreator> paperBackCreator;
    // Looked up on the level's object when the level is generated.
    Handle<LineRenderComponent> lineRenderComponent;

    // Rule state: the folded lines in fold order (last = most recent, no repeats); for every line
    // folded at least once, whether its latest fold was right (false once unfolded); for every
    // folded line, the depth of the pivot its fold was made with.
    std::vector<int> foldedlines;
    std::map<int, bool> WinConditionDict;
    std::map<int, float> foldedLinesZValueDict;
    // Authored: cut the sheet along a line before folding it.
    bool ignoreSliceValue = false;
    // True while a fold or unfold animation runs; every fold, unfold and slice is refused then.
    bool isPlaying = false;

    // A tap picks a line within this of the line's stretch on the paper...
    static constexpr float TAP_REACH = 10.0f;
    // ...and only when it lands within this of the paper: about a fingertip's width under the
    // gameplay camera (6 mm of a 6-inch phone's 140 mm, which shows 11.5 units of height).
    static constexpr float PAPER_REACH = 0.5f;
    static constexpr float FOLD_SECONDS = 0.3f;
    static constexpr float UNFOLD_SECONDS = 0.15f;

    const std::vector<FoldLines2D>& FoldLines() const;

    // Ascending indices not in `foldedLineList` whose show condition passes with it: with isShow
    // any show line folded, without it every one (the pickable unfolded lines).
    std::vector<int> GetFoldableLineList(const std::vector<int>& foldedLineList, bool isShow) const;
    // The lines the display draws with these lines folded: exactly the pickable unfolded ones,
    // so a player never sees a line that a tap cannot have. A line gated by several lines
    // appears once all of them are folded.
    std::vector<int> GetDrawnLineList(const std::vector<int>& foldedLineList) const
    {
        return GetFoldableLineList(foldedLineList, false);
    }
    // Every line is folded now, and each was right when it was last folded.
    bool isWin() const;
    // The line a tap at mousePos picks, or -1. Nothing when the tap is farther than PAPER_REACH
    // from the sheet. Else the pickable or folded line nearest to its stretch on the paper,
    // within TAP_REACH; among lines equally near, an unfolded line before a folded one, then
    // the one whose middle unit segment is nearer, then the earlier candidate (lower index,
    // earlier fold).
    int GetClosetLine(glm::vec2 mousePos) const;
    // The stretch of the line on the sheet as it lies now: for an unfolded line the stretch the
    // display draws, for a folded one its crease where later folds have carried it. None when the line crosses no paper that
    // counts for it; the whole line for a level without a paper layer.
    std::optional<Pair2D> LineOnPaper(int foldlineIndex) const;
    // 0 on the sheet, else how far the point is from the nearest piece of the plain paper layer
    // (folded flaps where they lie now); 0 for a level without one.
    float DistanceToPaper(glm::vec2 point) const;
    // A tap at a screen position, as the pointer that raised it gives it: the ray through the
    // camera meets the paper plane z = 0 there (at (0, 0) when it misses), and the line it
    // picks there is folded or unfolded.
    void TapAtScreenPoint(const Camera& camera, glm::vec2 screenPosition);
    // Folds the line, or unfolds back to it when it is folded; -1 does nothing.
    void DoActionForLineIndex(int lineIndex);
    // Judges the level after a fold has finished: posts the win, or unfolds everything when
    // every line is folded without one.
    void CheckWinCondition();

    // A freshly copied level made ready for play: the flat picture, the layers' meshes, the
    // first drawing of the lines.
    void GenerateLevelInPlaying();
    // Refused for an index outside the lines and while an animation runs. Abandoned, with
    // nothing changed, when neither paper layer has a piece on the folding side.
    virtual void FoldInPlaying(int foldlineIndex);
    // Unfolds the most recent fold, one animation after another, until the target is unfolded.
    // Refused while an animation runs and for a line that is not folded.
    virtual void UnfoldLastInPlaying(int targetFoldLineIndex);
    // Cuts the three layers along a line without folding.
    virtual void SliceInPlaying(int foldlineIndex);
    // Lowers minZ to the least world z of any piece of the three layers.
    void GetMinZ(float& minZ) const;

    void ReportState(nlohmann::json& out) const override;
    static void DescribeFields(FieldList& f);

protected:
    bool IsFoldLineIndex(int foldlineIndex) const;
    // The bookkeeping of a fold and of an unfold, done when its animation starts.
    void RecordFold(int foldlineIndex);
    void RecordUnfold(int foldlineIndex);

    // Turns the pivot of the fold or unfold under way (a fold to -180 degrees about the line
    // in 0.3 s, an unfold back from there in 0.15 s); `completed` is called once, when it ends.
    // Without a pivot (no layers) it completes at once.
    virtual void PlayAnimation(LevelAnimation kind, int foldlineIndex, std::function<void()> completed);
    // The player's vibration switch (any non-zero stored value is on) and the haptic pulse.
    virtual bool IsVibrationOn() const;
    virtual void Vibrate(int milliseconds);
    // The configuration's clip for the sound, on the scene's sound player when there is one.
    virtual void PlayLevelSound(SoundType sound);

private:
    // The line where it lies now: a folded line turned over by every later fold that has the
    // whole of it on its folding side.
    Pair2D LineAsItLies(int foldlineIndex) const;

    // The pivots and the layers' completions of one fold or unfold.
    struct Turn {
        Handle<GameObject> outer;
        Handle<Transform> inner;
        PieceCompletion paper, picture, back;
    };
    // The sheet's three layers, top first: the one list every fold, unfold, slice and report
    // walks. `moved` is the turn's slot for the layer's pieces; the top layer's folded pieces are
    // the ones disabled while they turn.
    struct Layer {
        const char* name;
        BasePieceCreator* creator;
        PieceCompletion Turn::*moved;
        bool top;
    };
    std::array<Layer, 3> Layers() const;
    bool HasSheet() const { return paperPieceCreator || paperBackCreator || texturePieceCreator; }
    Turn MakePivots(const std::string& name, const Pair2D& line, float z, const glm::vec3& innerEuler);
    void FinishFold(const Turn& turn);
    void FinishUnfold(const Turn& turn, int targetFoldLineIndex);

    // The inner pivot of the turn being started, for PlayAnimation.
    Handle<Transform> turning;
};

} // namespace crease
