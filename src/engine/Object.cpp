#include "engine/Object.h"

#include <vector>

namespace crease {

// The table lives as long as the process; objects may outlive any one engine in tests.
static std::vector<ObjectSlots::Slot>& Slots()
{
    static std::vector<ObjectSlots::Slot> slots;
    return slots;
}
static std::vector<std::uint32_t>& FreeSlots()
{
    static std::vector<std::uint32_t> free;
    return free;
}
static std::size_t& LiveSlots()
{
    static std::size_t live = 0;
    return live;
}

ObjectSlots::Slot* ObjectSlots::Table(std::size_t& count)
{
    count = Slots().size();
    return Slots().data();
}

Object* ObjectSlots::Resolve(std::uint32_t index, std::uint32_t generation)
{
    auto& slots = Slots();
    if (index >= slots.size())
        return nullptr;
    const Slot& s = slots[index];
    return s.generation == generation ? s.object : nullptr;
}

std::size_t ObjectSlots::LiveCount() { return LiveSlots(); }

std::uint32_t ObjectSlots::Acquire(Object* object, std::uint32_t& generation)
{
    auto& slots = Slots();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = object;
    generation = slots[index].generation;
    ++LiveSlots();
    return index;
}

void ObjectSlots::Release(std::uint32_t index)
{
    Slot& s = Slots()[index];
    s.object = nullptr;
    // Generation 0 is never handed out, so a default handle can never match a slot.
    if (++s.generation == 0)
        s.generation = 1;
    FreeSlots().push_back(index);
    --LiveSlots();
}

Object::Object() { slot = ObjectSlots::Acquire(this, generation); }

Object::~Object() { Invalidate(); }

void Object::Invalidate()
{
    EndLifetime();
    if (slot != NO_SLOT) {
        ObjectSlots::Release(slot);
        slot = NO_SLOT;
    }
}

} // namespace crease
