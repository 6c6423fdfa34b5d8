#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace crease {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The plane of points p with dot(normal, p) + distance = 0.
struct Plane {
    glm::vec3 normal{0.0f, 0.0f, -1.0f};
    float distance = 0.0f;

    Plane() = default;
    Plane(const glm::vec3& inNormal, const glm::vec3& inPoint)
        : normal(glm::normalize(inNormal)), distance(-glm::dot(normal, inPoint))
    {
    }

    // True when the ray meets the plane ahead of its origin; `enter` is the distance along the
    // ray (0 for a ray parallel to the plane).
    bool Raycast(const Ray& ray, float& enter) const
    {
        const float along = glm::dot(ray.direction, normal);
        const float away = -glm::dot(ray.origin, normal) - distance;
        if (along > -1e-6f && along < 1e-6f) {
            enter = 0.0f;
            return false;
        }
        enter = away / along;
        return enter > 0.0f;
    }
};

} // namespace crease
