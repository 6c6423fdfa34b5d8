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

    std::optional<std::string> GetItem(const std::string& key) override
    {
        const auto it = items.find(key);
        if (it == items.end())
            return std::nullopt;
        return it->second;
    }
    bool SetItem(const std::string& key, const std::string& value, std::string& error) override
    {
        if (!refusal.empty()) {
            error = refusal;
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
        const char* stored;
        std::optional<StoredValue> read;
        const char* warning;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        storage->items["crease:key"] = c.stored;
        LogCapture log;
        EXPECT_EQ(store.Get("key"), c.read);
        EXPECT_EQ(store.Get("key"), c.read);
        ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
        EXPECT_EQ(log.Texts(LogLevel::Warning)[0], std::string("saved data: key \"key\" ") + c.warning);
        store.SetInt("key", 3); // a write clears the damage and its warning
        EXPECT_EQ(store.GetInt("key"), 3);
    }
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

TEST_F(StoreTest, RefusedWriteSaysSoAndKeepsTheOldValue)
{
    store.SetInt("current_level", 2);
    storage->refusal = "QuotaExceededError: the quota has been exceeded";
    LogCapture log;
    store.SetInt("current_level", 3);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"saved data: cannot write key \"current_level\" in the browser's local storage: "
                                       "QuotaExceededError: the quota has been exceeded"});
    EXPECT_EQ(store.GetInt("current_level"), 2);
}

} // namespace
} // namespace crease
