#include "level/BaseLevel.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/Math2D.h"
#include "infra/EventDispatcher.h"
#include "progress/PlayerPrefsManager.h"

#include <algorithm>

namespace crease {

namespace {
bool Has(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// Without the sheet's pieces the nearest piece is the flat sheet at z = 0.
constexpr float kPivotDepth = -0.002f;
constexpr int kFoldPulseMs = 50;
constexpr int kResetPulseMs = 100;
} // namespace

const std::vector<FoldLines2D>& BaseLevel::FoldLines() const
{
    static const std::vector<FoldLines2D> none;
    return _meshFolder ? _meshFolder->foldLines : none;
}

bool BaseLevel::IsFoldLineIndex(int lineIndex) const
{
    return lineIndex >= 0 && lineIndex < static_cast<int>(FoldLines().size());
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
    return WinConditionDict.size() == n && foldedlines.size() == n &&
           std::all_of(WinConditionDict.begin(), WinConditionDict.end(), [](const auto& e) { return e.second; });
}

int BaseLevel::GetClosetLine(glm::vec2 mousePos) const
{
    std::vector<int> candidates = GetFoldableLineList(foldedlines, false);
    candidates.insert(candidates.end(), foldedlines.begin(), foldedlines.end());
    Vector2D point(mousePos.x, mousePos.y);
    float best = 10.0f;
    int result = -1;
    for (int c : candidates) {
        float d = Math2D::DistancePointToSegment(FoldLines()[static_cast<size_t>(c)].normalize(), point);
        if (d < best) {
            best = d;
            result = c;
        }
    }
    return result;
}

void BaseLevel::DoActionForLineIndex(int lineIndex)
{
    Log::Info("DoActionForLineIndex/lineIndex: " + ToText(lineIndex));
    if (lineIndex == -1)
        return;
    if (Has(foldedlines, lineIndex)) {
        Log::Info("Contained");
        UnfoldLastInPlaying(lineIndex);
        return;
    }
    if (ignoreSliceValue)
        SliceInPlaying(lineIndex);
    FoldInPlaying(lineIndex);
}

void BaseLevel::RecordFold(int lineIndex)
{
    bool right = FoldLines()[static_cast<size_t>(lineIndex)].CheckFoldRight(foldedlines);
    Log::Info(Format("Fold {0} Right: {1}", lineIndex, right));
    WinConditionDict[lineIndex] = right;
    foldedlines.push_back(lineIndex);
}

void BaseLevel::RecordUnfold(int lineIndex)
{
    foldedLinesZValueDict.erase(lineIndex);
    WinConditionDict[lineIndex] = false;
    std::erase(foldedlines, lineIndex);
}

void BaseLevel::CheckWinCondition()
{
    if (isWin()) {
        Log::Info("Wining");
        EventDispatcher::Instance().PostEvent(EventID::Win);
        return;
    }
    if (foldedlines.size() == FoldLines().size()) {
        Log::Info("Fail, should reset");
        if (IsVibrationOn())
            Vibrate(kResetPulseMs);
        UnfoldLastInPlaying(foldedlines[0]);
    }
}

void BaseLevel::FoldInPlaying(int foldlineIndex)
{
    if (!IsFoldLineIndex(foldlineIndex) || isPlaying)
        return;
    foldedLinesZValueDict[foldlineIndex] = kPivotDepth;
    if (IsVibrationOn())
        Vibrate(kFoldPulseMs);
    isPlaying = true;
    // Recorded before the rotation starts rather than just after: nothing can run between the
    // two, and it lets an animation that completes at once see the fold.
    RecordFold(foldlineIndex);
    PlayAnimation(LevelAnimation::Fold, foldlineIndex, [this] {
        isPlaying = false;
        CheckWinCondition();
    });
}

void BaseLevel::UnfoldLastInPlaying(int targetFoldLineIndex)
{
    if (foldedlines.empty() || isPlaying || !Has(foldedlines, targetFoldLineIndex))
        return;
    int last = foldedlines.back();
    if (IsVibrationOn())
        Vibrate(kFoldPulseMs);
    RecordUnfold(last);
    isPlaying = true;
    PlayAnimation(LevelAnimation::Unfold, last, [this, targetFoldLineIndex] {
        isPlaying = false;
        UnfoldLastInPlaying(targetFoldLineIndex);
    });
}

void BaseLevel::SliceInPlaying(int foldlineIndex)
{
    (void)foldlineIndex;
}

bool BaseLevel::IsVibrationOn() const { return PlayerPrefsManager::vibration() != 0; }

void BaseLevel::PlayAnimation(LevelAnimation, int, std::function<void()> completed) { completed(); }

} // namespace crease
