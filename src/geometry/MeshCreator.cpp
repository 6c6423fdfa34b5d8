/*
 * Turns a world-space polygon into a flat mesh in a piece's local space. Vertices come first, one
 * per polygon point and in the same order; the triangulation then reads them, and texture
 * coordinates are filled in last. Triangles are found by ear clipping on a ring of vertex indices,
 * with the PolygonExtension tests deciding whether a corner may be cut off. CheckMesh verifies
 * afterwards that the three arrays fit together. Only the polygon's outer points are used, not its
 * holes.
 */
#include "geometry/MeshCreator.h"

#include "core/Format.h"

#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include <algorithm>

namespace crease {

namespace {

// The polygon's points in local space, snapped as ToLocalSpace snaps them. ToLocalSpace would
// also drop a point that lands within 0.01 of another, leaving the mesh with fewer vertices than
// the world polygon has texture coordinates; here every point keeps its vertex.
std::vector<glm::vec3> LocalVertices(const Polygon2D& polygon, const glm::mat4& localToWorld)
{
    // localToWorld has to be invertible. The inverse is taken once for the whole polygon.
    const glm::mat4 worldToLocal = glm::inverse(localToWorld);
    std::vector<glm::vec3> vertices;
    vertices.reserve(polygon.pointsList.size());
    for (const Ref<Vector2D>& p : polygon.pointsList) {
        // The fourth component 1 makes the matrix's translation apply; the resulting z is dropped
        // and the vertex gets z = 0.
        const glm::vec4 q = worldToLocal * glm::vec4(p->ToVector2(), 0.0f, 1.0f);
        const Vector2D local(Polygon2D::SnapCoordinate(q.x), Polygon2D::SnapCoordinate(q.y));
        vertices.push_back(local.ToVector3(0.0f));
    }
    return vertices;
}

// Strictly inside, in either orientation; points on the triangle's edges are not.
bool StrictlyInsideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    // Each value is the cross product of one side with the vector to p, so its sign tells the side
    // p is on. For (0,0), (4,0), (0,4) and p = (1,1) they are 4, 8 and 4: inside. For p = (2,0)
    // the first is 0, so the point on the side is refused.
    const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
    const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
    return (d1 > 0.0f && d2 > 0.0f && d3 > 0.0f) || (d1 < 0.0f && d2 < 0.0f && d3 < 0.0f);
}

} // namespace

MeshData MeshCreator::GenerateMesh(const Polygon2D& polygon, const glm::mat4& localToWorld)
{
    MeshData mesh;
    mesh.vertices = LocalVertices(polygon, localToWorld);
    SetTrianglesWithPoints(mesh);
    // The coordinates come from the world polygon, not from the local vertices, so the texture
    // position follows where the points lie in the world.
    SetUV(mesh, polygon);
    return mesh;
}

// meshUV must follow the order of polygon.pointsList with one entry per point. The size is not
// compared here; CheckMesh reports a mismatch.
MeshData MeshCreator::GenerateTextureMesh(const Polygon2D& polygon, const glm::mat4& localToWorld,
                                          const std::vector<glm::vec2>& meshUV)
{
    MeshData mesh;
    mesh.vertices = LocalVertices(polygon, localToWorld);
    SetTrianglesWithPoints(mesh);
    SetTextureUV(mesh, meshUV);
    return mesh;
}

// Replaces the contents of points and leaves the same vertices in both points and the mesh.
void MeshCreator::SetVerticesWithPosition(const PointList& point2Ds, MeshData& mesh, std::vector<glm::vec3>& points)
{
    points.clear();
    points.reserve(point2Ds.size());
    for (const Ref<Vector2D>& p : point2Ds)
        points.push_back(p->ToVector3(0.0f));
    mesh.vertices = points;
}

