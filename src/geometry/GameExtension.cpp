/*
 * Stateless helpers that look for a vertex near a point, give a polygon a wanted orientation and
 * print point lists.
 */
#include "geometry/GameExtension.h"

#include <cmath>

namespace crease {

bool GameExtension::ContainsWithThreshold(const PointList& polygon, const Vector2D& point, float threshold)
{
    // Only vertices are measured, so a point halfway along a long edge can be missed.
    const double limit = threshold;
    for (const Ref<Vector2D>& p : polygon)
        if (Vector2D::Distance(*p, point) < limit)
            return true;
    return false;
}

bool GameExtension::ContainsWithThreshold(const std::vector<glm::vec2>& polygon, glm::vec2 point, float threshold)
{
    for (const glm::vec2& p : polygon) {
        const float dx = p.x - point.x;
        const float dy = p.y - point.y;
        if (std::sqrt(dx * dx + dy * dy) < threshold)
            return true;
    }
    return false;
}

Ref<Polygon2D> GameExtension::Rearrange(const Ref<Polygon2D>& polygon, bool isClockWise)
{
    // On a match the caller gets its own object back, so changing the result changes the argument.
    if (polygon->IsClockwise() == isClockWise)
        return polygon;
    return polygon->Reverse();
}

std::string GameExtension::ListVector2DToString(const PointList& pointsList, std::string_view format)
{
    // An empty list gives just "Points".
    std::string text = "Points";
    for (const Ref<Vector2D>& p : pointsList) {
        text += ' ';
        text += p->ToString(format);
    }
    return text;
}

} // namespace crease
