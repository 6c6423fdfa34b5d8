#include "paper/TexturePieceFitting.h"

#include "core/Log.h"
#include "paper/PaperExtension.h"
#include "paper/TextureFitter.h"

namespace crease {

namespace {

// A bounding rectangle's four corners, in GetBoudaryPolygon's order, cover the whole texture.
// A rectangle that lost corners to the merge rule (no width or height) gets coordinates point
// by point instead, so its mesh still has one per vertex.
std::vector<glm::vec2> RectangleUV(const Polygon2D& rectangle)
{
    if (rectangle.pointsList.size() == 4)
        return {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    return TexturePieceFitting::GetMeshUV(rectangle, rectangle);
}

} // namespace

void TexturePieceFitting::GenerateMesh(TexturePieceCreator& creator, const Polygon2D& outlinePolygon,
                                       const Polygon2D& texturePolygon, const glm::vec3& position,
                                       const std::string& objectName)
{
    creator.pieceCache.clear();
    creator.polygonCache.clear();
    creator.slicedPieces.clear();
    creator.slicedPolygons.clear();
    creator.listUVMesh.clear();
    GameExtension::DestroyAllChildrenImmediately(creator.transform());
    if (!creator.texture)
        Log::Error(LogId::TextureMissing);

    creator.outlinePolygon = outlinePolygon.GetBoudaryPolygon();
    const Ref<Polygon2D> R = texturePolygon.GetBoudaryPolygon();
    creator.slicedPolygons.push_back(R);
    creator.slicedTexture = creator.texture
                                ? GameExtension::GetTextureFitOutlinePolygon(*creator.texture, *creator.outlinePolygon, *R)
                                : nullptr;

    if (!creator.material)
        creator.material = std::make_shared<Material>();
    std::shared_ptr<Material> fitted = creator.material->Copy();
    fitted->SetInt("_UsingTexture", 1);
    fitted->SetTexture("_MainTex", creator.slicedTexture);
    creator.material->SetInt("_UsingTexture", 1);
    creator.material->SetTexture("_MainTex", creator.texture);

    const glm::vec3 place(position.x, position.y, -0.001f);
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    creator.outlinePiece = creator.CreatePiece(*creator.outlinePolygon, place, noRotation, objectName + "Resized", {}, {},
                                               {}, RectangleUV(*creator.outlinePolygon), fitted);
    // The picture over its own rectangle, whole: the template material shows the picture itself.
    if (BasePiece* slice = creator.CreatePiece(*R, place, noRotation, objectName + "Slice", {}, {}, {}, RectangleUV(*R),
                                               creator.material))
        creator.slicedPieces.push_back(slice);
}

std::vector<glm::vec2> TexturePieceFitting::GetMeshUV(const Polygon2D& outlinePolygon, const Polygon2D& insidePolygon)
{
    const Rect rect = outlinePolygon.GetBounds();
    std::vector<glm::vec2> result;
    result.reserve(insidePolygon.pointsList.size());
    for (const Ref<Vector2D>& p : insidePolygon.pointsList)
        result.push_back(CalculateUVPosition(p->ToVector2(), rect));
    return result;
}

glm::vec2 TexturePieceFitting::CalculateUVPosition(glm::vec2 pos, const Rect& rect)
{
    return {(pos.x - rect.x) / rect.width, (pos.y - rect.y) / rect.height};
}

int TexturePieceFitting::GetUncutPiece(const TexturePieceCreator& creator)
{
    for (std::size_t i = 0; i < creator.pieceCache.size(); ++i) {
        const BasePiece* piece = creator.pieceCache[i].Get();
        if (!piece)
            continue;
        const Transform* t = piece->transform();
        // Angles read back keep x within a quarter turn, so a half turn about x reads as
        // (0, 180, 180): y tells a turned-over piece from a flat one.
        const glm::vec3 euler = t->localEulerAngles();
        if (euler.x == 0.0f && euler.y == 0.0f && t->localPosition().z == 0.0f)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace crease
