#pragma once

namespace crease {

// The ease curves a tween can follow. OutQuad is the default of every tween.
enum class Ease { OutQuad, OutElastic, InCubic, OutBack, Linear };

// The eased fraction for a linear fraction t in [0, 1]: 0 at t = 0 and exactly 1 at t = 1.
// Elastic and back curves overshoot 1 on the way.
float Evaluate(Ease ease, float t);

const char* EaseName(Ease ease);

} // namespace crease
