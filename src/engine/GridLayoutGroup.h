#pragma once

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/FieldList.h"

#include <glm/vec2.hpp>

namespace crease {

// Places the active children of its object in a grid inside its RectTransform: cells of
// `cellSize`, `spacing` between them, the first cell `padding` (left, top) in from the upper-left
// corner, `columnCount` to a row, filled row by row in sibling order. Inactive children and
// children without a RectTransform take no cell. Each placed child is pinned to the upper-left
// corner and sized to its cell (its own pivot kept); its Transform's offset still adds, so
// animations can nudge a cell.
//
// It lays out when enabled and again after every frame's updates, so children copied, moved or
// switched on during a frame are in place before that frame is drawn or tapped. A few dozen
// cells cost next to nothing, and no hierarchy change can be missed.
class GridLayoutGroup : public Component {
public:
    glm::vec2 cellSize{100.0f};
    glm::vec2 spacing{0.0f};
    glm::vec2 padding{0.0f};
    int columnCount = 1; // below 1 counts as 1

    static void DescribeFields(FieldList& f);

    // Places the children now; returns how many cells were filled.
    int LayoutNow();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::CallbackId afterUpdate = 0;
};

} // namespace crease
