#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"

#include <string>
#include <vector>

namespace crease {

// Hands the authored key list to the store adapter when it wakes, then removes itself: nothing
// else needs it. The game has no authoring tool running scenes, so it always goes.
class SecureKeysManager : public Component {
public:
    std::vector<std::string> keys;

    static void DescribeFields(FieldList& f) { f.Add("keys", &SecureKeysManager::keys); }
    // Makes the type known to scene files as "SecureKeysManager".
    static void Register();

protected:
    void Awake() override;
};

} // namespace crease
