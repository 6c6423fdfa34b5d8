#pragma once

namespace crease {

// Registers BasePiece, BasePieceCreator and TexturePieceCreator with the component registry, so
// scene and template files can carry layers with their pieces. Safe to call more than once.
void RegisterPaperTypes();

} // namespace crease
