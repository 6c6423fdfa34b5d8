/*
 * Runs the album of player-made levels against an in-memory store that each fixture test installs
 * for itself. A level code goes in through Add, is kept in one text value with the other codes,
 * and comes back through List with a name taken from its source. The tests look at both ends, the
 * parsed list and the raw stored text, so a change to the stored form fails here even when adding
 * and listing still agree. Name extraction is tested apart, since it needs no store.
 */
#include "progress/MadeHereLevels.h"

#include "core/LevelCode.h"
#include "core/Log.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace crease {
namespace {

class MadeHereLevelsTest : public ::testing::Test {
protected:
    // SetCurrent hands back the store it replaces; it is held until TearDown so that nothing
    // written here outlives the test.
    void SetUp() override { previous = KeyValueStore::SetCurrent(store); }
    void TearDown() override { KeyValueStore::SetCurrent(previous); }
    // The fallback text tells a key that was never written from one holding empty text: a fresh
    // album gives "<missing>", an emptied one gives "".
    std::string Stored() { return KeyValueStore::Current().GetText(MadeHereLevels::KEY, "<missing>"); }
    static std::string Code(const std::string& name)
    {
        // The name is pasted into the JSON unescaped, so callers must pass names without quotes or
        // backslashes.
        return LevelCode::Encode(R"({"name": ")" + name + R"(", "outline": [[0, 0], [0, 1], [1, 1]]})");
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const MadeHereLevel& level : MadeHereLevels::List())
            names.push_back(level.name);
        return names;
    }

    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<KeyValueStore> previous;
};

TEST_F(MadeHereLevelsTest, AddsOldestFirstRemovesByIndexAndWritesOnlyItsKey)
{
    // A foreign key, read again at the end to show that the album's writes left it alone.
    KeyValueStore::Current().SetInt("current_level", 7);
    std::string error;
    EXPECT_TRUE(MadeHereLevels::List().empty());
    EXPECT_EQ(Stored(), "<missing>") << "reading stores nothing";
    ASSERT_TRUE(MadeHereLevels::Add(Code("Kite"), error)) << error;
    // Blanks and line breaks around a code are dropped before storing, as the raw text checked
    // below shows. A source with no name and an empty outline is still accepted.
    ASSERT_TRUE(MadeHereLevels::Add("  " + LevelCode::Encode(R"({"outline": []})") + "\n", error)) << error;
    ASSERT_TRUE(MadeHereLevels::Add(Code("Boat"), error)) << error;
    // A source without a name is listed by its place.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Kite", "MADE HERE 2", "Boat"}));
    EXPECT_EQ(MadeHereLevels::List()[0].code, Code("Kite"));
    EXPECT_TRUE(MadeHereLevels::Contains(Code("Boat") + " "));
    // Every code is followed by "|", the last one too.
    EXPECT_EQ(Stored(), Code("Kite") + "|" + LevelCode::Encode(R"({"outline": []})") + "|" + Code("Boat") + "|");

    EXPECT_TRUE(MadeHereLevels::Remove(1));
    // Two levels are left at indexes 0 and 1, so 2 is out of range and must be refused.
    EXPECT_FALSE(MadeHereLevels::Remove(2));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Kite", "Boat"}));
    EXPECT_TRUE(MadeHereLevels::Remove(0));
    EXPECT_TRUE(MadeHereLevels::Remove(0));
    EXPECT_TRUE(MadeHereLevels::List().empty());
    // Removing the last level leaves the key in place with empty text.
    EXPECT_EQ(Stored(), "");
    EXPECT_EQ(KeyValueStore::Current().GetInt("current_level"), 7);
}

