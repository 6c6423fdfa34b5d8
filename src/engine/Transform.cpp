/*
 * Places objects in a tree: each transform stores a position, rotation and scale relative to its
 * parent, and world values are worked out from these by walking up the parent links. Nothing is
 * cached, so a change to a parent shows in its descendants at the next read. World setters convert
 * through the parent and store local values. SetParent and SetSiblingIndex change the tree itself;
 * they first ask the engine whether changes are allowed at the moment, and SetParent makes its
 * other checks before it touches a link.
 */
#include "engine/Transform.h"

#include "core/Log.h"
#include "core/Validate.h"
#include "engine/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace crease {

namespace {

constexpr float DEG = 3.14159265358979323846f / 180.0f;

// Brings an angle into [0, 360): -90 becomes 270 and 450 becomes 90.
float WrapDegrees(float a)
{
    a = std::fmod(a, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // A tiny negative angle wraps to 360 in float; that is 0.
    if (a >= 360.0f)
        a -= 360.0f;
    return a == 0.0f ? 0.0f : a; // no -0
}

} // namespace

glm::quat QuaternionFromEuler(const glm::vec3& degrees)
{
    const glm::quat qx = glm::angleAxis(degrees.x * DEG, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(degrees.y * DEG, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(degrees.z * DEG, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: a vector turns about z, then x, then y. EulerFromQuaternion
    // is derived from this same order, so the two must change together.
    return qy * qx * qz;
}

glm::vec3 EulerFromQuaternion(const glm::quat& rotation)
{
    // m[col][row] of R = Ry(y) Rx(x) Rz(z): row 1 is (cx sz, cx cz, -sx), column 2 is
    // (sy cx, -sx, cy cx).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can carry the matrix element slightly past 1.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // atan2 keeps its digits near a quarter turn, where asin loses them.
    const float cx = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
    // cx is never negative, so x stays within a quarter turn of 0. Other angles come back as an
    // equal rotation written differently: (120, 0, 0) reads as (60, 180, 180).
    float x = std::atan2(sx, cx);
    float y, z;
    if (cx > 1e-6f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: only y - z (or y + z) is defined; put it all in y.
        // With z = 0, row 0 is (cy, sy sx, 0).
        x = sx > 0 ? 90.0f * DEG : -90.0f * DEG;
        // Here m[1][0] is sy * sx with sx at 1 or -1, so multiplying by sx again leaves sy with
        // its proper sign.
        y = std::atan2(m[1][0] * sx, m[0][0]);
        z = 0.0f;
    }
    return {WrapDegrees(x / DEG), WrapDegrees(y / DEG), WrapDegrees(z / DEG)};
}

void Transform::SetLocalRotation(const glm::quat& value) { localRot = glm::normalize(value); }

glm::vec3 Transform::localEulerAngles() const { return EulerFromQuaternion(localRot); }

// Only the quaternion is stored, so the degrees read back may be a different triple for the same
// rotation.
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRot = QuaternionFromEuler(degrees); }

// Scales first, then rotates, then moves, so the position is not affected by the object's own
// scale or rotation.
glm::mat4 Transform::localMatrix() const
{
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPos);
    m = m * glm::mat4_cast(localRot);
    return glm::scale(m, localScl);
}

glm::mat4 Transform::localToWorldMatrix() const
{
    return parentLink ? parentLink->localToWorldMatrix() * localMatrix() : localMatrix();
}

// Needs a scale without zeros all the way up the chain, as the matrix has no inverse otherwise.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const
{
    // localPos is measured in the parent's space, so it goes through the parent's matrix and not
    // this transform's own.
    return parentLink ? parentLink->TransformPoint(localPos) : localPos;
}

void Transform::SetPosition(const glm::vec3& value)
{
    localPos = parentLink ? parentLink->InverseTransformPoint(value) : value;
}

glm::quat Transform::rotation() const
{
    return parentLink ? glm::normalize(parentLink->rotation() * localRot) : localRot;
}

void Transform::SetRotation(const glm::quat& value)
{
    const glm::quat q = glm::normalize(value);
    // The world rotation is parent * local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up.
    localRot = parentLink ? glm::normalize(glm::inverse(parentLink->rotation()) * q) : q;
}

glm::vec3 Transform::eulerAngles() const { return EulerFromQuaternion(rotation()); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuaternionFromEuler(degrees)); }

glm::vec3 Transform::lossyScale() const
{
    // Undo the world rotation; what is left on the diagonal is the scale.
    const glm::mat3 rs = glm::mat3(localToWorldMatrix());
    // Exact as long as the chain causes no skew; otherwise the off-diagonal part is dropped. A
    // child turned 90 degrees about z under a parent scaled (2, 1, 1) gives (1, 2, 1), since its y
    // axis lies along the parent's x.
    const glm::mat3 s = glm::mat3_cast(glm::inverse(rotation())) * rs;
    return {s[0][0], s[1][1], s[2][2]};
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const
{
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const
{
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Uses the rotation alone, so the length is kept, whereas TransformVector also applies the scale.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const
{
    return glm::inverse(rotation()) * world;
}

glm::vec3 Transform::TransformVector(const glm::vec3& local) const
{
    // A w of 0 leaves the translation out; the point versions pass 1 to include it.
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 0.0f));
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& world) const
{
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 0.0f));
}

