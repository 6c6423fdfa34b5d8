/*
 * Starts alpha fades on the tweens of the target's own engine, handing them a getter and a setter.
 * A null target, or one without an engine, gets an empty Tween.
 */
#include "engine/UITweens.h"

#include "engine/CanvasGroup.h"
#include "engine/FrameSystems.h"
#include "engine/Graphic.h"

namespace crease {

Tween Fade(CanvasGroup* group, float alpha, float duration)
{
    if (group == nullptr || group->engine() == nullptr) return {};
    const Handle<CanvasGroup> target(group);
    return FrameSystems::Of(*group->engine())
        .tweens.Fade(
            group, [target] { return target->alpha(); }, [target](float a) { target->SetAlpha(a); }, alpha, duration);
}

Tween Fade(Graphic* graphic, float alpha, float duration)
{
    if (graphic == nullptr || graphic->engine() == nullptr) return {};
    const Handle<Graphic> target(graphic);
    // Writes only the alpha, so red, green and blue can change during the fade.
    return FrameSystems::Of(*graphic->engine())
        .tweens.Fade(
            graphic, [target] { return target->color.a; }, [target](float a) { target->color.a = a; }, alpha, duration);
}

} // namespace crease
