/*
 * Arranges an object's children in rows and columns by writing their anchors, size and position.
 * Enabling the component lays out once and registers a callback that repeats the layout after each
 * frame's updates; disabling it removes that callback, and the cells stay where they were last
 * put.
 */
#include "engine/GridLayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

#include <algorithm>

namespace crease {

void GridLayoutGroup::DescribeFields(FieldList& f)
{
    f.Add("cellSize", &GridLayoutGroup::cellSize).Optional();
    f.Add("spacing", &GridLayoutGroup::spacing).Optional();
    f.Add("padding", &GridLayoutGroup::padding).Optional();
    f.Add("columnCount", &GridLayoutGroup::columnCount).Optional();
}

int GridLayoutGroup::LayoutNow()
{
    // At least 1, because the column count divides below.
    const int columns = std::max(1, columnCount);
    const Transform* self = transform();
    int cell = 0;
    for (std::size_t i = 0; i < self->childCount(); ++i) {
        GameObject* child = self->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        RectTransform* r = child->GetComponent<RectTransform>();
        if (!r) continue;
        // Skipped children do not advance `cell`, so they leave no gap. With 3 columns, cell 4
        // lands in column 1, row 1.
        const float col = static_cast<float>(cell % columns);
        const float row = static_cast<float>(cell / columns);
        r->anchorMin = glm::vec2(0.0f, 1.0f);
        r->anchorMax = glm::vec2(0.0f, 1.0f);
        r->sizeDelta = cellSize;
        // The position is that of the child's pivot, measured from the parent's upper-left corner.
        // With cells of 100, spacing 10, padding 20 and a centred pivot, column 1 gives 20 + 110 +
        // 50 = 180. Downwards is negative, and the pivot counts from the bottom, hence 1 -
        // pivot.y.
        r->anchoredPosition = glm::vec2(padding.x + col * (cellSize.x + spacing.x) + r->pivot.x * cellSize.x,
                                        -(padding.y + row * (cellSize.y + spacing.y) + (1.0f - r->pivot.y) * cellSize.y));
        ++cell;
    }
    return cell;
}

void GridLayoutGroup::OnEnable()
{
    LayoutNow();
    // Zero means no callback is registered. The callback captures `this`, so OnDisable has to
    // remove it.
    if (afterUpdate == 0)
        afterUpdate = engine()->AddFrameCallback(FramePhase::AfterUpdate, [this](float) { LayoutNow(); });
}

void GridLayoutGroup::OnDisable()
{
    if (afterUpdate != 0) {
        engine()->RemoveFrameCallback(afterUpdate);
        afterUpdate = 0;
    }
}

} // namespace crease
