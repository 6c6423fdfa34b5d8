/*
 * Euclidean distance in double precision between two points given as coordinates.
 */
#include "geometry/Mathd.h"

#include <cmath>

namespace crease {

double Mathd::Distance(double x1, double y1, double x2, double y2)
{
    return std::sqrt(std::pow(x2 - x1, 2.0) + std::pow(y2 - y1, 2.0));
}

} // namespace crease
