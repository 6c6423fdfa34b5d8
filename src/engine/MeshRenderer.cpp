/*
 * Registers the fields of the mesh holder and the renderer, all as optional, and reports a
 * renderer's current look as JSON.
 */
#include "engine/MeshRenderer.h"

#include <nlohmann/json.hpp>

namespace crease {

void MeshFilter::DescribeFields(FieldList& f)
{
    f.Add("mesh", &MeshFilter::mesh).Optional();
}

void MeshRenderer::DescribeFields(FieldList& f)
{
    f.Add("material", &MeshRenderer::material).Optional();
    f.Add("castShadows", &MeshRenderer::castShadows).Optional();
    f.Add("receiveShadows", &MeshRenderer::receiveShadows).Optional();
}

void MeshRenderer::ReportState(nlohmann::json& out) const
{
    if (material) {
        // An unnamed material is reported by its shader name, so the entry still identifies
        // something.
        out["material"] = material->name.empty() ? material->shaderName : material->name;
        const glm::vec4 c = material->color();
        out["color"] = {c.r, c.g, c.b, c.a};
    } else {
        // An explicit null marks a renderer without a material; no color is written then.
        out["material"] = nullptr;
    }
    out["castShadows"] = castShadows;
}

} // namespace crease
