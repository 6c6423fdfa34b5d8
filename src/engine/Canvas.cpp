/*
 * Fits a reference rectangle to the screen with one uniform scale and derives the canvas size and
 * root frame from it, so layout can work in reference units and drawing in pixels.
 */
#include "engine/Canvas.h"

#include "engine/FrameSystems.h"

#include <algorithm>

namespace crease {

void Canvas::DescribeFields(FieldList& f)
{
    f.Add("referenceResolution", &Canvas::referenceResolution).Optional();
    f.Add("sortingOrder", &Canvas::sortingOrder).Optional();
}

float Canvas::ScaleFactorFor(const glm::vec2& screenSize, const glm::vec2& reference)
{
    // A zero or negative size on either side yields 1, so the result can be divided by.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f) return 1.0f;
    return std::min(screenSize.x / reference.x, screenSize.y / reference.y);
}

glm::vec2 Canvas::SizeFor(const glm::vec2& screenSize) const
{
    // A 1080 by 2400 screen has factor 1 and size 1080 by 2400; 1536 by 2048 has factor 1.067 and
    // size 1440 by 1920.
    const float s = ScaleFactor(screenSize);
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) return referenceResolution;
    return screenSize / s;
}

UIFrame Canvas::FrameFor(const glm::vec2& screenSize) const
{
    return {glm::vec2(0.0f), glm::vec2(ScaleFactor(screenSize))};
}

glm::vec2 Canvas::screenSize() const
{
    if (engine() == nullptr) return referenceResolution;
    return FrameSystems::Of(*engine()).screenSize;
}

} // namespace crease
