/*
 * Holds the in-play flag behind its getter and setter, and empties a transform of its children.
 */
#include "paper/PaperExtension.h"
#include "paper/PlayState.h"

#include "engine/WorldSlots.h"

namespace crease {

namespace {
WorldStatic<bool> gameInPlay = true;
} // namespace

bool IsGameInPlay() { return gameInPlay; }
void SetGameInPlay(bool inPlay) { gameInPlay = inPlay; }

void GameExtension::DestroyAllChildrenImmediately(Transform* parent)
{
    if (!parent)
        return;
    const std::size_t n = parent->childCount();
    // Takes index 0 each time because the list shrinks; stepping through it would skip children.
    for (std::size_t i = 0; i < n && parent->childCount() > 0; ++i)
        DestroyImmediate(parent->GetChild(0)->gameObject());
}

} // namespace crease
