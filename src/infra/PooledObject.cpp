/*
 * Gives a template component its own pool of copies, found once and then kept, and sends a copy
 * back to whichever pool it belongs to.
 */
#include "infra/PooledObject.h"

#include "infra/ObjectPool.h"

namespace crease {

void PooledObject::DescribeFields(FieldList& f) { f.Add("pool", &PooledObject::pool).Optional(); }

void PooledObject::InitPool(int count) { poolInstanceForTemplate = ObjectPool::InitPool(this, count); }

PooledObject* PooledObject::TakeFromOwnPool()
{
    // An earlier InitPool has already set this, and the lookup is skipped.
    if (!poolInstanceForTemplate)
        poolInstanceForTemplate = ObjectPool::GetPool(this);
    ObjectPool* own = poolInstanceForTemplate.Get();
    return own ? own->GetObject() : nullptr;
}

void PooledObject::ReturnToPool()
{
    if (ObjectPool* owner = pool.Get())
        owner->AddObject(this);
}

} // namespace crease
