#pragma once

namespace crease {

// Makes every component and asset type of the game known to the scene and template reader:
// engine render, UI and audio types, services, infrastructure, progress, paper and level.
// Every entry point (headless, desktop, tools, tests of whole scenes) calls it before loading a
// scene. Safe to call more than once.
void RegisterGameTypes();

} // namespace crease
