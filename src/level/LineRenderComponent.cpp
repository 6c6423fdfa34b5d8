/*
 * Keeps one pooled renderer per fold line index and places it over the part of the sheet the line
 * crosses. The three entry points differ in which rule state picks the shown lines and which lines
 * count as folded; all end in the three-argument GenerateLine, which draws first and hides
 * afterwards. Renderers come from FoldlineManager on first use and stay in lineRenderDict until
 * ReturnLineToPool gives them back.
 */
#include "level/LineRenderComponent.h"

#include "level/BaseLevel.h"
#include "level/FoldlineManager.h"

#include <algorithm>
#include <cmath>

namespace crease {

namespace {
// Lines are drawn this much nearer the viewer than the nearest paper under them.
constexpr float kLineLift = 0.003f;

// Ends in the state line, rounded so that float noise does not show.
double Rounded(float v)
{
    // Four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
    double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    // A tiny negative such as -0.00001 rounds to negative zero, which equals 0.0 and is returned
    // as plain zero, so the sign does not show.
    return r == 0.0 ? 0.0 : r;
}

bool Has(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

void Hide(LineRenderer* line)
{
    if (line != nullptr)
        line->gameObject()->SetActive(false);
}
} // namespace

void LineRenderComponent::GenerateLine()
{
    if (!baseLevel)
        return;
    GenerateLine(baseLevel->GetDrawnLineList(baseLevel->foldedlines), baseLevel->foldedlines, -1);
}

void LineRenderComponent::GenerateLineBeforeFold(int foldlineIndex)
{
    if (!baseLevel)
        return;
    std::vector<int> shown = baseLevel->GetDrawnLineList(baseLevel->foldedlines);
    std::vector<int> folded = baseLevel->foldedlines;
    folded.push_back(foldlineIndex);
    GenerateLine(shown, folded, foldlineIndex);
}

void LineRenderComponent::GenerateLineBeforeUnfold(int foldlineIndex)
{
    if (!baseLevel)
        return;
    std::vector<int> after = baseLevel->foldedlines;
    std::erase(after, foldlineIndex);
    GenerateLine(baseLevel->GetDrawnLineList(after), baseLevel->foldedlines, -1);
}

void LineRenderComponent::GenerateLine(const std::vector<int>& showedLineList, const std::vector<int>& foldedlines,
                                       int foldlineIndex)
{
    if (!baseLevel || !baseLevel->paperPieceCreator)
        return;
    BaseLevel& level = *baseLevel;
    const std::vector<FoldLines2D>& lines = level.FoldLines();
    // Gives the reference below something to bind to when the level has no back layer.
    static const std::vector<Handle<BasePiece>> noBackPieces;
    const std::vector<Handle<BasePiece>>& back =
        level.paperBackCreator ? level.paperBackCreator->pieceCache : noBackPieces;

    for (int k : showedLineList) {
        if (k < 0 || k >= static_cast<int>(lines.size()))
            continue;
        auto [depth, segment] =
            level.paperPieceCreator->GetFoldlineInside(lines[static_cast<size_t>(k)], foldedlines, back, foldlineIndex);
        // Without both ends there is nothing to draw, and no renderer is taken from the pool.
        if (!segment.A || !segment.B)
            continue;
        // The lookup inserts an empty slot for a new line. If no renderer can be had, the slot is
        // erased again and must not be touched after that.
        Handle<LineRenderer>& slot = lineRenderDict[k];
        if (!slot) {
            FoldlineManager* pool = FoldlineManager::instance.Get();
            LineRenderer* line = pool ? pool->GetElement() : nullptr;
            if (line == nullptr) {
                lineRenderDict.erase(k);
                continue;
            }
            slot = line;
        }
        LineRenderer* line = slot.Get();
        line->gameObject()->SetActive(true);
        line->SetPositionCount(2);
        // Smaller z is nearer the viewer: paper at depth 0.010 puts the line at 0.007.
        const float z = depth - kLineLift;
        line->SetPosition(0, {static_cast<float>(segment.A->x), static_cast<float>(segment.A->y), z});
        line->SetPosition(1, {static_cast<float>(segment.B->x), static_cast<float>(segment.B->y), z});
    }
    // Runs after the drawing loop so that hiding wins for a line that is in both lists.
    for (int k : foldedlines) {
        auto found = lineRenderDict.find(k);
        if (found != lineRenderDict.end())
            Hide(found->second.Get());
    }
    // Hides lines that are neither shown nor folded, such as one whose condition no longer holds.
    // Their renderers stay assigned for the next time they appear.
    for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
        if (Has(showedLineList, k) || Has(level.foldedlines, k))
            continue;
        auto found = lineRenderDict.find(k);
        if (found != lineRenderDict.end())
            Hide(found->second.Get());
    }
}

// The map keeps its entries, so this component must not draw again once the renderers are back in
// the pool.
void LineRenderComponent::ReturnLineToPool()
{
    FoldlineManager* pool = FoldlineManager::instance.Get();
    if (pool == nullptr)
        return;
    for (auto& [index, line] : lineRenderDict)
        pool->ReturnToPool(line.Get());
}

// Lines come out in index order, as the map is sorted. Hidden ones are included with `shown`
// false, and entries whose renderer is gone are left out.
void LineRenderComponent::ReportState(nlohmann::json& out) const
{
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& [index, handle] : lineRenderDict) {
        const LineRenderer* line = handle.Get();
        if (line == nullptr)
            continue;
        nlohmann::json entry = {{"index", index}, {"shown", line->gameObject()->activeInHierarchy()}};
        const std::vector<glm::vec3> points = line->WorldPositions();
        nlohmann::json ends = nlohmann::json::array();
        for (const glm::vec3& p : points)
            ends.push_back({Rounded(p.x), Rounded(p.y), Rounded(p.z)});
        entry["ends"] = ends;
        lines.push_back(entry);
    }
    out["lines"] = lines;
}

void LineRenderComponent::DescribeFields(FieldList& f)
{
    f.Add("baseLevel", &LineRenderComponent::baseLevel);
}

} // namespace crease
