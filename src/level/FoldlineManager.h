#pragma once

#include "level/LevelEngine.h"

#include <deque>

namespace crease {

// The gameplay scene's pool of fold-line renderers, copies of the configuration's line template,
// so that levels take and give back renderers instead of making and destroying them. Renderers
// stay children of the manager's object whether idle or in use.
class FoldlineManager : public Component {
public:
    std::deque<Handle<LineRenderer>> queue;
    // The manager the levels' displays use, one per engine.
    static inline WorldStatic<Handle<FoldlineManager>> instance;

    // Adds `count` new idle renderers.
    void Init(int count);
    // The renderer at the head of the queue, or a new copy when none is idle; activated.
    LineRenderer* GetElement();
    // Deactivated and queued again; a missing renderer is ignored.
    void ReturnToPool(LineRenderer* line);

    // Renderers made so far, idle or in use.
    int madeCount() const { return made; }

protected:
    void OnEnable() override;

private:
    LineRenderer* NewCopy();
    int made = 0;
};

} // namespace crease
