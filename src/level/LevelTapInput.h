#pragma once

#include "level/LevelEngine.h"

namespace crease {

class BaseLevel;

// Hands a pointer-down on the paper to a level as a tap on the nearest line. A stand-in for the
// level controller in scenes that show one level by itself.
class LevelTapInput : public Component {
public:
    Handle<BaseLevel> level;
    // Prepare the level for play when the scene starts.
    bool generateOnStart = true;

    static void DescribeFields(FieldList& f);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Input::HandlerId handler = 0;
};

} // namespace crease
