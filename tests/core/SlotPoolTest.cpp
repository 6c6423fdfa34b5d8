/*
 * Exercises a table of reusable slots whose ids pair an index with a generation. Acquire stores a
 * value and returns its id, Find turns an id into a pointer or null, and Release takes an index
 * and moves the value out to the caller. Reusing a slot changes its generation, which is how an
 * old id is told from the new one.
 */
#include "core/SlotPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace crease {
namespace {

TEST(SlotPool, AStaleIdFindsNothingOnceItsSlotIsReused)
{
    SlotPool<std::string> pool;
    const auto first = pool.Acquire("first");
    ASSERT_NE(pool.Find(first), nullptr);
    EXPECT_EQ(*pool.Find(first), "first");
    EXPECT_EQ(pool.Release(first.index), "first");
    EXPECT_EQ(pool.Find(first), nullptr);

    const auto second = pool.Acquire("second");
    EXPECT_EQ(second.index, first.index) << "a freed slot is used again before the table grows";
    EXPECT_NE(second.generation, first.generation);
    EXPECT_EQ(pool.Find(first), nullptr) << "the old id must not reach the new value";
    EXPECT_EQ(*pool.Find(second), "second");
    EXPECT_EQ(pool.LiveCount(), 1u);
    EXPECT_EQ(pool.Capacity(), 1u);
}

TEST(SlotPool, ADefaultIdAndAnIndexOutOfRangeFindNothing)
{
    SlotPool<int> pool;
    EXPECT_EQ(pool.Find(SlotPool<int>::Id{}), nullptr);
    pool.Acquire(7);
    EXPECT_EQ(pool.Find(SlotPool<int>::Id{}), nullptr) << "generation 0 is never handed out";
    // Index 5 lies past the single slot in the table, so the lookup must check the range before it
    // looks at a generation.
    EXPECT_EQ(pool.Find(5, 1), nullptr);
}

// A value released from the pool is the caller's: it lives until the caller lets it go, so its
// destructor can safely use the pool.
TEST(SlotPool, AReleasedValueIsHandedBackWhole)
{
    SlotPool<std::shared_ptr<int>> pool;
    auto shared = std::make_shared<int>(3);
    const auto id = pool.Acquire(shared);
    EXPECT_EQ(shared.use_count(), 2);
    {
        std::shared_ptr<int> back = pool.Release(id.index);
        EXPECT_EQ(shared.use_count(), 2) << "the table no longer holds it, the caller does";
    }
    // Leaving the block destroyed back, so only shared still owns the number.
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(SlotPool, WalksOnlyTheSlotsInUse)
{
    SlotPool<int> pool;
    const auto a = pool.Acquire(1);
    pool.Acquire(2);
    pool.Acquire(3);
    pool.Release(a.index);
    int sum = 0, count = 0;
    pool.ForEachLive([&](std::uint32_t, int value) {
        sum += value;
        ++count;
    });
    EXPECT_EQ(count, 2);
    // The values left are 2 and 3. A visit to the freed slot would raise the count.
    EXPECT_EQ(sum, 5);
}

#ifndef NDEBUG
TEST(SlotPoolDeathTest, ReleasingASlotTwiceIsCaught)
{
    SlotPool<int> pool;
    const auto id = pool.Acquire(1);
    pool.Release(id.index);
    EXPECT_DEATH(pool.Release(id.index), "releasing a slot that is not in use");
}
#endif

} // namespace
} // namespace crease
