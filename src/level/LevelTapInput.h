#pragma once

#include "level/LevelEngine.h"

namespace crease {

class BaseLevel;

// Plays one level by itself in a scene: copies the level template into the scene when the scene
// starts, prepares it for play, and hands every pointer-down on the paper to it as a tap on the
// nearest line. A stand-in for the level controller in scenes made to try a level.
class LevelTapInput : public Component {
public:
    // The template's level; `level` is its copy in the scene (or a level already in the scene).
    Handle<BaseLevel> levelTemplate;
    Handle<BaseLevel> level;

    static void DescribeFields(FieldList& f);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Input::HandlerId handler = 0;
};

} // namespace crease
