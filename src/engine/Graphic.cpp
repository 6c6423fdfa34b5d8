/*
 * Works out the tint a graphic is drawn with and whether it appears at all, combining its own
 * state with the canvas and the fading groups above it.
 */
#include "engine/Graphic.h"

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"

namespace crease {

void Graphic::DescribeFields(FieldList& f)
{
    f.Add("color", &Graphic::color).Optional();
    f.Add("raycastTarget", &Graphic::raycastTarget).Optional();
}

glm::vec4 Graphic::DrawnColor() const
{
    glm::vec4 c = color;
    if (gameObject() != nullptr) c.a *= CanvasGroup::EffectiveAlpha(*gameObject());
    return c;
}

bool Graphic::IsShown() const
{
    // The nearest canvas decides: if it is disabled the graphic is hidden, even under an enabled
    // canvas further up. An inactive graphic gets a null canvas, which ends the test below early.
    const Canvas* canvas = isActiveAndEnabled() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
    return canvas != nullptr && canvas->isActiveAndEnabled() && CanvasGroup::EffectiveAlpha(*gameObject()) > 0.0f;
}

} // namespace crease
