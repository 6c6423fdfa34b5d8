#pragma once

#include "core/Log.h"
#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace crease {

class ObjectPool;

// A component whose objects can be reused through an ObjectPool. Used as a template, it makes
// (and keeps) a pool of its own copies; a copy handed out goes back with ReturnToPool.
class PooledObject : public Component {
public:
    // The pool this object belongs to, or none.
    Handle<ObjectPool> pool;
    // When this object is a template: the pool of its copies. Not part of its authored values.
    Handle<ObjectPool> poolInstanceForTemplate;

    void InitPool(int count);

    // A copy out of this template's pool; null (with an error line) when the copy is not a T.
    template <typename T>
    T* GetPooledInstance();
    template <typename T>
    T* GetPooledInstance(const glm::vec3& position);
    template <typename T>
    T* GetPooledInstance(const glm::vec3& position, const glm::quat& rotation, bool enable);

    // Back to its pool; an object whose pool is gone stays where it is.
    virtual void ReturnToPool();

    static void DescribeFields(FieldList& f);

private:
    PooledObject* TakeFromOwnPool();
    template <typename T>
    T* As(PooledObject* object);
};

template <typename T>
T* PooledObject::As(PooledObject* object)
{
    if (!object)
        return nullptr;
    if (T* typed = dynamic_cast<T*>(object))
        return typed;
    Log::Error("PooledObject " + name() + ": the pooled copy is not of the type asked for");
    return nullptr;
}

template <typename T>
T* PooledObject::GetPooledInstance()
{
    return As<T>(TakeFromOwnPool());
}

template <typename T>
T* PooledObject::GetPooledInstance(const glm::vec3& position)
{
    PooledObject* object = TakeFromOwnPool();
    if (object)
        object->transform()->SetPosition(position);
    return As<T>(object);
}

template <typename T>
T* PooledObject::GetPooledInstance(const glm::vec3& position, const glm::quat& rotation, bool enable)
{
    PooledObject* object = TakeFromOwnPool();
    if (object) {
        object->transform()->SetPosition(position);
        object->transform()->SetRotation(rotation);
        object->gameObject()->SetActive(enable);
    }
    return As<T>(object);
}

} // namespace crease
