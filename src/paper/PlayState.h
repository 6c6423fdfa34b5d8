#pragma once

namespace crease {

// Whether the game is in play, or a level is being operated outside of play by the tool that
// builds levels. An unfold made outside of play is recorded in the pieces it moves. In play
// unless set otherwise.
bool IsGameInPlay();
void SetGameInPlay(bool inPlay);

} // namespace crease
