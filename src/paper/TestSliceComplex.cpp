/*
 * Drives the texture fitting and cutting functions with fixed shapes and shows the outcome on a
 * mesh. The picture is first fitted to the outline, then the fitted texture is cut, and the cut
 * texture goes into a new material on the renderer beside the mesh filter. The cut reads the
 * fitted texture, so the two steps cannot change places.
 */
#include "paper/TestSliceComplex.h"

#include "core/Log.h"
#include "geometry/MeshCreator.h"
#include "geometry/Polygon2D.h"
#include "paper/TextureCutter.h"
#include "paper/TextureFitter.h"

namespace crease {

namespace {

Ref<Polygon2D> Ring(std::initializer_list<glm::vec2> points)
{
    Ref<Polygon2D> p = Polygon2D::New();
    for (glm::vec2 v : points)
        p->AddPoint(v);
    return p;
}

} // namespace

void TestSliceComplex::GenerateTexture()
{
    MeshFilter* filter = meshFilter.Get();
    if (!texture || !filter) {
        Log::Warning(name() + ": TestSliceComplex needs a texture and a meshFilter");
        return;
    }
    const Ref<Polygon2D> outline = Ring({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
    const Ref<Polygon2D> picture = Ring({{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}});
    const Ref<Polygon2D> triangle = Ring({{-1, -1}, {0, 0}, {1, -1}});

    const std::shared_ptr<Texture2D> fitted = GameExtension::GetTextureFitOutlinePolygon(*texture, *outline, *picture);
    // With keepInside true, only pixels within the triangle stay visible: an area of 1 out of the
    // sheet's 4, at its bottom edge.
    const std::shared_ptr<Texture2D> cut = GameExtension::CutTextureWithPolygon(*fitted, *outline, *triangle, true);

    // The texture corners are listed in the same order as the points of outline: (-1, -1) goes
    // with (0, 0), (1, 1) with (1, 1).
    const MeshData data = MeshCreator::GenerateTextureMesh(*outline->GetBoudaryPolygon(),
                                                           filter->transform()->localToWorldMatrix(),
                                                           {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    auto mesh = std::make_shared<Mesh>();
    mesh->SetData(data);
    filter->mesh = std::move(mesh);

    MeshRenderer* renderer = filter->gameObject()->GetComponent<MeshRenderer>();
    if (!renderer)
        renderer = filter->gameObject()->AddComponent<MeshRenderer>();
    if (!renderer)
        return;
    // The settings below go into a copy, so the material assigned to this component keeps its own.
    std::shared_ptr<Material> instance = material ? material->Copy() : std::make_shared<Material>();
    instance->name = (material ? material->name : std::string()) + " (Instance)";
    // The paper shader draws "_MainTex" only when told to.
    instance->SetInt("_UsingTexture", 1);
    instance->SetTexture("_MainTex", cut);
    renderer->material = std::move(instance);
}

} // namespace crease
