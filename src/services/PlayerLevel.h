#pragma once

#include <functional>

namespace crease {

// The player's level counter as the services read it. The progress store sits above the services,
// so it installs itself here; until it does, the counter reads 0.
class PlayerLevel {
public:
    static int Current();
    static void SetSource(std::function<int()> source);
};

} // namespace crease
