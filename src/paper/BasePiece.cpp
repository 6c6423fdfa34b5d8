/*
 * Finds a piece's drawing components, reads its outline back from its mesh and answers questions
 * about its fold lists. The outline is not stored here: polygon() rebuilds it from the mesh
 * vertices and the current transform, so it follows the piece wherever it has been turned.
 * CreatePiece fills a new piece, and the remaining methods search or shorten the lists it set.
 */
#include "paper/BasePiece.h"

#include "core/Format.h"

#include <algorithm>

namespace crease {

MeshFilter* BasePiece::MeshComponent()
{
    // The handle is filled on first use, so later calls skip the component search; while the
    // object has no mesh component the result is null and callers must check it.
    if (!mesh)
        mesh = gameObject()->GetComponent<MeshFilter>();
    return mesh.Get();
}

MeshRenderer* BasePiece::Renderer()
{
    if (!meshRenderer)
        meshRenderer = gameObject()->GetComponent<MeshRenderer>();
    return meshRenderer.Get();
}

Ref<Polygon2D> BasePiece::polygon()
{
    Ref<Polygon2D> local = Polygon2D::New();
    MeshFilter* filter = MeshComponent();
    // Vertex z is dropped here, since the outline is flat in the piece's own space.
    if (filter && filter->mesh)
        for (const glm::vec3& v : filter->mesh->vertices())
            local->AddPoint(glm::vec2(v.x, v.y));
    return local->ToWorldSpace(transform()->localToWorldMatrix());
}

void BasePiece::CreatePiece(std::shared_ptr<Mesh> newMesh, std::shared_ptr<Material> material,
                            const std::vector<int>& sliceLineList, const std::vector<int>& foldlines,
                            const std::vector<int>& leftSideOfLineList)
{
    MeshFilter* filter = gameObject()->AddComponent<MeshFilter>();
    if (filter)
        filter->mesh = std::move(newMesh);
    // The handle is set to the added component, so MeshComponent() need not search for it.
    mesh = filter;
    MeshRenderer* renderer = gameObject()->AddComponent<MeshRenderer>();
    if (renderer)
        renderer->material = std::move(material);
    meshRenderer = renderer;
    sliceLines = sliceLineList;
    foldLines = foldlines;
    leftSideOfLines = leftSideOfLineList;
}

void BasePiece::RemoveLastFoldline()
{
    // pop_back on an empty vector is undefined, so an unfolded piece is left as it is.
    if (!foldLines.empty())
        foldLines.pop_back();
}

bool BasePiece::ContainSliceLine(int foldlineIndex) const
{
    return std::find(sliceLines.begin(), sliceLines.end(), foldlineIndex) != sliceLines.end();
}

bool BasePiece::IsLeftSide(int foldlineIndex) const
{
    return std::find(leftSideOfLines.begin(), leftSideOfLines.end(), foldlineIndex) != leftSideOfLines.end();
}

std::string BasePiece::UVtoString()
{
    std::string text = "UV:";
    MeshFilter* filter = MeshComponent();
    if (filter && filter->mesh)
        for (const glm::vec2& uv : filter->mesh->uv())
            text += " (" + ToText(uv.x) + ", " + ToText(uv.y) + ")";
    return text;
}

void BasePiece::DescribeFields(FieldList& f)
{
    // foldPoses is not among the fields listed; FinishUnfold copes with a piece that has no pose
    // by turning it back.
    f.Add("mesh", &BasePiece::mesh).Optional();
    f.Add("meshRenderer", &BasePiece::meshRenderer).Optional();
    f.Add("foldLines", &BasePiece::foldLines).Optional();
    f.Add("unfoldLines", &BasePiece::unfoldLines).Optional();
    f.Add("sliceLines", &BasePiece::sliceLines).Optional();
    f.Add("leftSideOfLines", &BasePiece::leftSideOfLines).Optional();
    f.Add("setPosition", &BasePiece::setPosition).Optional();
    f.Add("pushedFoldLines", &BasePiece::pushedFoldLines).Optional();
    f.Add("reversed", &BasePiece::reversed).Optional();
}

} // namespace crease
