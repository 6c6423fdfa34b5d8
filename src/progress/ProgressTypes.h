#pragma once

namespace crease {

// Makes the themes, menus and panels known to scene files, with their button operations. Call
// once at start-up, before the gameplay scene is read.
void RegisterProgressTypes();

} // namespace crease
