/*
 * Hands out copies of a template and takes them back through a first in, first out queue. GetPool
 * makes an empty pool, and InitPool fills one through AddObject. GetObject takes from the front of
 * the queue and falls back on NewCopy, so a pool grows on demand.
 */
#include "infra/ObjectPool.h"

#include "engine/Engine.h"
#include "engine/Instantiate.h"
#include "engine/TypeRegistry.h"
#include "infra/PooledObject.h"

namespace crease {

void ObjectPool::Register() { TypeRegistry::RegisterComponent<ObjectPool>("ObjectPool"); }

void ObjectPool::Awake() { cachedTransform = transform(); }

ObjectPool* ObjectPool::GetPool(PooledObject* templateObject)
{
    // The template's own engine comes first, so the pool is made where its template lives.
    Engine* engine = templateObject ? templateObject->engine() : Engine::Current();
    if (!engine)
        return nullptr;
    const std::string name = (templateObject ? templateObject->name() : std::string("Unnamed")) + " Pool";
    GameObject* object = engine->CreateGameObject(name);
    ObjectPool* pool = object->AddComponent<ObjectPool>();
    pool->cachedTransform = object->transform(); // also when created on an inactive object
    pool->template_ = templateObject;
    return pool;
}

ObjectPool* ObjectPool::InitPool(PooledObject* templateObject, int count)
{
    ObjectPool* pool = GetPool(templateObject);
    if (!pool)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        PooledObject* copy = Instantiate(templateObject, pool->transform(), false);
        if (!copy)
            break;
        copy->pool = pool;
        pool->AddObject(copy);
    }
    return pool;
}

PooledObject* ObjectPool::NewCopy()
{
    PooledObject* original = template_.Get();
    return original ? Instantiate(original) : nullptr;
}

PooledObject* ObjectPool::GetObject()
{
    PooledObject* obj = nullptr;
    if (availableObjects.empty()) {
        obj = NewCopy();
    } else {
        // Only the front entry is looked at, and it leaves the queue whether usable or not. An
        // object added twice is handed out once; its second entry is then found active and dropped
        // for a new copy.
        obj = availableObjects.front().Get();
        availableObjects.pop_front();
        // Still in use somewhere, or destroyed since it came back: leave it and make another.
        if (!obj || obj->isActiveAndEnabled())
            obj = NewCopy();
        else
            obj->gameObject()->SetActive(true);
    }
    if (!obj)
        return nullptr;
    obj->transform()->SetParent(cachedTransform.Get(), false);
    // Set on each handing out, because a copy from NewCopy has no pool yet.
    obj->pool = this;
    return obj;
}

void ObjectPool::AddObject(PooledObject* obj)
{
    if (!obj)
        return;
    // Deactivated before it is queued, since GetObject passes over an entry that is still active.
    obj->gameObject()->SetActive(false);
    obj->transform()->SetParent(cachedTransform.Get(), true);
    availableObjects.emplace_back(obj);
}

} // namespace crease
