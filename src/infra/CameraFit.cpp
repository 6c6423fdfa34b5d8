/*
 * Widens the camera's vertical view on screens narrower than the reference, on enabling and again
 * every frame, working from a stored reference view.
 */
#include "infra/CameraFit.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

#include <cmath>

#include <glm/trigonometric.hpp>

namespace crease {

void CameraFit::DescribeFields(FieldList& f)
{
    f.Add("referenceAspect", &CameraFit::referenceAspect).Optional();
    f.Add("referenceFieldOfView", &CameraFit::referenceFieldOfView).Optional();
}

void CameraFit::Register() { TypeRegistry::RegisterComponent<CameraFit>("CameraFit"); }

float CameraFit::FieldOfViewFor(float referenceFieldOfView, float referenceAspect, float aspect)
{
    if (!(aspect > 0.0f) || aspect >= referenceAspect)
        return referenceFieldOfView;
    // The visible half width is tan(half view) * aspect, held constant here. With 60 degrees at
    // 0.5625, an aspect of 0.45 gives 0.577 * 1.25 = 0.722, a view of about 71.6 degrees.
    const float halfHeight = std::tan(glm::radians(referenceFieldOfView) * 0.5f) * referenceAspect / aspect;
    return glm::degrees(2.0f * std::atan(halfHeight));
}

void CameraFit::OnEnable() { Fit(); }

void CameraFit::Update() { Fit(); }

void CameraFit::Fit()
{
    Camera* camera = gameObject()->GetComponent<Camera>();
    if (!camera)
        return;
    // Taken once, before the first change; reading the camera afresh each frame would widen an
    // already widened view.
    if (referenceFieldOfView <= 0.0f)
        referenceFieldOfView = camera->fieldOfView;
    camera->fieldOfView = FieldOfViewFor(referenceFieldOfView, referenceAspect, camera->aspect());
}

} // namespace crease