TEST_F(MadeHereLevelsTest, RefusesWhatCannotBeKeptAndStoresNothing)
{
    std::string error;
    for (std::size_t i = 0; i < MadeHereLevels::MAX_LEVELS; ++i)
        ASSERT_TRUE(MadeHereLevels::Add(Code("L" + std::to_string(i)), error)) << error;
    const std::string full = Stored();
    // Frees one place, so the refusals below come from the code itself and not from a full album.
    ASSERT_TRUE(MadeHereLevels::Remove(0));
    const std::string before = Stored();

    struct Case {
        std::string code;
        std::string error;
    };
    // Text the packing cannot shorten.
    std::string noise;
    // A fixed seed gives the same noise on every run, in characters from '!' to 'z'; the unsigned
    // multiplication wraps by design.
    for (unsigned x = 12345; noise.size() < 4000;)
        noise.push_back(static_cast<char>('!' + ((x = x * 1103515245u + 12345u) >> 16) % 90));
    const std::string huge = LevelCode::Encode(noise);
    ASSERT_GT(huge.size(), MadeHereLevels::MAX_CODE) << "the fixture must be over the limit";
    const std::vector<Case> cases = {
        {"", "This is not a level that can be kept."},
        {"not a code", "This is not a level that can be kept."},
        {Code("L5").substr(0, 12), "This is not a level that can be kept."},
        {huge, "This level is too large to keep."},
        {Code("L5"), "This level is already in the album."},
    };
    for (const Case& c : cases) {
        // Cleared so that a message left by the previous case cannot pass for this one.
        error.clear();
        EXPECT_FALSE(MadeHereLevels::Add(c.code, error)) << c.code;
        EXPECT_EQ(error, c.error) << c.code;
        EXPECT_EQ(Stored(), before) << c.code;
    }
    ASSERT_TRUE(MadeHereLevels::Add(Code("L0"), error));
    EXPECT_EQ(MadeHereLevels::List().size(), MadeHereLevels::MAX_LEVELS);
    EXPECT_FALSE(MadeHereLevels::Add(Code("one more"), error));
    EXPECT_EQ(error, "The album holds 24 levels made here; remove one first.");
    // The order is now L1 to L23 and then L0, so the text differs from the first full album
    // although the levels are the same.
    EXPECT_NE(Stored(), full) << "the removed level came back at the end";
}

TEST_F(MadeHereLevelsTest, DamagedValuesAreReadAsFarAsTheyCanBeWithAWarning)
{
    struct Case {
        StoredValue stored;
        std::vector<std::string> names;
    };
    const std::string kite = Code("Kite"), boat = Code("Boat");
    // In order: a number instead of text, text with no code, a bad piece between good ones, a
    // repeated code with no closing "|", and empty pieces. Each counts as damage and gives a
    // single warning.
    const std::vector<Case> cases = {
        {12, {}},
        {std::string("garbage"), {}},
        {kite + "|" + "1AAAA|" + boat + "|", {"Kite", "Boat"}},
        {kite + "|" + kite + "|" + boat, {"Kite", "Boat"}},
        {std::string("||") + kite + "|", {"Kite"}},
    };
    for (const Case& c : cases) {
        // Written straight to the store, past the checks in Add.
        KeyValueStore::Current().Set(MadeHereLevels::KEY, c.stored);
        LogCapture log;
        EXPECT_EQ(Names(), c.names);
        const auto warnings = log.Texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(MadeHereLevels::KEY), std::string::npos) << warnings[0];
        EXPECT_EQ(Names(), c.names) << "read again, still the same";
        EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u) << "one warning until the key is written";

        // The next write keeps what was readable, and says the rest is gone.
        std::string error;
        ASSERT_TRUE(MadeHereLevels::Add(Code("New"), error)) << error;
        std::vector<std::string> expected = c.names;
        expected.push_back("New");
        EXPECT_EQ(Names(), expected);
        // The first warning came from reading, the second from the Add that overwrote the damaged
        // value.
        EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
    }
}

TEST(MadeHereLevelNames, ComeFromTheSourceWithinBounds)
{
    struct Case {
        std::string source;
        std::string name;
    };
    // The limit is 24 bytes: 23 letters and a two-byte character make 25, so the whole character
    // goes, while 22 letters and the same character fit exactly and only the "z" is cut. A name
    // that is nested, empty or not text gives the fallback.
    const std::vector<Case> cases = {
        {R"({"name": "  Paper boat  "})", "Paper boat"},
        {R"({"name": "A name far longer than any card holds"})", "A name far longer than a"},
        // Cut by bytes, never inside a character.
        {"{\"name\": \"" + std::string(23, 'a') + "\xC3\xA9\"}", std::string(23, 'a')},
        {"{\"name\": \"" + std::string(22, 'a') + "\xC3\xA9z\"}", std::string(22, 'a') + "\xC3\xA9"},
        {R"({"name": 12})", "MADE HERE 4"},
        {R"({"picture": {"name": "inner"}})", "MADE HERE 4"},
        {R"({"name": ""})", "MADE HERE 4"},
        {"{\"name\": \"ok\"" + std::string(100000, '['), "ok"},
        {std::string(100000, '[') + "\"name\"", "MADE HERE 4"},
        {"not json", "MADE HERE 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MadeHereLevels::NameOf(c.source, 3), c.name) << c.source.substr(0, 60);
}

} // namespace
} // namespace crease
