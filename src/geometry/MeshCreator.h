#pragma once

#include "geometry/MeshData.h"
#include "geometry/Polygon2D.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace crease {

// Flat meshes out of world-space polygons, in the local space of a piece's transform.
namespace MeshCreator {

// The ear search stops after this many rounds, finished or not.
inline constexpr int EAR_SEARCH_ROUNDS = 101;
// One paper texture repeat per 4 world units.
inline constexpr float PAPER_TEXTURE_SCALE = 0.25f;

// Vertices from the polygon in local space, triangles by ear clipping, texture coordinates from
// the world positions.
MeshData GenerateMesh(const Polygon2D& polygon, const glm::mat4& localToWorld);
// The same with the caller's texture coordinates, as given.
MeshData GenerateTextureMesh(const Polygon2D& polygon, const glm::mat4& localToWorld, const std::vector<glm::vec2>& meshUV);

void SetVerticesWithPosition(const PointList& point2Ds, MeshData& mesh, std::vector<glm::vec3>& points);
void SetTrianglesWithPoints(MeshData& mesh);
void SetUV(MeshData& mesh, const Polygon2D& polygon);
void SetTextureUV(MeshData& mesh, const std::vector<glm::vec2>& meshUV);
// Whether the ring entry index (the head of the remaining ring) can be clipped.
bool CheckEarTip(int index, const std::vector<int>& listIndexes, const std::vector<glm::vec3>& points);
// Appends (entry before checkIndex, entry at it, entry after it), positions taken cyclically.
void MakeTriangle(int checkIndex, const std::vector<int>& listIndexes, std::vector<int>& meshTriangles);

} // namespace MeshCreator

// The single-precision tests behind the ear search.
namespace PolygonExtension {

// Even-odd test; a point equal to a ring point or on a horizontal edge running towards +x
// counts as inside.
bool IsInPolygon(glm::vec2 point, const std::vector<glm::vec2>& polygon);
// Whether the segment prev-next crosses or touches an open edge (ring[i], ring[i + 1]) of the
// remaining ring that has neither of them as an end; the closing edge is not examined.
bool IsEdgeIntersection(int prevVertexIndex, int nextVertexIndex, const std::vector<int>& listIndexes,
                        const std::vector<glm::vec3>& polygon);
bool CheckIntersect(glm::vec2 p1, glm::vec2 q1, glm::vec2 p2, glm::vec2 q2);
// 0 collinear, 1 and 2 the two turning directions.
int orientation(glm::vec2 p, glm::vec2 q, glm::vec2 r);
// q within the bounding box of p and r.
bool onSegment(glm::vec2 p, glm::vec2 q, glm::vec2 r);

} // namespace PolygonExtension

} // namespace crease
