#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/FieldList.h"
#include "geometry/MeshData.h"

namespace crease {

// Geometry to draw: vertices in the owner's local space, triangles as a flat list of vertex
// indices (three per triangle), one texture coordinate per vertex, and normals recomputed from
// the triangles. Every change moves version(), so a renderer re-uploads only what changed.
class Mesh {
public:
    std::string name;

    const std::vector<glm::vec3>& vertices() const { return vertexList; }
    const std::vector<int>& triangles() const { return triangleList; }
    const std::vector<glm::vec2>& uv() const { return uvList; }
    const std::vector<glm::vec3>& normals() const { return normalList; }

    void SetVertices(std::vector<glm::vec3> vertices);
    // Refused (false, nothing changes) when an index is negative or not below the vertex count,
    // or the count is not a multiple of three: a renderer would read past the vertices.
    bool SetTriangles(std::vector<int> triangles);
    void SetUV(std::vector<glm::vec2> uv);
    // Area-weighted vertex normals; a flat clockwise ring in the z = 0 plane faces the viewer
    // (normal (0, 0, −1)). Vertices in no triangle get (0, 0, −1) as well.
    void RecalculateNormals();
    void Clear();

    // Sets all three arrays at once and recomputes the normals: the way mesh data arrives from
    // the polygon mesher. False when the triangles are refused (the mesh then has no triangles).
    bool SetData(std::vector<glm::vec3> vertices, std::vector<int> triangles, std::vector<glm::vec2> uv);
    bool SetData(const MeshData& data) { return SetData(data.vertices, data.triangles, data.uv); }

    std::uint64_t version() const { return changes; }

    // The asset form, {"type": "Mesh", "vertices": [[x, y, z], ...], "uv": [[u, v], ...],
    // "triangles": [0, 1, 2, ...]}: the triangles must name vertices, the texture coordinates (if
    // any) be one per vertex; the normals are computed on reading.
    static void DescribeFields(FieldList& f);

private:
    std::vector<glm::vec3> vertexList;
    std::vector<int> triangleList;
    std::vector<glm::vec2> uvList;
    std::vector<glm::vec3> normalList;
    std::uint64_t changes = 0;
};

} // namespace crease
