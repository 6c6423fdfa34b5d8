/*
 * Keeps vertex, index, texture-coordinate and normal arrays in step, and moves a change counter
 * whenever a method alters them. Indices are checked against the vertices present at that moment,
 * so vertices must be in place before triangles. Replacing vertices or triangles alone leaves the
 * normals as they were until RecalculateNormals runs; SetData and the asset reader do both in the
 * right order.
 */
#include "engine/Mesh.h"

#include <string>

#include <glm/geometric.hpp>

namespace crease {

void Mesh::SetVertices(std::vector<glm::vec3> vertices)
{
    vertexList = std::move(vertices);
    // Triangles that point past the new vertex list would be read out of bounds when drawn.
    for (int index : triangleList) {
        if (index >= static_cast<int>(vertexList.size())) {
            // One index out of range drops the whole list, not just its triangle: with two
            // vertices left, {0, 1, 2} fails at index 2.
            triangleList.clear();
            break;
        }
    }
    ++changes;
}

// Checks every index before moving anything in, so a refusal leaves both the old triangles and the
// version alone. An empty list is accepted.
bool Mesh::SetTriangles(std::vector<int> triangles)
{
    if (triangles.size() % 3 != 0) return false;
    for (int index : triangles) {
        if (index < 0 || index >= static_cast<int>(vertexList.size())) return false;
    }
    triangleList = std::move(triangles);
    ++changes;
    return true;
}

void Mesh::SetUV(std::vector<glm::vec2> uv)
{
    uvList = std::move(uv);
    ++changes;
}

void Mesh::RecalculateNormals()
{
    std::vector<glm::vec3> sums(vertexList.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < triangleList.size(); t += 3) {
        const auto a = static_cast<size_t>(triangleList[t]);
        const auto b = static_cast<size_t>(triangleList[t + 1]);
        const auto c = static_cast<size_t>(triangleList[t + 2]);
        // Twice the triangle's area along its normal, so larger triangles weigh more.
        const glm::vec3 n = glm::cross(vertexList[b] - vertexList[a], vertexList[c] - vertexList[a]);
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    normalList.resize(vertexList.size());
    for (size_t i = 0; i < sums.size(); ++i) {
        const float length = glm::length(sums[i]);
        // Opposite triangles can cancel to a zero sum, which must not be divided by; such vertices
        // take the same default as unused ones.
        normalList[i] = length > 0.0f ? sums[i] / length : glm::vec3(0.0f, 0.0f, -1.0f);
    }
    ++changes;
}

void Mesh::Clear()
{
    vertexList.clear();
    triangleList.clear();
    uvList.clear();
    normalList.clear();
    ++changes;
}

bool Mesh::SetData(std::vector<glm::vec3> vertices, std::vector<int> triangles, std::vector<glm::vec2> uv)
{
    // The old triangles go first, so a refused list cannot leave them indexing the new vertices.
    // The version moves by two when the triangles are accepted and by one when refused, through
    // the calls below.
    triangleList.clear();
    vertexList = std::move(vertices);
    uvList = std::move(uv);
    const bool accepted = SetTriangles(std::move(triangles));
    RecalculateNormals();
    return accepted;
}

void Mesh::DescribeFields(FieldList& f)
{
    f.Add("name", &Mesh::name).Optional();
    f.Add("vertices", &Mesh::vertexList);
    // Read after the vertices, which it is checked against.
    f.Add("uv", &Mesh::uvList).Optional().read = [](void* self, const json& value, ReadContext& ctx) {
        auto* mesh = static_cast<Mesh*>(self);
        if (!FieldCodec<std::vector<glm::vec2>>::Read(value, mesh->uvList, ctx)) return false;
        // An empty list passes and means no texture coordinates; otherwise four vertices with
        // three coordinates fail here.
        if (!mesh->uvList.empty() && mesh->uvList.size() != mesh->vertexList.size())
            return ctx.Fail("the mesh has " + std::to_string(mesh->vertexList.size()) + " vertices but " +
                            std::to_string(mesh->uvList.size()) + " texture coordinates");
        return true;
    };
    // Read last, when the vertices are there to check against.
    f.Add("triangles", &Mesh::triangleList).read = [](void* self, const json& value, ReadContext& ctx) {
        auto* mesh = static_cast<Mesh*>(self);
        // Read into a local list so that SetTriangles checks the indices before the mesh holds
        // them.
        std::vector<int> triangles;
        if (!FieldCodec<std::vector<int>>::Read(value, triangles, ctx)) return false;
        if (!mesh->SetTriangles(std::move(triangles)))
            return ctx.Fail("expected whole numbers in threes, each naming one of the " +
                            std::to_string(mesh->vertexList.size()) + " vertices");
        mesh->RecalculateNormals();
        return true;
    };
}

} // namespace crease
