#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/StateReporter.h"

#include <optional>

#include <glm/vec2.hpp>

namespace crease {

// An axis-aligned rectangle, min corner inclusive, max corner exclusive.
struct UIRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(const glm::vec2& p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    friend bool operator==(const UIRect&, const UIRect&) = default;
};

// How a user-interface element's own coordinates (origin at its pivot, in canvas reference units)
// map to screen pixels: screen = origin + scale * local.
struct UIFrame {
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f};

    glm::vec2 ToScreen(const glm::vec2& local) const { return origin + scale * local; }
    // A negative scale flips the rectangle; the result is still min-to-max.
    UIRect ToScreen(const UIRect& local) const;
};

// The layout of a user-interface element inside its parent's rectangle, y up:
//   - the anchors (fractions of the parent's rectangle, min and max corner) give the anchor box;
//   - the size is the anchor box's size plus sizeDelta;
//   - the pivot (a fraction of the element's own rectangle) sits at the point of the anchor box
//     that the pivot names, moved by anchoredPosition;
//   - the object's Transform adds its local position (x, y) to that, and scales the element
//     (x, y) about its pivot; its rotation and z play no part in the layout.
// The parent rectangle is the nearest ancestor's RectTransform, or the canvas when the nearest
// ancestor with a Canvas comes first (objects with neither are passed over).
class RectTransform : public Component, public StateReporter {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    static void DescribeFields(FieldList& f);

    // Keeps the anchors and changes sizeDelta so that the size in the given parent becomes `size`.
    void SetSizeWithCurrentAnchors(const glm::vec2& size, const glm::vec2& parentSize);

    // The element's rectangle in its own coordinates (origin at the pivot) inside a parent of
    // `parentSize`, and the pivot's place inside `parentRect` (anchoredPosition included, the
    // Transform's offset not).
    UIRect LocalRect(const glm::vec2& parentSize) const;
    glm::vec2 PivotIn(const UIRect& parentRect) const;

    // Where the element lies on the current screen; nothing when no canvas is above it.
    std::optional<UIRect> ScreenRect() const;
    // The frame and own rectangle on the given screen; false when no canvas is above it.
    bool Resolve(const glm::vec2& screenSize, UIFrame& frame, UIRect& local) const;

    // "screenRect": [min x, min y, max x, max y] in pixels, for scripts that tap on it.
    void ReportState(nlohmann::json& out) const override;
};

// The screen rectangle of any user-interface object: its RectTransform's, or the whole canvas
// for an object that carries the Canvas itself. Nothing for an object on no canvas.
std::optional<UIRect> ScreenRectOf(const GameObject& object);
bool ResolveObject(const GameObject& object, const glm::vec2& screenSize, UIFrame& frame, UIRect& local);

} // namespace crease
