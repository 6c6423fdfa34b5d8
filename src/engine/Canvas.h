#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/RectTransform.h"

#include <glm/vec2.hpp>

namespace crease {

// The root of a user-interface tree. Its layout space is the reference resolution (1080 × 1920
// units, portrait) fitted to the screen so that the whole reference rectangle stays visible:
// the scale factor is the smaller of width / 1080 and height / 1920, and the canvas grows in the
// other direction to fill the screen. A taller phone gets a taller canvas, a wider tablet a wider
// one; elements anchored to an edge follow that edge, centred ones stay whole.
//
// Canvases are drawn in ascending sortingOrder (ties in scene order), each one's elements in
// hierarchy order, parent before children; input is hit-tested the other way round.
class Canvas : public Component {
public:
    static constexpr float REFERENCE_WIDTH = 1080.0f;
    static constexpr float REFERENCE_HEIGHT = 1920.0f;

    glm::vec2 referenceResolution{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    int sortingOrder = 0;

    static void DescribeFields(FieldList& f);

    // Screen pixels per reference unit on a screen of `screenSize` pixels.
    static float ScaleFactorFor(const glm::vec2& screenSize, const glm::vec2& reference);
    float ScaleFactor(const glm::vec2& screenSize) const { return ScaleFactorFor(screenSize, referenceResolution); }
    // The canvas's size in reference units on that screen (at least the reference resolution).
    glm::vec2 SizeFor(const glm::vec2& screenSize) const;
    // Frame and rectangle of the canvas itself: (0, 0) to its size, drawn over the whole screen.
    UIFrame FrameFor(const glm::vec2& screenSize) const;
    UIRect RectFor(const glm::vec2& screenSize) const { return {glm::vec2(0.0f), SizeFor(screenSize)}; }

    // The engine's present screen size.
    glm::vec2 screenSize() const;
};

} // namespace crease