// Keeps the indices of the vertices not yet cut off in ring and works on its head. A square 0, 1,
// 2, 3 gives the triangle (3, 0, 1), then the remaining (1, 2, 3). Fewer than three vertices give
// no triangles.
void MeshCreator::SetTrianglesWithPoints(MeshData& mesh)
{
    const int n = static_cast<int>(mesh.vertices.size());
    std::vector<int> ring(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        ring[static_cast<std::size_t>(i)] = i;
    std::vector<int> triangles;
    // A simple polygon of n points splits into n - 2 triangles; the max keeps the reservation at
    // zero for tiny input.
    triangles.reserve(static_cast<std::size_t>(std::max(n - 2, 0)) * 3);

    // Clipping and rotating both use up a round. A convex ring that clips every time needs n - 3
    // rounds, since the last three vertices are taken as they are.
    for (int round = 0; ring.size() >= 4 && round < EAR_SEARCH_ROUNDS; ++round) {
        if (CheckEarTip(ring[0], ring, mesh.vertices)) {
            MakeTriangle(0, ring, triangles);
            ring.erase(ring.begin());
        } else {
            // Rotation brings the next vertex to the head and keeps the cyclic order, so each
            // vertex still has the same neighbours.
            std::rotate(ring.begin(), ring.begin() + 1, ring.end());
        }
    }
    // Out of rounds with more than three left: those vertices stay untriangulated.
    if (ring.size() == 3)
        triangles.insert(triangles.end(), ring.begin(), ring.end());
    mesh.triangles = std::move(triangles);
}

void MeshCreator::SetUV(MeshData& mesh, const Polygon2D& polygon)
{
    mesh.uv.clear();
    mesh.uv.reserve(polygon.pointsList.size());
    for (const Ref<Vector2D>& p : polygon.pointsList) {
        const glm::vec2 f = p->ToVector2();
        // World point (2, 6) becomes (0.5, 1.5); values above 1 are kept as they are.
        mesh.uv.emplace_back(f.x * PAPER_TEXTURE_SCALE, f.y * PAPER_TEXTURE_SCALE);
    }
}

void MeshCreator::SetTextureUV(MeshData& mesh, const std::vector<glm::vec2>& meshUV) { mesh.uv = meshUV; }

// index is a vertex number that must occur in listIndexes, not a position in it. Three tests have
// to pass: the corner points outwards, the line between its neighbours is free, and no other
// remaining vertex is inside the triangle.
bool MeshCreator::CheckEarTip(int index, const std::vector<int>& listIndexes, const std::vector<glm::vec3>& points)
{
    const int count = static_cast<int>(listIndexes.size());
    const int position = static_cast<int>(std::find(listIndexes.begin(), listIndexes.end(), index) - listIndexes.begin());
    std::vector<glm::vec2> rest;
    rest.reserve(listIndexes.size());
    for (int entry : listIndexes)
        if (entry != index)
            rest.emplace_back(points[static_cast<std::size_t>(entry)]);
    const glm::vec2 candidate(points[static_cast<std::size_t>(index)]);
    // If the candidate lies inside the ring formed by the others, it is an inward corner, and
    // cutting it would cover area outside the polygon. A vertex at the same position as the
    // candidate also makes this true.
    if (PolygonExtension::IsInPolygon(candidate, rest))
        return false;
    // Adding count before the modulo keeps the position non-negative: at position 0 of 4, (0 - 1 +
    // 4) % 4 is 3.
    const int prev = listIndexes[static_cast<std::size_t>((position - 1 + count) % count)];
    const int next = listIndexes[static_cast<std::size_t>((position + 1) % count)];
    if (PolygonExtension::IsEdgeIntersection(prev, next, listIndexes, points))
        return false;
    // The edge test skips every edge at prev or next, so a vertex reached only through them can
    // sit inside the candidate triangle (the notch of an arrowhead); clipping there would cover
    // paper outside the piece. Only such triangles are refused, every valid ear stays an ear.
    const glm::vec2 a(points[static_cast<std::size_t>(prev)]);
    const glm::vec2 b(points[static_cast<std::size_t>(next)]);
    for (int entry : listIndexes) {
        if (entry == index || entry == prev || entry == next)
            continue;
        if (StrictlyInsideTriangle(glm::vec2(points[static_cast<std::size_t>(entry)]), a, candidate, b))
            return false;
    }
    return true;
}

void MeshCreator::MakeTriangle(int checkIndex, const std::vector<int>& listIndexes, std::vector<int>& meshTriangles)
{
    const int count = static_cast<int>(listIndexes.size());
    meshTriangles.push_back(listIndexes[static_cast<std::size_t>((checkIndex - 1 + count) % count)]);
    meshTriangles.push_back(listIndexes[static_cast<std::size_t>(checkIndex)]);
    meshTriangles.push_back(listIndexes[static_cast<std::size_t>((checkIndex + 1) % count)]);
}

// Flips result for each edge crossed at or to the left of the point. For the square (0,0) to
// (4,4), the point (2,1) passes only the left side and is inside.
bool PolygonExtension::IsInPolygon(glm::vec2 point, const std::vector<glm::vec2>& polygon)
{
    if (polygon.empty())
        return false;
    bool result = false;
    glm::vec2 prev = polygon.back();
    for (const glm::vec2& cur : polygon) {
        if (cur.x == point.x && cur.y == point.y)
            return true;
        if (prev.x <= point.x && point.x <= cur.x && point.y == prev.y && point.y == cur.y)
            return true;
        // One end must be strictly below and the other at or above the point. A corner on the
        // point's height is therefore not counted for both edges passing through it, and
        // horizontal edges never reach the division by prev.y - cur.y.
        if ((cur.y < point.y && prev.y >= point.y) || (prev.y < point.y && cur.y >= point.y)) {
            if (point.x >= cur.x + (prev.x - cur.x) * (point.y - cur.y) / (prev.y - cur.y))
                result = !result;
        }
        prev = cur;
    }
    return result;
}

bool PolygonExtension::IsEdgeIntersection(int prevVertexIndex, int nextVertexIndex, const std::vector<int>& listIndexes,
                                          const std::vector<glm::vec3>& polygon)
{
    const glm::vec2 from(polygon[static_cast<std::size_t>(prevVertexIndex)]);
    const glm::vec2 to(polygon[static_cast<std::size_t>(nextVertexIndex)]);
    for (std::size_t i = 0; i + 1 < listIndexes.size(); ++i) {
        const int a = listIndexes[i];
        const int b = listIndexes[i + 1];
        // Edges that share an end with the candidate line would always touch it there, so they are
        // left out by index.
        if (a == prevVertexIndex || a == nextVertexIndex || b == prevVertexIndex || b == nextVertexIndex)
            continue;
        if (CheckIntersect(from, to, glm::vec2(polygon[static_cast<std::size_t>(a)]),
                           glm::vec2(polygon[static_cast<std::size_t>(b)])))
            return true;
    }
    return false;
}

int PolygonExtension::orientation(glm::vec2 p, glm::vec2 q, glm::vec2 r)
{
    // Compares the slopes of p-q and q-r without dividing. For (0,0), (1,0), (1,1) the value is
    // -1, giving 2, a left turn; with r = (1,-1) it is 1, giving 1. Collinear means exactly zero,
    // with no tolerance.
    const float v = (q.y - p.y) * (r.x - q.x) - (q.x - p.x) * (r.y - q.y);
    if (v == 0.0f)
        return 0;
    return v > 0.0f ? 1 : 2;
}

// A box test alone does not place q on the segment; callers first establish that the three points
// are collinear.
bool PolygonExtension::onSegment(glm::vec2 p, glm::vec2 q, glm::vec2 r)
{
    return q.x <= std::max(p.x, r.x) && q.x >= std::min(p.x, r.x) && q.y <= std::max(p.y, r.y) &&
           q.y >= std::min(p.y, r.y);
}

bool PolygonExtension::CheckIntersect(glm::vec2 p1, glm::vec2 q1, glm::vec2 p2, glm::vec2 q2)
{
    const int o1 = orientation(p1, q1, p2);
    const int o2 = orientation(p1, q1, q2);
    const int o3 = orientation(p2, q2, p1);
    const int o4 = orientation(p2, q2, q1);
    // Each segment has the ends of the other on different sides. For (0,0)-(2,2) and (0,2)-(2,0)
    // the four values are 2, 1, 1, 2, so they cross.
    if (o1 != o2 && o3 != o4)
        return true;
    // Handles collinear segments: they meet only if an end of one falls within the other's box, so
    // separate pieces of one line do not intersect.
    return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, q2, q1)) ||
           (o3 == 0 && onSegment(p2, p1, q2)) || (o4 == 0 && onSegment(p2, q1, q2));
}

// Reports the first problem found, checking the triangle list before the texture coordinates.
std::string CheckMesh(const MeshData& mesh)
{
    if (mesh.triangles.size() % 3 != 0)
        return Format("{0} triangle indices is not a multiple of 3", mesh.triangles.size());
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const int index = mesh.triangles[i];
        if (index < 0 || static_cast<std::size_t>(index) >= mesh.vertices.size())
            return Format("triangle index {0} is {1}, the mesh has {2} vertices", i, index, mesh.vertices.size());
    }
    if (mesh.uv.size() != mesh.vertices.size())
        return Format("{0} texture coordinates for {1} vertices", mesh.uv.size(), mesh.vertices.size());
    return "";
}

} // namespace crease
