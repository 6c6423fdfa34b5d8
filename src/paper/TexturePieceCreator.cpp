/*
 * Gives picture pieces their meshes, texture coordinates and materials, both when play starts and
 * when a cut makes new pieces. At the start, authored pieces, outlines, coordinates and textures
 * are matched by index, and each piece gets a material of its own. A cut is run by the base class,
 * which calls back here for each new piece; its coordinates are then worked out from the parent's
 * current mesh, not from the authored list, so pieces can be cut again and again. The authored
 * list is checked for matching counts through the field description.
 */
#include "paper/TexturePieceCreator.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/Math2D.h"
#include "geometry/MeshCreator.h"

#include <algorithm>
#include <limits>

namespace crease {

void UVMesh::DescribeFields(FieldList& f) { f.Add("uv", &UVMesh::uv); }

// Works on the shortest of the four lists, so no index runs past an end; the error is written only
// when pieces are left over, while surplus outlines, coordinates or textures are ignored. An empty
// piece or outline is skipped without shifting the pairing of those after it.
void TexturePieceCreator::GenerateInPlaying(const std::vector<std::shared_ptr<Texture2D>>& textures)
{
    const std::size_t n = std::min({pieceCache.size(), polygonCache.size(), listUVMesh.size(), textures.size()});
    if (n < pieceCache.size())
        Log::Error(name() + ": the picture layer has " + std::to_string(pieceCache.size()) + " pieces, " +
                   std::to_string(polygonCache.size()) + " outlines, " + std::to_string(listUVMesh.size()) +
                   " coordinate lists and " + std::to_string(textures.size()) +
                   " textures; only the first " + std::to_string(n) + " pieces are prepared");
    for (std::size_t i = 0; i < n; ++i) {
        BasePiece* piece = pieceCache[i].Get();
        if (!piece || !polygonCache[i])
            continue;
        Transform* t = piece->transform();
        const glm::vec3 p = t->position();
        // Moved before the mesh is built, because the matrix handed to GenerateTextureMesh must
        // already hold the new depth.
        t->SetPosition({p.x, p.y, 0.005f});
        MeshFilter* filter = piece->MeshComponent();
        if (!filter)
            filter = piece->mesh = piece->gameObject()->AddComponent<MeshFilter>();
        MeshRenderer* renderer = piece->Renderer();
        if (!renderer)
            renderer = piece->meshRenderer = piece->gameObject()->AddComponent<MeshRenderer>();
        const MeshData data =
            MeshCreator::GenerateTextureMesh(*polygonCache[i], t->localToWorldMatrix(), listUVMesh[i].uv);
        if (filter) {
            auto mesh = std::make_shared<Mesh>();
            mesh->name = "Mesh" + piece->gameObject()->name;
            mesh->SetData(data);
            filter->mesh = std::move(mesh);
        }
        // The texture set next differs from piece to piece; on one shared material the last
        // texture would show on all of them.
        std::shared_ptr<Material> own = CopyMaterial();
        own->SetInt("_UsingTexture", 1);
        own->SetTexture("_MainTex", textures[i]);
        if (renderer)
            renderer->material = std::move(own);
    }
}

// Position, rotation and parent are set before the matrix is read, since the mesh is built from
// the polygon and that final matrix. The material is passed on without copying, so changing it
// later changes every piece that holds it. Returns null when the engine makes no object; storing
// the new piece is left to the caller.
BasePiece* TexturePieceCreator::CreatePiece(const Polygon2D& polygon, const glm::vec3& position, const glm::quat& angle,
                                            const std::string& objectName, const std::vector<int>& sliceLines,
                                            const std::vector<int>& foldlines, const std::vector<int>& leftSideLines,
                                            const std::vector<glm::vec2>& meshUV, std::shared_ptr<Material> mat)
{
    GameObject* object = gameObject()->engine()->CreateGameObject(objectName);
    if (!object)
        return nullptr;
    object->transform()->SetPosition(position);
    object->transform()->SetRotation(angle);
    object->transform()->SetParent(transform(), true);
    const MeshData data = MeshCreator::GenerateTextureMesh(polygon, object->transform()->localToWorldMatrix(), meshUV);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Mesh" + objectName;
    mesh->SetData(data);
    BasePiece* piece = object->AddComponent<BasePiece>();
    piece->CreatePiece(std::move(mesh), std::move(mat), sliceLines, foldlines, leftSideLines);
    return piece;
}

// SliceWith does the cutting and calls the lambda to build a piece from a parent and a part q of
// its outline. A piece on the left takes the fold line's angle about z, the other keeps its
// parent's; x and y angles carry over. Piece 2 cut from "Sky" is named "Sky(2)". The parent's mesh
// must still be in place at that moment, because GetMeshUV reads it.
void TexturePieceCreator::Slice(const Pair2D& foldLine, int foldlineIndex, bool ignoreSliceValue, bool needReversePolygon)
{
    SliceWith(foldLine, foldlineIndex, ignoreSliceValue, needReversePolygon,
              [&](BasePiece& parent, const Ref<Polygon2D>& q, int k, bool onLeft) {
                  const Transform* t = parent.transform();
                  const glm::vec3 euler = t->eulerAngles();
                  const float angle = onLeft ? foldLine.SignedAngle() : euler.z;
                  const glm::quat rotation = QuaternionFromEuler({euler.x, euler.y, angle});
                  MeshRenderer* renderer = parent.Renderer();
                  return CreatePiece(*q, t->position(), rotation, Format("{0}({1})", parent.gameObject()->name, k),
                                     parent.sliceLines, parent.foldLines, parent.leftSideOfLines, GetMeshUV(parent, *q),
                                     renderer ? renderer->material : nullptr);
              });
}

// Compares points in world space: the parent's mesh vertices are carried there by its matrix, and
// subPolygon is taken to be there already. Each point then gets its coordinate by linear
// interpolation between the two ends of one parent edge.
std::vector<glm::vec2> TexturePieceCreator::GetMeshUV(BasePiece& piece, const Polygon2D& subPolygon) const
{
    std::vector<glm::vec2> result;
    result.reserve(subPolygon.pointsList.size());
    // The outline is read vertex by vertex (snapped as the outline property snaps, but never
    // merged), so outline point j always belongs to texture coordinate j.
    PointList outline;
    std::vector<glm::vec2> uv;
    if (MeshFilter* filter = piece.MeshComponent(); filter && filter->mesh) {
        const glm::mat4 toWorld = piece.transform()->localToWorldMatrix();
        for (const glm::vec3& v : filter->mesh->vertices()) {
            const glm::vec4 w = toWorld * glm::vec4(v.x, v.y, 0.0f, 1.0f);
            outline.push_back(Vector2D::New(Polygon2D::SnapCoordinate(w.x), Polygon2D::SnapCoordinate(w.y)));
        }
        uv = filter->mesh->uv();
    }
    // Both lists are cut to the shorter, so every index below n is valid in each. Without a mesh
    // or coordinates n is 0, and each point gets (0, 0) before any remainder by n is taken.
    const std::size_t n = std::min(outline.size(), uv.size());
    // Edge j runs from vertex j to the next, and the last edge closes the outline: with n = 4,
    // edge 3 joins vertices 3 and 0.
    auto lerp = [&](std::size_t j, float t) {
        const glm::vec2 a = uv[j];
        const glm::vec2 b = uv[(j + 1) % n];
        return glm::vec2(a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t);
    };
    for (const Ref<Vector2D>& c : subPolygon.pointsList) {
        if (n == 0) {
            result.emplace_back(0.0f, 0.0f);
            continue;
        }
        bool found = false;
        for (std::size_t j = 0; j < n && !found; ++j) {
            const Vector2D& a = *outline[j];
            const Vector2D& b = *outline[(j + 1) % n];
            // A repeated vertex makes an edge without a direction, which would take any point.
            if (a.Equals(b))
                continue;
            // Compares directions as seen from a, and the first edge that matches wins. For a =
            // (0, 0), b = (4, 0) and c = (1, 0), t is 1 ÷ 4, so coordinates running from u = 0 to
            // u = 1 give u = 0.25.
            if ((*c - a).Angle(b - a) < 1.0f) {
                const float t = static_cast<float>(Vector2D::Distance(*c, a) / Vector2D::Distance(a, b));
                result.push_back(lerp(j, t));
                found = true;
            }
        }
        if (found)
            continue;
        // On no edge: the coordinate of its foot on the nearest edge, so the piece still has one
        // coordinate per vertex.
        std::size_t bestEdge = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (std::size_t j = 0; j < n; ++j) {
            // The strict comparison below lets the earlier edge win a tie.
            const float d = Math2D::DistancePointToSegment(Pair2D(outline[j], outline[(j + 1) % n]), *c);
            if (d < bestDistance) {
                bestDistance = d;
                bestEdge = j;
            }
        }
        const Vector2D& a = *outline[bestEdge];
        const Vector2D& b = *outline[(bestEdge + 1) % n];
        const Vector2D ab = b - a;
        const double lengthSquared = ab.Dot(ab);
        // Projects c onto the edge and clamps to its ends: for a = (0, 0), b = (4, 0) and c = (5,
        // 1), 20 ÷ 16 = 1.25 becomes 1, the coordinate at b. An edge without length would divide
        // by zero, so it uses its start.
        const double t = lengthSquared > 0.0 ? std::clamp((*c - a).Dot(ab) / lengthSquared, 0.0, 1.0) : 0.0;
        result.push_back(lerp(bestEdge, static_cast<float>(t)));
    }
    return result;
}

// Compares the number of entries first, then each entry with its outline, and stops at the first
// mismatch. Pieces without an outline are passed over, as GenerateInPlaying passes over them too.
std::string TexturePieceCreator::CheckAuthoredUV() const
{
    if (listUVMesh.size() != pieceCache.size())
        return "listUVMesh has " + std::to_string(listUVMesh.size()) + " entries for " +
               std::to_string(pieceCache.size()) + " pieces";
    for (std::size_t i = 0; i < listUVMesh.size() && i < polygonCache.size(); ++i)
        if (polygonCache[i] && listUVMesh[i].uv.size() != polygonCache[i]->pointsList.size())
            return "listUVMesh[" + std::to_string(i) + "] has " + std::to_string(listUVMesh[i].uv.size()) +
                   " coordinates for an outline of " + std::to_string(polygonCache[i]->pointsList.size()) + " points";
    return "";
}

void TexturePieceCreator::DescribeFields(FieldList& f)
{
    BasePieceCreator::DescribeFields(f);
    f.Add("outlinePolygon", &TexturePieceCreator::outlinePolygon).Optional();
    f.Add("outlinePiece", &TexturePieceCreator::outlinePiece).Optional();
    f.Add("slicedTexture", &TexturePieceCreator::slicedTexture).Optional();
    f.Add("slicedPieces", &TexturePieceCreator::slicedPieces).Optional();
    f.Add("slicedPolygons", &TexturePieceCreator::slicedPolygons).Optional();
    f.Add("listUVMesh", &TexturePieceCreator::listUVMesh).Optional();
    // Registers the count check with the field list; an empty string means that the layer is
    // consistent.
    f.Check<TexturePieceCreator>([](const TexturePieceCreator& layer) { return layer.CheckAuthoredUV(); });
}

} // namespace crease
