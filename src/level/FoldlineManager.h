#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

#include <deque>

namespace crease {

class LineRenderer;

// The gameplay scene's pool of fold-line renderers, copied from the configuration's line template,
// so that levels take and give back renderers instead of making and destroying them.
class FoldlineManager : public Component {
public:
    std::deque<Ref<LineRenderer>> queue;
    static Ref<FoldlineManager> instance;

    // Adds `count` new idle renderers.
    void Init(int count);
    // An idle renderer, activated; a new copy when none is idle.
    LineRenderer* GetElement();
    // A missing renderer is ignored.
    void ReturnToPool(LineRenderer* line);

    static void Register();

protected:
    void OnEnable() override;
};

} // namespace crease
