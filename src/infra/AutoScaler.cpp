/*
 * Shrinks an object's x and y scale at start when the camera's aspect is below the reference,
 * leaving z alone.
 */
#include "infra/AutoScaler.h"

#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "infra/DataManager.h"

namespace crease {

void AutoScaler::DescribeFields(FieldList& f)
{
    f.Add("cam", &AutoScaler::cam).Optional();
    f.Add("referenceAspect", &AutoScaler::referenceAspect).Optional();
}

void AutoScaler::Register() { TypeRegistry::RegisterComponent<AutoScaler>("AutoScaler"); }

void AutoScaler::Start()
{
    Camera* camera = cam.Get();
    // The data manager's camera is only a fallback for an unset cam.
    if (!camera)
        if (DataManager* data = DataManager::Instance())
            camera = data->camera();
    if (!camera) {
        Log::Warning("AutoScaler on " + name() + ": no camera to measure the screen with; the scale stays as authored");
        return;
    }
    const float a = camera->aspect();
    currentAspect = a;
    // Never enlarges: with a reference of 0.5, an aspect of 0.4 gives 0.8 and 0.6 gives 1.
    const float f = a > referenceAspect ? 1.0f : a / referenceAspect;
    glm::vec3 scale = transform()->localScale();
    // Multiplies the authored scale, so running this twice would shrink twice.
    scale.x *= f;
    scale.y *= f;
    transform()->SetLocalScale(scale);
}

} // namespace crease
