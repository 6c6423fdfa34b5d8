#pragma once

#include "engine/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace crease {

// Placement of a GameObject: local position, rotation and scale relative to its parent, and the
// ordered list of children. World x is to the right, y up, z into the screen. Euler angles are
// degrees applied z first, then x, then y (R = Ry * Rx * Rz); angles read back lie in [0, 360).
// World values are computed from the chain of parents on every call, so they are never stale.
class Transform final : public Component {
public:
    Transform() = default;

    glm::vec3 localPosition() const { return localPos; }
    void SetLocalPosition(const glm::vec3& value) { localPos = value; }
    glm::quat localRotation() const { return localRot; }
    void SetLocalRotation(const glm::quat& value);
    glm::vec3 localScale() const { return localScl; }
    void SetLocalScale(const glm::vec3& value) { localScl = value; }
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& value);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& value);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // The world scale as far as a scale can be read off a rotated, scaled chain.
    glm::vec3 lossyScale() const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::mat4 localMatrix() const;

    // Points, directions (rotation only) and vectors (rotation and scale) between local and world.
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 TransformVector(const glm::vec3& local) const;
    glm::vec3 InverseTransformVector(const glm::vec3& world) const;

    // The world axes of this transform.
    glm::vec3 right() const { return TransformDirection({1, 0, 0}); }
    glm::vec3 up() const { return TransformDirection({0, 1, 0}); }
    glm::vec3 forward() const { return TransformDirection({0, 0, 1}); }

    Transform* parent() const { return parentLink; }
    Transform* root() const;
    std::size_t childCount() const { return children.size(); }
    Transform* GetChild(std::size_t index) const { return children.at(index); }
    // The first direct child with that name, or null.
    Transform* Find(const std::string& childName) const;
    bool IsChildOf(const Transform* ancestor) const;

    // Moves the object under `newParent` (null: a root of its scene), as the last child. With
    // keepWorldPlacement the world position, rotation and scale stay where they were; without,
    // the local values are kept and the world placement follows the new parent. Refused (false,
    // with an error line) while the engine walks the tree, for a destroyed object, when the new
    // parent is the object itself or one of its descendants, and between a template's objects
    // and a scene's. The same parent again changes nothing.
    bool SetParent(Transform* newParent, bool keepWorldPlacement = true);
    std::size_t GetSiblingIndex() const;
    // Moves the object within its parent's children (or its scene's roots); clamped to the end.
    bool SetSiblingIndex(std::size_t index);
    bool SetAsFirstSibling() { return SetSiblingIndex(0); }
    bool SetAsLastSibling() { return SetSiblingIndex(static_cast<std::size_t>(-1)); }

    // Rotates about the world axis through the world point, by degrees.
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);

private:
    friend class Engine;
    friend struct EngineInternals;
    friend class GameObject;
    friend struct EngineTestAccess;

    glm::vec3 localPos{0.0f};
    glm::quat localRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScl{1.0f};
    Transform* parentLink = nullptr;
    std::vector<Transform*> children;
};

// Rotation from Euler degrees applied z, then x, then y; and back, each angle in [0, 360).
glm::quat QuaternionFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuaternion(const glm::quat& rotation);

} // namespace crease
