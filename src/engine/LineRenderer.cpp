/*
 * Keeps the points of a polyline and works out which stretches of it are drawn. DrawnSegments
 * takes its points from WorldPositions, so dashes are measured between world points and not in
 * local space. Nothing is cached: each call works from the current fields.
 */
#include "engine/LineRenderer.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/Transform.h"

namespace crease {

void LineRenderer::SetPositionCount(int count)
{
    // A negative count empties the list; shrinking drops points from the end.
    positions.resize(static_cast<size_t>(std::max(count, 0)), glm::vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const glm::vec3& position)
{
    if (index < 0 || index >= positionCount()) return;
    positions[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= positionCount()) return glm::vec3(0.0f);
    return positions[static_cast<size_t>(index)];
}

std::vector<glm::vec3> LineRenderer::WorldPositions() const
{
    if (useWorldSpace || transform() == nullptr) return positions;
    std::vector<glm::vec3> world;
    world.reserve(positions.size());
    for (const glm::vec3& p : positions) world.push_back(transform()->TransformPoint(p));
    return world;
}

std::vector<std::pair<glm::vec3, glm::vec3>> LineRenderer::DrawnSegments() const
{
    const std::vector<glm::vec3> points = WorldPositions();
    std::vector<std::pair<glm::vec3, glm::vec3>> drawn;
    if (points.size() < 2) return drawn;
    // A dash length of zero or less is drawn solid; with no gap either, the loop below would make
    // no progress.
    if (!dashed || dashLength <= 0.0f) {
        for (size_t i = 0; i + 1 < points.size(); ++i) drawn.emplace_back(points[i], points[i + 1]);
        return drawn;
    }
    // The dash pattern runs on across corners, measured along the whole polyline.
    const float period = dashLength + std::max(gapLength, 0.0f);
    float phase = 0.0f; // distance into the current period
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec3 a = points[i];
        const glm::vec3 b = points[i + 1];
        const float length = glm::distance(a, b);
        // A repeated point gives no direction, and dividing by its zero length would spoil the
        // dash ends.
        if (length <= 0.0f) continue;
        const glm::vec3 direction = (b - a) / length;
        float at = 0.0f;
        // Stretches shorter than this are rounding left over from the previous edge.
        constexpr float SLIVER = 1e-5f;
        // With dash 0.2 and gap 0.1, an edge of length 0.5 yields dashes from 0 to 0.2 and from
        // 0.3 to 0.5. It ends with phase at 0.2, so the next edge opens with the gap. A dash that
        // spans a corner comes out as two segments, one on each edge.
        while (length - at > SLIVER) {
            if (dashLength - phase > SLIVER) {
                const float end = std::min(length, at + (dashLength - phase));
                drawn.emplace_back(a + direction * at, a + direction * end);
                phase += end - at;
                at = end;
            } else {
                const float end = std::min(length, at + std::max(period - phase, 0.0f));
                phase += end - at;
                at = end;
            }
            // Wraps a hair early, so rounding cannot leave a tiny rest of a period. With no gap
            // this happens right at the end of the dash.
            if (period - phase <= SLIVER) phase = 0.0f;
        }
    }
    return drawn;
}

void LineRenderer::ReportState(nlohmann::json& out) const
{
    // Positions go out as kept, so they are local when useWorldSpace is off.
    nlohmann::json list = nlohmann::json::array();
    for (const glm::vec3& p : positions) list.push_back({p.x, p.y, p.z});
    out["positions"] = std::move(list);
    out["width"] = width;
    out["dashed"] = dashed;
}

void LineRenderer::DescribeFields(FieldList& f)
{
    f.Add("positions", &LineRenderer::positions).Optional();
    f.Add("width", &LineRenderer::width).Optional();
    f.Add("color", &LineRenderer::color).Optional();
    f.Add("useWorldSpace", &LineRenderer::useWorldSpace).Optional();
    f.Add("dashed", &LineRenderer::dashed).Optional();
    f.Add("dashLength", &LineRenderer::dashLength).Optional();
    f.Add("gapLength", &LineRenderer::gapLength).Optional();
    f.Add("material", &LineRenderer::material).Optional();
}

} // namespace crease
