#pragma once

#include "geometry/Polygon2D.h"
#include "geometry/Vector2D.h"

#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace crease {

// Point-list and polygon helpers. A namespace so higher layers can add their own helpers to it.
namespace GameExtension {

// True when some point lies strictly closer than threshold to point; first hit ends the scan.
bool ContainsWithThreshold(const PointList& polygon, const Vector2D& point, float threshold);
// The same with the distance in single precision.
bool ContainsWithThreshold(const std::vector<glm::vec2>& polygon, glm::vec2 point, float threshold);
// polygon itself when its orientation already matches, else polygon->Reverse().
Ref<Polygon2D> Rearrange(const Ref<Polygon2D>& polygon, bool isClockWise);
std::string ListVector2DToString(const PointList& pointsList, std::string_view format = "");

} // namespace GameExtension

} // namespace crease
