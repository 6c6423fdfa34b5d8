/*
 * Runs a level without a controller: Start makes sure there is a level, prepares it, then
 * subscribes to pointer-downs, and OnDestroy ends the subscription. Camera and level are looked up
 * again at each tap, so a tap without either is ignored.
 */
#include "level/LevelTapInput.h"

#include "level/BaseLevel.h"

namespace crease {

void LevelTapInput::Start()
{
    // A level already set in the scene wins over the template.
    if (!level && levelTemplate)
        level = Instantiate(levelTemplate.Get());
    if (level)
        level->GenerateLevelInPlaying();
    handler = FrameSystems::Of(*engine()).input.AddPointerDownHandler([this](const PointerEvent& event) {
        Camera* camera = FrameSystems::Of(*engine()).mainCamera();
        BaseLevel* target = level.Get();
        if (camera == nullptr || target == nullptr)
            return;
        target->TapAtScreenPoint(*camera, event.position);
    });
}

void LevelTapInput::OnDestroy()
{
    // The handler captures `this`, so it must not outlive the component; 0 means none was added.
    if (handler != 0 && engine() != nullptr)
        FrameSystems::Of(*engine()).input.RemovePointerDownHandler(handler);
}

void LevelTapInput::DescribeFields(FieldList& f)
{
    f.Add("levelTemplate", &LevelTapInput::levelTemplate).Optional();
    f.Add("level", &LevelTapInput::level).Optional();
}

} // namespace crease
