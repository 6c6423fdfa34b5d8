#pragma once

#include "services/HouseAdCreatives.h"

namespace crease {

// Our own ads advertise the game to its player: the theme that the player can reach next, and
// the pictures of the levels already won. Made from the stored progress each time a card shows.
namespace HouseAdContent {

HouseAdCreative For(HouseAdKind kind);
// Makes For the maker of HouseAdCreatives.
void Install();

} // namespace HouseAdContent

} // namespace crease
