/*
 * Ties three component classes to name strings in the type registry; renaming a class in C++
 * leaves its string as it was.
 */
#include "paper/PaperTypes.h"

#include "paper/BasePiece.h"
#include "paper/BasePieceCreator.h"
#include "paper/TexturePieceCreator.h"

namespace crease {

void RegisterPaperTypes()
{
    TypeRegistry::RegisterComponent<BasePiece>("BasePiece");
    TypeRegistry::RegisterComponent<BasePieceCreator>("BasePieceCreator");
    TypeRegistry::RegisterComponent<TexturePieceCreator>("TexturePieceCreator");
}

} // namespace crease
