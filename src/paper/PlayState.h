#pragma once

namespace crease {

// Whether the game is in play, or a level is being operated outside of play by the tool that
// builds levels. An unfold made outside of play is recorded in the pieces it moves. In play
// unless set otherwise; each engine has its own flag.
bool IsGameInPlay();
void SetGameInPlay(bool inPlay);

} // namespace crease