Transform* Transform::root() const
{
    const Transform* t = this;
    while (t->parentLink)
        t = t->parentLink;
    return const_cast<Transform*>(t);
}

Transform* Transform::Find(const std::string& childName) const
{
    // Searches direct children only; among equal names the first in sibling order wins.
    for (Transform* c : children)
        if (c->gameObject()->name == childName)
            return c;
    return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const
{
    // Starts at this transform itself, so an object counts as its own child. SetParent relies on
    // that to refuse an object as its own parent.
    for (const Transform* t = this; t; t = t->parentLink)
        if (t == ancestor)
            return true;
    return false;
}

bool Transform::SetParent(Transform* newParent, bool keepWorldPlacement)
{
    GameObject* self = gameObject();
    Engine* e = engine();
    if (e->RefuseWhileWalking("SetParent"))
        return false;
    if (IsDestroyed() || self->destroying) {
        Log::Error("SetParent: " + self->name + " has been destroyed");
        return false;
    }
    if (newParent && (newParent->IsDestroyed() || newParent->gameObject()->destroying)) {
        Log::Error("SetParent: the new parent of " + self->name + " has been destroyed");
        return false;
    }
    // A loop in the parent links would keep root() and the world matrices walking forever.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: " + self->name + " cannot become a child of itself or of its own child " +
                   newParent->gameObject()->name);
        return false;
    }
    // Succeeds without touching anything, so the sibling order stays as it is.
    if (newParent == parentLink)
        return true;
    // An object that becomes a root stays in the scene it is in.
    Scene* targetScene = newParent ? newParent->gameObject()->scene() : self->scene();
    if ((targetScene == nullptr) != (self->scene() == nullptr)) {
        // A template's objects live outside every scene; a copy is how they enter one.
        Log::Error("SetParent: " + self->name + " and its new parent are not both in a scene; copy a template with Instantiate");
        return false;
    }

    // Read before the links change, since all three are computed through the old parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    e->Unlink(self);
    if (newParent) {
        parentLink = newParent;
        newParent->children.push_back(this);
    } else {
        e->LinkRoot(self, targetScene, static_cast<std::size_t>(-1));
    }

    if (keepWorldPlacement) {
        // These setters convert through the new parent, so they must follow the relinking above.
        SetPosition(worldPos);
        SetRotation(worldRot);
        if (parentLink) {
            const glm::vec3 ps = parentLink->lossyScale();
            // A world scale of 3 under a parent scale of 2 gives 1.5. An axis the parent flattens
            // to 0 cannot be restored, so it gets 0 instead of a division by zero.
            localScl = {ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                        ps.z != 0 ? worldScale.z / ps.z : 0.0f};
        } else {
            localScl = worldScale;
        }
    }

    if (targetScene != self->scene())
        e->SetTreeScene(self, targetScene);
    e->RefreshTree(self);
#if CREASE_VALIDATE
    ValidateOrAbort("SetParent", e->CheckLinksOf(self));
#endif
    return true;
}

std::size_t Transform::GetSiblingIndex() const
{
    const std::vector<Transform*>* list = &children;
    // The scene lists its roots as game objects, so their transforms are gathered here to let one
    // search serve both cases.
    std::vector<Transform*> roots;
    if (parentLink) {
        list = &parentLink->children;
    } else if (Scene* s = gameObject()->scene()) {
        for (GameObject* o : s->rootObjects())
            roots.push_back(o->transform());
        list = &roots;
    } else {
        // Outside every scene and without a parent there are no siblings to count.
        return 0;
    }
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<std::size_t>(it - list->begin());
}

bool Transform::SetSiblingIndex(std::size_t index)
{
    Engine* e = engine();
    if (e->RefuseWhileWalking("SetSiblingIndex"))
        return false;
    if (parentLink) {
        auto& list = parentLink->children;
        list.erase(std::find(list.begin(), list.end(), this));
        // The index counts positions after the removal: moving A to 1 in A, B, C gives B, A, C. An
        // index past the end makes it the last.
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), this);
        return true;
    }
    if (Scene* s = gameObject()->scene()) {
        auto& list = s->roots;
        list.erase(std::find(list.begin(), list.end(), gameObject()));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), gameObject());
    }
    // An object with neither parent nor scene also ends here, with nothing to reorder.
    return true;
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees)
{
    // The axis may have any length but zero, which cannot be normalized.
    const glm::quat q = glm::angleAxis(degrees * DEG, glm::normalize(axis));
    // Swings the offset from the point; the next line turns the object by the same amount, so it
    // keeps the same side towards the point.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

} // namespace crease
