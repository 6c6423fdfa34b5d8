#pragma once

#include "engine/Component.h"

#include <string>
#include <vector>

namespace crease {

// Hands the authored key list to the store adapter when it wakes, then removes itself: nothing
// else needs it. The game has no authoring tool running scenes, so it always goes.
class SecureKeysManager : public Component {
public:
    std::vector<std::string> keys;

protected:
    void Awake() override;
};

} // namespace crease
