#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Material.h"
#include "engine/StateReporter.h"

namespace crease {

// A polyline drawn as a flat strip of `width` world units, solid or dashed. Positions are world
// coordinates when useWorldSpace is set, else in the object's local space.
class LineRenderer : public Component, public StateReporter {
public:
    std::vector<glm::vec3> positions;
    float width = 0.05f;
    glm::vec4 color{1.0f};
    bool useWorldSpace = true;
    bool dashed = false;
    float dashLength = 0.2f;
    float gapLength = 0.1f;
    std::shared_ptr<Material> material;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // New positions start at the origin.
    void SetPositionCount(int count);
    // An index outside the list is ignored.
    void SetPosition(int index, const glm::vec3& position);
    glm::vec3 GetPosition(int index) const;
    // The points in world space, whichever space they are kept in.
    std::vector<glm::vec3> WorldPositions() const;

    // The stretches actually drawn: the whole polyline when solid, else its dashes, as pairs of
    // world points (start, end) along the line, a dash of dashLength then a gap of gapLength.
    std::vector<std::pair<glm::vec3, glm::vec3>> DrawnSegments() const;

    void ReportState(nlohmann::json& out) const override;
    static void DescribeFields(FieldList& f);
};

} // namespace crease
