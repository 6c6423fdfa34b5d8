#pragma once

namespace crease {

class Engine;

// When a scene the game moved to did not load (Engine::failedScene): writes the error line and
// puts a screen in its place that tells the player the game cannot go on and why. The window,
// the browser and the headless runner all stop this way.
void ShowCannotGoOn(Engine& engine);

} // namespace crease
