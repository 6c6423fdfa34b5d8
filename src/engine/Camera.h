#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Ray.h"

namespace crease {

// A perspective camera. It looks along its transform's +z (the scene's camera sits at negative
// z and looks at the paper in z = 0); projection and view are left-handed to match. Screen
// points are pixels with the origin at the bottom-left corner of the screen.
class Camera : public Component {
public:
    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Candidate for Camera::main.
    bool isMainCamera = true;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    // Width / height: the screen's, unless set explicitly.
    float aspect() const;
    void SetAspect(float value) { aspectOverride = value; }
    void ResetAspect() { aspectOverride = 0.0f; }
    // The screen this camera draws to, in pixels (the engine's screen size).
    float pixelWidth() const;
    float pixelHeight() const;

    glm::mat4 projectionMatrix() const;
    glm::mat4 worldToCameraMatrix() const;

    // The ray from the near plane through a screen point, towards the scene.
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const;
    // Pixels (x, y) and the depth in front of the camera (z, world units along its view axis).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

    // The first enabled main camera on an active object of the current engine, or null.
    static Camera* main();

    static void DescribeFields(FieldList& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float aspectOverride = 0.0f;
};

} // namespace crease
