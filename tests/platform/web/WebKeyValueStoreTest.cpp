#include "platform/web/WebKeyValueStore.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// The browser's store, over a stand-in for local storage that behaves as the browser's does.
namespace crease {
namespace {

class FakeStorage : public TextStorage {
public:
    std::map<std::string, std::string> items;
    std::string refusal; // when set, every write is refused with it
    bool full = false;   // a full storage: a value replaced in place fits, a new key does not

    std::optional<std::string> GetItem(const std::string& key) override
    {
        const auto it = items.find(key);
        if (it == items.end())
            return std::nullopt;
        return it->second;
    }
    bool SetItem(const std::string& key, const std::string& value, std::string& error) override
    {
        if (!refusal.empty() || (full && !items.contains(key))) {
            error = refusal.empty() ? "QuotaExceededError" : refusal;
            return false;
        }
        items[key] = value;
        return true;
    }
    void RemoveItem(const std::string& key) override { items.erase(key); }
};

struct StoreTest : ::testing::Test {
    std::shared_ptr<FakeStorage> storage = std::make_shared<FakeStorage>();
    WebKeyValueStore store{storage};
};

TEST_F(StoreTest, KeepsEachKindUnderThePageOwnPrefix)
{
    store.SetInt("current_level", 12);
    store.SetInt("negative", -2147483647 - 1);
    store.SetFloat("volume", 0.1f);
    store.SetText("theme_status", "0|1|2|");
    store.SetText("digits", "12");
    store.SetText("empty", "");
    store.SetText("unicode", "Ünïcode ✓\nline");

    EXPECT_EQ(storage->items.at("crease:current_level"), "i:12");
    EXPECT_EQ(storage->items.at("crease:volume"), "f:0.1");
    EXPECT_EQ(storage->items.at("crease:theme_status"), "t:0|1|2|");
    EXPECT_EQ(store.Get("current_level"), StoredValue(12));
    EXPECT_EQ(store.Get("negative"), StoredValue(-2147483647 - 1));
    EXPECT_EQ(store.Get("volume"), StoredValue(0.1f));
    // Text that looks like a number stays text: the kinds are told apart.
    EXPECT_EQ(store.Get("digits"), StoredValue(std::string("12")));
    EXPECT_EQ(store.Get("empty"), StoredValue(std::string()));
    EXPECT_EQ(store.Get("unicode"), StoredValue(std::string("Ünïcode ✓\nline")));
    EXPECT_TRUE(store.Has("empty"));
    EXPECT_FALSE(store.Has("missing"));
}

TEST_F(StoreTest, FloatsReadBackExactly)
{
    for (float f : {0.0f, -0.0f, 1.0f / 3.0f, 1e-38f, 3.4028235e38f, 16777217.0f, 1e-45f}) {
        store.SetFloat("f", f);
        const auto back = store.Get("f");
        ASSERT_TRUE(back && std::holds_alternative<float>(*back)) << f;
        EXPECT_EQ(std::get<float>(*back), f);
        EXPECT_EQ(std::signbit(std::get<float>(*back)), std::signbit(f));
    }
}

TEST_F(StoreTest, DeleteRemovesOnlyTheGameKey)
{
    storage->items["other-page"] = "kept";
    store.SetInt("k", 1);
    store.Delete("k");
    EXPECT_FALSE(store.Has("k"));
    EXPECT_EQ(storage->items.size(), 1u);
    EXPECT_EQ(storage->items.at("other-page"), "kept");
    // Another page's key of the same name without the prefix is not the game's.
    storage->items["k"] = "i:5";
    EXPECT_FALSE(store.Has("k"));
}

// Values damaged in the browser (edited by hand, written by an older page): read as far as
// they can be, one warning per key until the key is written again.
TEST_F(StoreTest, DamagedValuesReadWithOneWarning)
{
    struct Case {
        std::string stored;
        std::optional<StoredValue> read;
        std::string warning;
    };
    const std::string huge(1'000'000, '7');
    const Case cases[] = {
        {"i:12x", std::nullopt, "holds \"i:12x\", which is not a whole number an int can hold; reading it as missing"},
        {"i:99999999999", std::nullopt, "holds \"i:99999999999\", which is not a whole number an int can hold; reading it as missing"},
        {"i:", std::nullopt, "holds \"i:\", which is not a whole number an int can hold; reading it as missing"},
        {"i: 1", std::nullopt, "holds \"i: 1\", which is not a whole number an int can hold; reading it as missing"},
        {"f:abc", std::nullopt, "holds \"f:abc\", which is not a float; reading it as missing"},
        {"f:1e999", std::nullopt, "holds \"f:1e999\", which is not a float; reading it as missing"},
        {"12", std::string("12"), "holds \"12\" without its kind; reading it as text"},
        {"", std::string(), "holds \"\" without its kind; reading it as text"},
        {"x:1", std::string("x:1"), "holds \"x:1\" without its kind; reading it as text"},
        // a line break cannot start a forged log line
        {"i:1\nerror: forged", std::nullopt,
         "holds \"i:1\\x0aerror: forged\", which is not a whole number an int can hold; reading it as missing"},
        // a megabyte is neither echoed nor kept
        {"i:" + huge, std::nullopt,
         "holds \"i:" + huge.substr(0, 58) + "\" (cut: 1000002 bytes in all), longer than any value the game writes; "
         "reading it as missing"},
        {"t:" + huge, std::nullopt,
         "holds \"t:" + huge.substr(0, 58) + "\" (cut: 1000002 bytes in all), longer than any value the game writes; "
         "reading it as missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.substr(0, 20));
        storage->items["crease:key"] = c.stored;
        WebKeyValueStore fresh{storage}; // what the page reads at its next load
        LogCapture log;
        EXPECT_EQ(fresh.Get("key"), c.read);
        EXPECT_EQ(fresh.Get("key"), c.read);
        ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
        EXPECT_EQ(log.Texts(LogLevel::Warning)[0], "saved data: key \"key\" " + c.warning);
        fresh.SetInt("key", 3); // a write clears the damage and its warning
        EXPECT_EQ(fresh.GetInt("key"), 3);
        EXPECT_EQ(storage->items.at("crease:key"), "i:3");
    }
}

// A value read every frame is fetched from the browser once a run, damaged or not.
TEST_F(StoreTest, EachKeyIsFetchedOnceARun)
{
    struct CountingStorage : FakeStorage {
        std::map<std::string, int> gets;
        std::optional<std::string> GetItem(const std::string& key) override
        {
            ++gets[key];
            return FakeStorage::GetItem(key);
        }
    };
    auto counting = std::make_shared<CountingStorage>();
    counting->items = {{"crease:current_level", "t:" + std::string(4'000'000, 'x')}, {"crease:win_count", "i:3"}};
    WebKeyValueStore page{counting};
    LogCapture log;
    for (int frame = 0; frame < 100; ++frame) {
        EXPECT_EQ(page.GetInt("current_level", 0), 0);
        EXPECT_EQ(page.GetInt("win_count", 0), 3);
        EXPECT_FALSE(page.Has("missing"));
    }
    EXPECT_EQ(counting->gets, (std::map<std::string, int>{{"crease:current_level", 1}, {"crease:missing", 1}, {"crease:win_count", 1}}));
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    page.SetInt("win_count", 4);
    EXPECT_EQ(page.GetInt("win_count", 0), 4);
    EXPECT_EQ(counting->gets.at("crease:win_count"), 1);
}

TEST_F(StoreTest, TypedReadsOfDamagedValuesFollowTheSharedRules)
{
    storage->items["crease:level"] = "7"; // no kind: text, and text "7" reads as the int 7
    LogCapture log;
    EXPECT_EQ(store.GetInt("level", -1), 7);
    EXPECT_EQ(store.GetInt("level", -1), 7);
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    storage->items["crease:gone"] = "i:bad";
    EXPECT_EQ(store.GetInt("gone", 4), 4);
}

// Storage that fills during play: the visit goes on with what it was given, the player is told
// once, and the writes go through at the first write after room is made.
TEST_F(StoreTest, RefusedWritesHoldForTheVisitAndAreWrittenWhenThereIsRoom)
{
    store.SetInt("current_level", 9);
    storage->refusal = "QuotaExceededError: the quota has been exceeded";
    LogCapture log;
    store.SetInt("current_level", 10);
    store.SetInt("win_count", 10);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"saved data: cannot write key \"current_level\" in the browser's local storage: "
                                       "QuotaExceededError: the quota has been exceeded; progress is kept for this visit and "
                                       "written when the storage takes it"});
    EXPECT_EQ(store.GetInt("current_level"), 10);
    EXPECT_EQ(store.GetInt("win_count"), 10);
    EXPECT_EQ(storage->items.at("crease:current_level"), "i:9");
    EXPECT_FALSE(storage->items.contains("crease:win_count"));
    EXPECT_FALSE(store.Saving());
    EXPECT_TRUE(store.TakeNotSavingNotice());
    EXPECT_FALSE(store.TakeNotSavingNotice());

