#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/StateReporter.h"

namespace crease {

// Holds the mesh an object draws. Copies of the object share the mesh, as they share any asset;
// give a copy its own mesh to change it alone.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;

    static void DescribeFields(FieldList& f);
};

// Draws the object's MeshFilter mesh with a material. Copies of the object share the material
// until one is given its own (Material::Copy), which is how pieces get independent looks.
class MeshRenderer : public Component, public StateReporter {
public:
    std::shared_ptr<Material> material;
    bool castShadows = true;
    bool receiveShadows = true;

    void ReportState(nlohmann::json& out) const override;
    static void DescribeFields(FieldList& f);
};

} // namespace crease
