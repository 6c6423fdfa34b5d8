#include "engine/Ease.h"

#include <algorithm>
#include <easing.h>

namespace crease {

float Evaluate(Ease ease, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    // The end points are exact so that a finished tween lands on its target whatever the curve.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::OutQuad: return tweeny::easing::quadraticOut.run(t, 0.0f, 1.0f);
    case Ease::OutElastic: return tweeny::easing::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::InCubic: return tweeny::easing::cubicIn.run(t, 0.0f, 1.0f);
    case Ease::OutBack: return tweeny::easing::backOut.run(t, 0.0f, 1.0f);
    case Ease::Linear: return t;
    }
    return t;
}

const char* EaseName(Ease ease)
{
    switch (ease) {
    case Ease::OutQuad: return "OutQuad";
    case Ease::OutElastic: return "OutElastic";
    case Ease::InCubic: return "InCubic";
    case Ease::OutBack: return "OutBack";
    case Ease::Linear: return "Linear";
    }
    return "?";
}

} // namespace crease
