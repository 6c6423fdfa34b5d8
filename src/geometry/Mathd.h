#pragma once

namespace crease {

class Mathd {
public:
    static double Distance(double x1, double y1, double x2, double y2);
};

} // namespace crease
