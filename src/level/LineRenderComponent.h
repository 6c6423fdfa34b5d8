#pragma once

#include "level/LevelEngine.h"

#include <map>
#include <vector>

namespace crease {

class BaseLevel;

// Draws the level's shown fold lines, each over the stretch of the sheet it crosses and just in
// front of the paper, with renderers taken from the scene's FoldlineManager. A line keeps its
// renderer for the life of the level.
class LineRenderComponent : public Component, public StateReporter {
public:
    Handle<BaseLevel> baseLevel;
    std::map<int, Handle<LineRenderer>> lineRenderDict;

    // For the present rule state.
    void GenerateLine();
    // At the start of a fold of the line: it disappears while it turns.
    void GenerateLineBeforeFold(int foldlineIndex);
    // At the start of an unfold: the lines that will be shown once it is undone.
    void GenerateLineBeforeUnfold(int foldlineIndex);
    void GenerateLine(const std::vector<int>& showedLineList, const std::vector<int>& foldedlines, int foldlineIndex);
    // Every assigned renderer back to the pool, before the level is destroyed.
    void ReturnLineToPool();

    void ReportState(nlohmann::json& out) const override;
    static void DescribeFields(FieldList& f);
};

} // namespace crease
