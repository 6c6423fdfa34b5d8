#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace crease {

// Values in reusable slots, addressed by an index and the generation the slot had when the value
// went in. Freeing a slot moves its generation on, so an old (index, generation) pair finds
// nothing instead of whatever took the slot next: the way handles to objects, tweens and timed
// sequences tell that what they named is gone. Generation 0 is never handed out, so a default
// id matches no slot.
template <typename T>
class SlotPool {
public:
    struct Id {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };

    // A slot holding `value`; a freed slot is reused before the table grows.
    Id Acquire(T value = T{})
    {
        std::uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        Slot& slot = slots[index];
        slot.value = std::move(value);
        slot.live = true;
        ++live;
        return {index, slot.generation};
    }

    // Frees a live slot and hands its value back, so the caller chooses when it is destroyed: a
    // value's destructor may call back into the pool's owner, which may acquire and move the table.
    T Release(std::uint32_t index)
    {
        assert(index < slots.size() && slots[index].live && "releasing a slot that is not in use");
        Slot& slot = slots[index];
        T value = std::move(slot.value);
        slot.value = T{};
        slot.live = false;
        if (++slot.generation == 0)
            slot.generation = 1;
        freeSlots.push_back(index);
        --live;
        return value;
    }

    // The value of a live slot whose generation is still `generation`, else null.
    T* Find(std::uint32_t index, std::uint32_t generation)
    {
        if (index >= slots.size())
            return nullptr;
        Slot& slot = slots[index];
        return slot.live && slot.generation == generation ? &slot.value : nullptr;
    }
    const T* Find(std::uint32_t index, std::uint32_t generation) const
    {
        return const_cast<SlotPool*>(this)->Find(index, generation);
    }
    T* Find(Id id) { return Find(id.index, id.generation); }

    bool IsLive(std::uint32_t index) const { return index < slots.size() && slots[index].live; }
    std::uint32_t GenerationOf(std::uint32_t index) const { return slots[index].generation; }
    // A live slot's value by index alone, for walks over the table.
    T& operator[](std::uint32_t index)
    {
        assert(IsLive(index) && "reading a slot that is not in use");
        return slots[index].value;
    }

    std::size_t LiveCount() const { return live; }
    std::size_t Capacity() const { return slots.size(); }

    // Calls visit(index, value) for every live slot, in index order.
    template <typename F>
    void ForEachLive(F&& visit)
    {
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].live)
                visit(static_cast<std::uint32_t>(i), slots[i].value);
    }

private:
    struct Slot {
        T value{};
        std::uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
};

} // namespace crease
