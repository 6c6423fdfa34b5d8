#include "level/LevelTapInput.h"

#include "level/BaseLevel.h"

namespace crease {

void LevelTapInput::Start()
{
    if (!level && levelTemplate)
        level = Instantiate(levelTemplate.Get());
    if (level)
        level->GenerateLevelInPlaying();
    handler = FrameSystems::Of(*engine()).input.AddPointerDownHandler([this](const PointerEvent& event) {
        Camera* camera = FrameSystems::Of(*engine()).mainCamera();
        BaseLevel* target = level.Get();
        if (camera == nullptr || target == nullptr)
            return;
        float enter = 0.0f;
        const Ray ray = camera->ScreenPointToRay(event.position);
        if (!Plane({0, 0, -1}, {0, 0, 0}).Raycast(ray, enter))
            return;
        const glm::vec3 hit = ray.GetPoint(enter);
        target->DoActionForLineIndex(target->GetClosetLine({hit.x, hit.y}));
    });
}

void LevelTapInput::OnDestroy()
{
    if (handler != 0 && engine() != nullptr)
        FrameSystems::Of(*engine()).input.RemovePointerDownHandler(handler);
}

void LevelTapInput::DescribeFields(FieldList& f)
{
    f.Add("levelTemplate", &LevelTapInput::levelTemplate).Optional();
    f.Add("level", &LevelTapInput::level).Optional();
}

} // namespace crease
