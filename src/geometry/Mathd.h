#pragma once

#include <cmath>

namespace crease {

class Mathd {
public:
    // Inline: the cuts measure a few distances per edge.
    static double Distance(double x1, double y1, double x2, double y2)
    {
        return std::sqrt(std::pow(x2 - x1, 2.0) + std::pow(y2 - y1, 2.0));
    }
};

} // namespace crease