    storage->refusal.clear();
    store.SetInt("music_on", 1);
    EXPECT_EQ(storage->items.at("crease:current_level"), "i:10");
    EXPECT_EQ(storage->items.at("crease:win_count"), "i:10");
    EXPECT_EQ(storage->items.at("crease:music_on"), "i:1");
    EXPECT_TRUE(store.Saving());
    EXPECT_EQ(log.Texts(LogLevel::Info),
              std::vector<std::string>{"saved data: the browser's local storage takes writes again; progress is saved"});
    // Told once a visit, even when the storage fills again.
    storage->refusal = "QuotaExceededError";
    store.SetInt("current_level", 11);
    EXPECT_FALSE(store.TakeNotSavingNotice());
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

// Values written while the storage was full go in together or not at all.
TEST_F(StoreTest, RefusedWritesAreTriedAgainAllOrNone)
{
    store.SetInt("current_level", 9);
    storage->full = true;
    LogCapture log;
    store.SetInt("win_count", 10); // a new key: refused
    store.SetInt("current_level", 10); // would fit alone, but not with the win count
    EXPECT_EQ(storage->items.at("crease:current_level"), "i:9");
    EXPECT_FALSE(storage->items.contains("crease:win_count"));
    EXPECT_EQ(store.GetInt("current_level"), 10);
    storage->full = false;
    store.SetInt("current_level", 11);
    EXPECT_EQ(storage->items.at("crease:current_level"), "i:11");
    EXPECT_EQ(storage->items.at("crease:win_count"), "i:10");
}

// Storage full at start: the trial write was refused, and the progress it holds is still read.
TEST_F(StoreTest, StorageRefusingWritesAtStartStillGivesWhatItHolds)
{
    storage->items["crease:current_level"] = "i:4";
    storage->refusal = "QuotaExceededError";
    WebKeyValueStore full{storage, false};
    EXPECT_EQ(full.GetInt("current_level"), 4);
    EXPECT_FALSE(full.Saving());
    EXPECT_TRUE(full.TakeNotSavingNotice());
    LogCapture log;
    full.SetInt("current_level", 5);
    EXPECT_EQ(log.Lines().size(), 0u); // the refusal was already said at start
    EXPECT_EQ(full.GetInt("current_level"), 5);
}

// A win's values go to local storage together: a write refused halfway puts back the ones before.
TEST_F(StoreTest, ATransactionRefusedHalfwayLeavesEveryValueAsItWasUntilItFits)
{
    store.SetInt("current_level", 4);
    store.SetText("theme_status", "0|1|");
    storage->full = true; // current_level and theme_status fit in place, the new win_count does not
    LogCapture log;
    {
        KeyValueStore::Transaction together(store);
        store.SetInt("current_level", 5);
        store.SetText("theme_status", "0|2|");
        store.SetInt("win_count", 5);
    }
    EXPECT_EQ(storage->items.at("crease:current_level"), "i:4");
    EXPECT_EQ(storage->items.at("crease:theme_status"), "t:0|1|");
    EXPECT_FALSE(storage->items.contains("crease:win_count"));
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::Error)[0].find("\"win_count\""), std::string::npos) << log.Texts(LogLevel::Error)[0];
    // Kept for the visit, and written together once the storage takes them.
    EXPECT_EQ(store.GetInt("current_level"), 5);
    storage->full = false;
    store.SetInt("music_on", 1);
    EXPECT_EQ(storage->items.at("crease:current_level"), "i:5");
    EXPECT_EQ(storage->items.at("crease:win_count"), "i:5");
    EXPECT_EQ(storage->items.at("crease:theme_status"), "t:0|2|");
}

} // namespace
} // namespace crease
