/*
 * Builds the view and projection matrices on demand from the transform and the lens fields, and
 * uses them to convert between screen pixels and world space in both directions. The screen size
 * is read from the engine's FrameSystems on each call, so nothing here needs refreshing after a
 * resize. Enabling and disabling add and remove the camera in that same object, which main asks
 * for its answer.
 */
#include "engine/Camera.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/trigonometric.hpp>

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Transform.h"

namespace crease {

namespace {
// Prefers the camera's own engine and falls back to the current one for a camera without an
// object. It is null when neither exists, and the pixel sizes then assume 1080 by 1920.
const FrameSystems* SystemsOf(const Camera& camera)
{
    Engine* engine = camera.engine();
    if (engine == nullptr) engine = Engine::Current();
    return engine != nullptr ? &FrameSystems::Of(*engine) : nullptr;
}
} // namespace

float Camera::pixelWidth() const
{
    const FrameSystems* systems = SystemsOf(*this);
    return systems != nullptr ? systems->screenSize.x : 1080.0f;
}

float Camera::pixelHeight() const
{
    const FrameSystems* systems = SystemsOf(*this);
    return systems != nullptr ? systems->screenSize.y : 1920.0f;
}

float Camera::aspect() const
{
    // Zero or less means no override. A 1080 by 1920 screen gives 0.5625, and a zero height gives
    // 1 instead of a division by zero.
    if (aspectOverride > 0.0f) return aspectOverride;
    const float height = pixelHeight();
    return height > 0.0f ? pixelWidth() / height : 1.0f;
}

glm::mat4 Camera::projectionMatrix() const
{
    // This form maps depth to -1 at the near plane and 1 at the far plane; ScreenPointToRay relies
    // on those two values.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::mat4 Camera::worldToCameraMatrix() const
{
    const Transform* t = transform();
    const glm::vec3 eye = t->position();
    // Scale on the camera's object does not distort the view.
    return glm::lookAtLH(eye, eye + t->forward(), t->up());
}

Ray Camera::ScreenPointToRay(const glm::vec2& screenPoint) const
{
    // Pixels become -1 to 1: on a screen 1080 wide, x = 0 gives -1, 540 gives 0 and 1080 gives 1.
    const glm::vec2 ndc(2.0f * screenPoint.x / pixelWidth() - 1.0f, 2.0f * screenPoint.y / pixelHeight() - 1.0f);
    const glm::mat4 inverse = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    // The inverse projection leaves w other than 1, so both points must be divided before their
    // difference is a world direction.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = glm::vec3(nearPoint);
    ray.direction = glm::normalize(glm::vec3(farPoint) - glm::vec3(nearPoint));
    return ray;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const
{
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    // A point in the plane through the eye has no screen position; this avoids dividing by zero.
    if (clip.w == 0.0f) return glm::vec3(0.0f, 0.0f, view.z);
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Depth comes from view space, so it stays in world units. Behind the camera it is negative
    // and x and y come out mirrored, so callers must check z before using the pixels.
    return glm::vec3((ndc.x + 1.0f) * 0.5f * pixelWidth(), (ndc.y + 1.0f) * 0.5f * pixelHeight(), view.z);
}

Camera* Camera::main()
{
    Engine* engine = Engine::Current();
    return engine != nullptr ? FrameSystems::Of(*engine).mainCamera() : nullptr;
}

void Camera::DescribeFields(FieldList& f)
{
    f.Add("fieldOfView", &Camera::fieldOfView).Optional();
    f.Add("nearClipPlane", &Camera::nearClipPlane).Optional();
    f.Add("farClipPlane", &Camera::farClipPlane).Optional();
    f.Add("isMainCamera", &Camera::isMainCamera).Optional();
    f.Add("backgroundColor", &Camera::backgroundColor).Optional();
    f.Add("aspect", &Camera::aspectOverride).Optional();
}

void Camera::OnEnable()
{
    if (engine() != nullptr) FrameSystems::Of(*engine()).AddCamera(this);
}

void Camera::OnDisable()
{
    if (engine() != nullptr) FrameSystems::Of(*engine()).RemoveCamera(this);
}

} // namespace crease
