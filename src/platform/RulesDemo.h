#pragma once

namespace crease {

// Plays a small three-line level without a window: folded in a wrong order it resets, folded
// in the right order it is won. Every tap and every line the rules write go to the log.
// Returns the process exit code: 0 when the level was won.
int RunRulesDemo();

} // namespace crease
