#pragma once

#include "engine/Tween.h"

namespace crease {

class CanvasGroup;
class Graphic;

// Fades of the user interface, run by the object's engine's tweens like every other tween
// (the default ease, a completion, dropped silently when the target is destroyed): a fading
// group's alpha, or a graphic's colour alpha.
Tween Fade(CanvasGroup* group, float alpha, float duration);
Tween Fade(Graphic* graphic, float alpha, float duration);

} // namespace crease
