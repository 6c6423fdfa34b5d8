#pragma once

namespace crease {

// Makes the user-interface components known to scene files (RectTransform, Canvas, Image, Text,
// Button, Slider, CanvasGroup, PlayArea, EventSystem) and lets scripts press them by name
// (the headless runner's `press`). Call once before loading scenes that use them; calling
// again is harmless.
void RegisterUITypes();

} // namespace crease
