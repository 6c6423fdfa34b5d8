#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Points and polygons are made and dropped by the thousand in every cut; a free list per size
// makes that a pop and a push, inline. Slots are never given back to the system: the chunks stay
// for the life of the process. Under AddressSanitizer every object goes to the system allocator,
// so that stale handles are caught.
#if defined(__SANITIZE_ADDRESS__)
#define CREASE_FREE_LIST 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CREASE_FREE_LIST 0
#endif
#endif
#ifndef CREASE_FREE_LIST
#define CREASE_FREE_LIST 1
#endif

// Sized deallocation is in the C++ library, but clang 14 declares it only under
// -fsized-deallocation; declaring it here lets the fuzzing build (clang) compile this file.
void operator delete(void* memory, std::size_t size) noexcept;

namespace crease {

// Storage for objects of Size bytes aligned to Align. Geometry runs on the main thread only (the
// start-up threads bake the typeface and open the saved data), so the list is a plain global
// (constant-initialised: no guard on the way in).
template <std::size_t Size, std::size_t Align>
class FreeList {
public:
    static void* Take()
    {
#if CREASE_FREE_LIST
        if (Slot* slot = head) [[likely]] {
            head = slot->next;
            return slot;
        }
        return Refill();
#else
        return ::operator new(Size);
#endif
    }
    static void Give(void* memory) noexcept
    {
#if CREASE_FREE_LIST
        Slot* slot = static_cast<Slot*>(memory);
        slot->next = head;
        head = slot;
#else
        ::operator delete(memory, Size);
#endif
    }

private:
    union Slot {
        Slot* next;
        alignas(Align) unsigned char storage[Size];
    };
    static constexpr std::size_t chunk = 1024;

    // A new chunk, threaded onto the list; its first slot is returned.
    [[gnu::noinline]] static void* Refill()
    {
        Slot* slots = static_cast<Slot*>(::operator new(sizeof(Slot) * chunk));
        // Never destroyed (objects held by other statics may be dropped after main returns); it
        // keeps the chunks reachable for leak checkers.
        static std::vector<Slot*>* chunks = new std::vector<Slot*>();
        chunks->push_back(slots);
        for (std::size_t i = 1; i + 1 < chunk; ++i)
            slots[i].next = &slots[i + 1];
        slots[chunk - 1].next = head;
        head = &slots[1];
        return &slots[0];
    }
    static inline constinit Slot* head = nullptr;
};

// Gives class T (derived from it) an operator new and delete drawn from the free list of its size.
template <typename T>
struct FreeListed {
    static void* operator new(std::size_t size)
    {
        return size == sizeof(T) ? FreeList<sizeof(T), alignof(T)>::Take() : ::operator new(size);
    }
    static void operator delete(void* memory, std::size_t size) noexcept
    {
        if (!memory)
            return;
        if (size == sizeof(T))
            FreeList<sizeof(T), alignof(T)>::Give(memory);
        else
            ::operator delete(memory, size);
    }
};

// Emptied lists that keep their room, for the next ring of the same kind: a cut's pieces come and
// go by the dozen, and their lists are the heap calls left once the objects come from free lists.
// A few lists of moderate room are kept; the rest are freed as usual.
template <typename List>
class SpareLists {
public:
    // Empties list (its elements are released in order, as its destructor would) and keeps its room.
    static void Keep(List& list) noexcept
    {
#if CREASE_FREE_LIST
        if (list.capacity() != 0 && list.capacity() <= largest && count < keep) [[likely]] {
            list.clear();
            if (!slots)
                slots = new List[keep]; // never destroyed: lists may be dropped after main returns
            slots[count++] = std::move(list);
        }
#else
        (void)list;
#endif
    }
    // An empty list, with room when one was kept.
    static List Take() noexcept
    {
#if CREASE_FREE_LIST
        if (count != 0)
            return std::move(slots[--count]);
#endif
        return List();
    }

private:
    static constexpr std::size_t keep = 16;
    static constexpr std::size_t largest = 1024;
    static inline constinit List* slots = nullptr;
    static inline constinit std::size_t count = 0;
};

} // namespace crease
