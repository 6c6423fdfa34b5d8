/*
 * Checks the saved-progress accessors from both sides: values written through them are looked up
 * as raw entries in an in-memory store, and raw entries planted in the store are read back through
 * them. The fixture makes that store the current one for each test and restores the previous one
 * afterwards. The theme array needs more care than the plain values, because it is cached: a test
 * that changes the stored text has to drop the cache before the accessor will read it. Warnings
 * are observed through a log capture and change events through a listener that counts them.
 */
#include "progress/PlayerPrefsManager.h"
#include "progress/PrefsAdapter.h"

#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace crease {
namespace {

using PPM = PlayerPrefsManager;

// Listens for theme changes as long as it is in scope, so a test can place it after its set-up and
// count just the posts that follow. The destructor passes the same object and method pair as the
// constructor, which is how the dispatcher can tell which listener to drop.
class ThemeChangeCounter : public LifetimeTracked {
public:
    ThemeChangeCounter() { EventDispatcher::Instance().RegisterListener(EventID::OnThemeValueChange, {this, &ThemeChangeCounter::OnChange}); }
    ~ThemeChangeCounter() { EventDispatcher::Instance().RemoveListener(EventID::OnThemeValueChange, {this, &ThemeChangeCounter::OnChange}); }
    void OnChange(const EventParam& param)
    {
        ++count;
        // The theme event carries no payload; listeners are expected to read the array themselves.
        EXPECT_FALSE(param.HasValue());
    }
    int count = 0;
};

// Puts a fresh in-memory store behind the accessors for each test, with no themes until a test
// asks for some.
class PlayerPrefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store that was current is kept so that TearDown can put it back.
        previous = KeyValueStore::SetCurrent(store);
        PPM::ResetThemeCache();
        SetThemes(0);
    }
    void TearDown() override
    {
        // Runs while the engine member still exists, which matters because the cache belongs to
        // it.
        PPM::ResetThemeCache();
        // The source set by SetThemes captures this fixture, so it must be dropped before the
        // fixture is destroyed.
        PPM::SetThemeCountSource(nullptr);
        KeyValueStore::SetCurrent(previous);
    }
    void SetThemes(int count)
    {
        themes = count;
        // Reads the member at call time through the captured fixture, so the count given is
        // whatever was set last.
        PPM::SetThemeCountSource([this] { return themes; });
    }

    Engine engine; // the theme cache is the engine's
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<KeyValueStore> previous;
    int themes = 0;
};

TEST_F(PlayerPrefs, IntPropertiesUseTheirKeysAndReadZeroUntilWritten)
{
    struct Property {
        const char* key;
        std::function<int()> get;
        std::function<void(int)> set;
    };
    // Pairs each key, spelled out as saved, with its getter and setter. The literal names pin the
    // saved format: renaming a key would lose what players already have stored under it.
    const Property properties[] = {
        {"current_level", [] { return PPM::currentLevel(); }, [](int v) { PPM::currentLevel(v); }},
        {"win_count", [] { return PPM::winCount(); }, [](int v) { PPM::winCount(v); }},
        {"music_on", [] { return PPM::music(); }, [](int v) { PPM::music(v); }},
        {"sound_on", [] { return PPM::sound(); }, [](int v) { PPM::sound(v); }},
        {"vibration_on", [] { return PPM::vibration(); }, [](int v) { PPM::vibration(v); }},
        {"selected_theme", [] { return PPM::selectedTheme(); }, [](int v) { PPM::selectedTheme(v); }},
        {"rewarded_count", [] { return PPM::rewardedVideoCount(); }, [](int v) { PPM::rewardedVideoCount(v); }},
    };
    // All the reads come before the first write, so each zero is the default for a missing key.
    for (const auto& p : properties)
        EXPECT_EQ(p.get(), 0) << p.key;
    // The values run from 11 to 17, one per property, and all are written before any is checked.
    // Two properties sharing a key would therefore show up, as the later write would replace the
    // earlier value.
    int value = 11;
    for (const auto& p : properties)
        p.set(value++);
    value = 11;
    for (const auto& p : properties) {
        EXPECT_EQ(store->Get(p.key), std::optional<StoredValue>(value)) << p.key;
        EXPECT_EQ(p.get(), value) << p.key;
        ++value;
    }
}

