#include "progress/HintStock.h"

#include "core/Log.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/PrefsAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace crease {
namespace {

class HintStockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = KeyValueStore::SetCurrent(store);
        HintStock::SetDaySource([this] { return today; });
    }
    void TearDown() override
    {
        HintStock::SetDaySource(nullptr);
        KeyValueStore::SetCurrent(previous);
    }
    std::string Stored() { return KeyValueStore::Current().GetText(PlayerPrefsManager::HINT_STOCK, "<missing>"); }

    int today = 20000;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<KeyValueStore> previous;
};

TEST_F(HintStockTest, ANewPlayerHasThreeAndEachNewDayAddsOneUpToThree)
{
    EXPECT_EQ(HintStock::Available(), 3);
    EXPECT_EQ(Stored(), "<missing>") << "reading stores nothing";
    EXPECT_TRUE(HintStock::Take());
    EXPECT_TRUE(HintStock::Take());
    EXPECT_TRUE(HintStock::Take());
    EXPECT_EQ(Stored(), "0|20000|");
    EXPECT_FALSE(HintStock::Take());
    EXPECT_EQ(Stored(), "0|20000|");

    today += 1;
    EXPECT_EQ(HintStock::Available(), 1);
    EXPECT_TRUE(HintStock::Take());
    EXPECT_FALSE(HintStock::Take());
    // A full stock does not bank days: a week away still gives three.
    today += 7;
    EXPECT_EQ(HintStock::Available(), 3);
    EXPECT_TRUE(HintStock::Take());
    EXPECT_EQ(Stored(), "2|20008|");
    // The clock set back counts no day, and the next day counts from there.
    today -= 5;
    EXPECT_EQ(HintStock::Available(), 2);
    EXPECT_TRUE(HintStock::Take());
    today += 1;
    EXPECT_EQ(HintStock::Available(), 2);
    // Counted on the first day of the clock, long ago.
    KeyValueStore::Current().SetText(PlayerPrefsManager::HINT_STOCK, "0|0|");
    EXPECT_EQ(HintStock::Available(), 3);
}

TEST_F(HintStockTest, DamagedSavedStockIsReadAsFarAsItCanBe)
{
    struct Case {
        const char* stored;
        int available;
    };
    const Case cases[] = {
        {"9|20000|", 3},        // more than the stock holds
        {"-4|20000|", 0},       // below nothing
        {"1|", 1},              // no day: counted from today
        {"1|-3|", 1},           // a day before 1970
        {"x|y|", 3},            // not numbers: each reads 0, and day 0 is long past
    };
    for (const Case& c : cases) {
        KeyValueStore::Current().SetText(PlayerPrefsManager::HINT_STOCK, c.stored);
        LogCapture log;
        EXPECT_EQ(HintStock::Available(), c.available) << c.stored;
        EXPECT_FALSE(log.Texts(LogLevel::Warning).empty()) << c.stored;
    }
}

TEST_F(HintStockTest, TheStockHasAKeyOfItsOwn)
{
    // Every key the game stored before keeps its value when a hint is taken.
    PlayerPrefsManager::currentLevel(7);
    PlayerPrefsManager::winCount(5);
    PlayerPrefsManager::rewardedVideoCount(2);
    ASSERT_TRUE(HintStock::Take());
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 7);
    EXPECT_EQ(PlayerPrefsManager::winCount(), 5);
    EXPECT_EQ(PlayerPrefsManager::rewardedVideoCount(), 2);
    EXPECT_EQ(PlayerPrefsManager::hintStock(), (std::vector<int>{2, 20000}));
}

} // namespace
} // namespace crease
