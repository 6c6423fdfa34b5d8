/*
 * Ties each object's lifetime to a slot in one shared table, taken on construction and given back
 * on invalidation or destruction, whichever comes first.
 */
#include "engine/Object.h"

namespace crease {

SlotPool<Object*>& ObjectSlots::Table()
{
    static SlotPool<Object*> table;
    return table;
}

Object::Object()
{
    const SlotPool<Object*>::Id id = ObjectSlots::Table().Acquire(this);
    slot = id.index;
    generation = id.generation;
}

Object::~Object() { Invalidate(); }

void Object::Invalidate()
{
    EndLifetime();
    // The destructor calls this again after an explicit invalidation; the check keeps it from
    // releasing a slot that another object may hold by then.
    if (slot != NO_SLOT) {
        ObjectSlots::Table().Release(slot);
        slot = NO_SLOT;
    }
}

} // namespace crease