TEST_F(PlayerPrefs, BooleansAreStoredAsOneOrZeroAndOnlyOneReadsTrue)
{
    struct Property {
        const char* key;
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    // Both flags go through the same steps: unset, set to true, set to false, then planted values.
    const Property properties[] = {
        {"remove_ads", [] { return PPM::removeAds(); }, [](bool v) { PPM::removeAds(v); }},
        {"first_setting", [] { return PPM::isFirstSetting(); }, [](bool v) { PPM::isFirstSetting(v); }},
    };
    for (const auto& p : properties) {
        SCOPED_TRACE(p.key);
        EXPECT_FALSE(p.get());
        p.set(true);
        EXPECT_EQ(store->Get(p.key), std::optional<StoredValue>(1));
        EXPECT_TRUE(p.get());
        p.set(false);
        EXPECT_EQ(store->Get(p.key), std::optional<StoredValue>(0));
        // These integers go straight into the store, since the bool setter could not write 2 or
        // -1. None of them may read as true.
        for (int stored : {2, -1, 0}) {
            store->SetInt(p.key, stored);
            EXPECT_FALSE(p.get()) << stored;
        }
    }
}

TEST_F(PlayerPrefs, ThemeArrayIsSizedToTheThemesAndStored)
{
    // An absent stored value means the key does not exist before the read; an absent storedAfter
    // means the read must not create it.
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        int themes;
        std::vector<int> expected;
        std::optional<std::string> storedAfter;
    };
    // A short array is padded with zeros and saved back: "0|2|" with four themes becomes 0, 2, 0,
    // 0 and "0|2|0|0|". A long one is not cut: four entries with two themes stay four, so statuses
    // survive a configuration with fewer themes.
    const Case cases[] = {
        {"new install", std::nullopt, 8, {0, 0, 0, 0, 0, 0, 0, 0}, "0|0|0|0|0|0|0|0|"},
        {"update added themes", "0|2|", 4, {0, 2, 0, 0}, "0|2|0|0|"},
        {"one per theme", "1|2|0|", 3, {1, 2, 0}, "1|2|0|"},
        {"more entries than themes", "2|1|2|0|", 2, {2, 1, 2, 0}, "2|1|2|0|"},
        {"no themes configured", std::nullopt, 0, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the read below could return the previous case's array instead of the text
        // planted here.
        PPM::ResetThemeCache();
        store->Delete(PPM::THEME_STATUS);
        if (c.stored)
            store->SetText(PPM::THEME_STATUS, *c.stored);
        SetThemes(c.themes);
        ThemeChangeCounter events;
        EXPECT_EQ(PPM::themeStatusArr(), c.expected);
        const auto after = store->Get(PPM::THEME_STATUS);
        EXPECT_EQ(after, c.storedAfter ? std::optional<StoredValue>(*c.storedAfter) : std::nullopt);
        EXPECT_EQ(events.count, 0) << "sizing on read is not an assignment";
    }
}

TEST_F(PlayerPrefs, ThemeCacheIsTheArrayItselfAndIsNotRefreshedFromTheStore)
{
    SetThemes(3);
    // A reference, not a copy: the test goes on to change the cache through it.
    std::vector<int>& first = PPM::themeStatusArr();
    EXPECT_EQ(&PPM::themeStatusArr(), &first);

    store->SetText(PPM::THEME_STATUS, "2|2|2|");
    EXPECT_EQ(PPM::themeStatusArr(), (std::vector<int>{0, 0, 0})) << "a change behind the cache's back is not seen";

    // This changes the cache alone. The store still holds "2|2|2|" from above until the assignment
    // writes the whole array over it as "0|2|0|".
    first[1] = 2; // in place, as the theme panels do, then assigned back
    ThemeChangeCounter events;
    PPM::themeStatusArr(first);
    EXPECT_EQ(store->GetText(PPM::THEME_STATUS), "0|2|0|");
    EXPECT_EQ(events.count, 1);
    // Assigns the cached array to itself, so the setter has to cope with a source that is its own
    // destination.
    PPM::themeStatusArr(PPM::themeStatusArr());
    EXPECT_EQ(events.count, 2) << "every assignment posts, changed or not";

    // Dropping the cache stands in for a restart of the game.
    PPM::ResetThemeCache();
    store->SetText(PPM::THEME_STATUS, "1|1|1|");
    EXPECT_EQ(PPM::themeStatusArr(), (std::vector<int>{1, 1, 1})) << "a restart reads the store again";
}

TEST_F(PlayerPrefs, ThemeCountComesFromTheConfigurationByDefault)
{
    // Clearing the source makes the count come from the themes of the cached DataManager.
    PPM::SetThemeCountSource(nullptr);
    EXPECT_TRUE(PPM::themeStatusArr().empty()) << "no configuration, no themes";

    auto previousConfiguration = DataManager::cachedInstance;
    DataManager::cachedInstance = std::make_shared<DataManager>();
    DataManager::cachedInstance->themes.resize(5);
    // The cache is not reset since the empty read above, so this also shows that an array read
    // before the configuration arrived grows on the next read.
    EXPECT_EQ(PPM::themeStatusArr(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(store->GetText(PPM::THEME_STATUS), "0|0|0|0|0|");
    // The checks above are EXPECTs, which do not leave the test, so a failed one still reaches
    // this restore.
    DataManager::cachedInstance = previousConfiguration;
}

// Saved data is outside input: each damaged value is read as far as it can be, with one warning
// naming its key, and the rest of the progress is untouched.
TEST_F(PlayerPrefs, DamagedValuesAreReadAsFarAsTheyGo)
{
    // One kind of damage, the value it must read as, and the key that the warning must name.
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::function<void()> check;
        const char* key;
    };
    // Entries that cannot be read become 0 but keep their place, so "0|x|2|" gives 0, 0, 2 and
    // then a padding 0 for the fourth theme. Counters are held between 0 and MAX_COUNT: -5 reads
    // as 0 and 2147483647 as MAX_COUNT.
    const Case cases[] = {
        {"unreadable entry keeps the others in place", [this] { store->SetText("theme_status", "0|x|2|"); },
         [] { EXPECT_EQ(PPM::themeStatusArr(), (std::vector<int>{0, 0, 2, 0})); }, "theme_status"},
        {"last entry without its separator", [this] { store->SetText("theme_status", "0|2"); },
         [] { EXPECT_EQ(PPM::themeStatusArr(), (std::vector<int>{0, 2, 0, 0})); }, "theme_status"},
        {"empty entries", [this] { store->SetText("theme_status", "||2|"); },
         [] { EXPECT_EQ(PPM::themeStatusArr(), (std::vector<int>{0, 0, 2, 0})); }, "theme_status"},
        {"array stored as a number", [this] { store->SetInt("theme_status", 2); },
         [] { EXPECT_EQ(PPM::themeStatusArr(), (std::vector<int>{2, 0, 0, 0})); }, "theme_status"},
        {"level stored as text", [this] { store->SetText("current_level", "12"); },
         [] { EXPECT_EQ(PPM::currentLevel(), 12); }, "current_level"},
        {"count stored as junk", [this] { store->SetText("win_count", "many"); },
         [] { EXPECT_EQ(PPM::winCount(), 0); }, "win_count"},
        {"level below zero", [this] { store->SetInt("current_level", -5); },
         [] { EXPECT_EQ(PPM::currentLevel(), 0); }, "current_level"},
        {"level past any a player reaches", [this] { store->SetText("current_level", "2147483647"); },
         [] { EXPECT_EQ(PPM::currentLevel(), PPM::MAX_COUNT); }, "current_level"},
        {"count at the int's end", [this] { store->SetInt("win_count", 2147483647); },
         [] { EXPECT_EQ(PPM::winCount(), PPM::MAX_COUNT); }, "win_count"},
        {"switch stored as a float", [this] { store->SetFloat("music_on", 1.0f); },
         [] { EXPECT_EQ(PPM::music(), 1); }, "music_on"},
        {"flag stored as text", [this] { store->SetText("remove_ads", "yes"); },
         [] { EXPECT_FALSE(PPM::removeAds()); }, "remove_ads"},
    };
    SetThemes(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<MemoryKeyValueStore>();
        // The damage lambdas write through this member, so it has to point at the same store that
        // is made current next.
        store = fresh;
        KeyValueStore::SetCurrent(fresh);
        PPM::ResetThemeCache();
        // Two sound values next to the damaged one, checked again at the end of the case.
        PPM::selectedTheme(3);
        PPM::vibration(1);
        c.damage();

        // Starts after the damage is planted, so it sees just what the reads log.
        LogCapture log;
        c.check();
        // The second read must give the same value without a second warning; the line count below
        // covers both reads.
        c.check();
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find(std::string("\"") + c.key + "\""), std::string::npos) << log.Lines()[0].text;
        EXPECT_EQ(PPM::selectedTheme(), 3);
        EXPECT_EQ(PPM::vibration(), 1);
    }
}

// The limits hold on writing too, so an out-of-range count never reaches the store through these
// setters.
TEST_F(PlayerPrefs, CountersAreWrittenWithinTheirRange)
{
    for (const char* key : {"current_level", "win_count"}) {
        SCOPED_TRACE(key);
        // The comparison goes through std::string because comparing two char pointers would
        // compare addresses, not text.
        const auto set = [key](int v) { key == std::string("win_count") ? PPM::winCount(v) : PPM::currentLevel(v); };
        set(PPM::MAX_COUNT + 1);
        EXPECT_EQ(store->Get(key), std::optional<StoredValue>(PPM::MAX_COUNT));
        set(-1);
        // Leaves 0 in the store, so the last check proves that MAX_COUNT itself was written and is
        // not left over from the first step.
        EXPECT_EQ(store->Get(key), std::optional<StoredValue>(0));
        set(PPM::MAX_COUNT);
        EXPECT_EQ(store->Get(key), std::optional<StoredValue>(PPM::MAX_COUNT));
    }
}

TEST_F(PlayerPrefs, DamagedArrayWarningSaysWhatWasRead)
{
    store->SetText("theme_status", "0|x|2|");
    LogCapture log;
    // Calls the adapter directly, below the theme cache, so no padding to the theme count appears
    // in the message: three entries in, three reported.
    PrefsAdapter::GetIntArray("theme_status");
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              std::vector<std::string>{"saved data: key \"theme_status\" holds the text \"0|x|2|\", which is not a list of whole "
                                       "numbers each closed by \"|\"; reading 0|0|2| with unreadable entries as 0"});
}

} // namespace
} // namespace crease
