#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace crease {

// Plain mesh arrays built from a polygon; the engine's mesh wraps them and recomputes normals.
struct MeshData {
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    std::vector<glm::vec2> uv;   // one per vertex
};

// "" when the triangles come in threes, every index names a vertex and there is one texture
// coordinate per vertex; else a sentence saying what is wrong.
std::string CheckMesh(const MeshData& mesh);

} // namespace crease
