#pragma once

#include "geometry/Polygon2D.h"
#include "geometry/Rect.h"
#include "paper/TexturePieceCreator.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace crease {

// The picture layer's level-building operations: they fit the layer's picture to the sheet's
// bounding rectangle and give coordinates relative to it. Nothing calls them during play.
namespace TexturePieceFitting {

// Empties the layer (caches, slicedPieces, slicedPolygons, listUVMesh, every child), sets
// outlinePolygon to the sheet's bounding rectangle and slicedTexture to the picture fitted to
// it, and makes two child pieces at depth -0.001, neither put into the caches: "{objectName}Resized"
// over that rectangle showing slicedTexture, and "{objectName}Slice" over the picture's own
// rectangle showing the picture through the template material. Each carries one texture
// coordinate per vertex. Without a texture it writes the error "Texture is null", fits nothing
// (slicedTexture stays empty) and still makes both pieces.
void GenerateMesh(TexturePieceCreator& creator, const Polygon2D& outlinePolygon, const Polygon2D& texturePolygon,
                  const glm::vec3& position, const std::string& objectName);

// The texture coordinate, in a picture fitted to the bounding rectangle of outlinePolygon, of
// each point of insidePolygon, in order.
std::vector<glm::vec2> GetMeshUV(const Polygon2D& outlinePolygon, const Polygon2D& insidePolygon);

// ((pos.x - rect.x) / rect.width, (pos.y - rect.y) / rect.height), single precision.
glm::vec2 CalculateUVPosition(glm::vec2 pos, const Rect& rect);

// The first piece index whose piece lies face up (local Euler angles x and y exactly 0: turned
// about z at most) in the layer's own plane (local z exactly 0), or -1.
int GetUncutPiece(const TexturePieceCreator& creator);

} // namespace TexturePieceFitting

} // namespace crease
