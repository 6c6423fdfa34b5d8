/*
 * Tests the store for saved ints, floats and texts, first as one contract that the memory and
 * SQLite backends both meet, then for how the SQLite backend copes with a file that is damaged,
 * foreign, changed by another connection or impossible to create. The tests work in temporary
 * folders and go past the store with raw SQL or raw bytes to cause the trouble, then read through
 * a store again. Log lines count as behaviour: their number, level and wording are checked beside
 * the values. The final tests cover the default location, the quoting of text in warnings and the
 * store installed for the whole program.
 */
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/SqliteKeyValueStore.h"

#include "core/Log.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace crease {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X in place, so the pattern must be a writable string that
        // ends with them.
        std::string pattern = (fs::temp_directory_path() / "crease-kv-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

void WriteFile(const fs::path& file, const std::string& bytes)
{
    // Opening for output empties an existing file, so the bytes replace its whole content; binary
    // mode keeps them unchanged.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

using test_files::ReadFile;

// Writes a value of any kind straight into the database, the way a damaged or foreign file would.
void RawSql(const fs::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    // ASSERT leaves only this helper, not the test that called it, and works only in a function
    // returning void.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename());
    // A directory iterator gives names in no set order.
    std::sort(files.begin(), files.end());
    return files;
}

// Both backends must behave alike; the SQLite one is also reopened between write and read so
// that each case checks what reached the file.
class StoreBackends : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "memory")
            store = std::make_unique<MemoryKeyValueStore>();
        else
            store = SqliteKeyValueStore::Open(folder.path / "prefs.db");
        ASSERT_TRUE(store);
    }
    // Closes the old connection before opening the next, so what is read afterwards comes from the
    // file and not from the session. For SQLite a reference obtained earlier is dangling after
    // this call. The memory store has no file and is returned as it is.
    KeyValueStore& Reopened()
    {
        if (std::string(GetParam()) != "memory") {
            store.reset();
            store = SqliteKeyValueStore::Open(folder.path / "prefs.db");
        }
        return *store;
    }

    // Declared before the store, so it is destroyed after it: the database is closed by the time
    // its folder is removed.
    TempFolder folder;
    std::unique_ptr<KeyValueStore> store;
};

TEST_P(StoreBackends, KeepsEachKindAndItsDefault)
{
    store->SetInt("level", -7);
    store->SetFloat("volume", 0.25f);
    store->SetText("status", "0|2|1|");
    // The length is given because a string built from the bare literal would end at the zero byte.
    // All 6 bytes must come back, including the zero and the two-byte character.
    store->SetText("odd", std::string("a\0b|\xC3\xA9", 6));
    store->SetInt("gone", 1);
    store->Delete("gone");

    KeyValueStore& s = Reopened();
    EXPECT_EQ(s.GetInt("level"), -7);
    EXPECT_EQ(s.GetFloat("volume"), 0.25f);
    EXPECT_EQ(s.GetText("status"), "0|2|1|");
    EXPECT_EQ(s.GetText("odd"), std::string("a\0b|\xC3\xA9", 6));
    EXPECT_FALSE(s.Has("gone"));
    EXPECT_TRUE(s.Has("level"));
    EXPECT_EQ(s.GetInt("gone", 42), 42);
    EXPECT_EQ(s.GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(s.GetText("missing", "none"), "none");
    s.SetInt("level", 3);
    EXPECT_EQ(Reopened().GetInt("level"), 3);
}

TEST_P(StoreBackends, ReadsValuesOfAnotherKindAsFarAsTheyGoWithOneWarning)
{
    struct Case {
        StoredValue stored;
        char readAs; // 'i', 'f' or 't'
        std::string expected;
        bool warns;
    };
    // A value converts only when it does so as a whole: "12abc" is not read as 12, nor 4.5 as 4,
    // and 99999999999 is beyond an int, so the default 99 comes back. An int read as a float is
    // the one case without a warning.
    const Case cases[] = {
        {std::string("12"), 'i', "12", true},
        {std::string("-3"), 'i', "-3", true},
        {std::string("12abc"), 'i', "99", true},
        {std::string(""), 'i', "99", true},
        {std::string("99999999999"), 'i', "99", true},
        {4.0f, 'i', "4", true},
        {4.5f, 'i', "99", true},
        {7, 'f', "7", false},
        {std::string("0.5"), 'f', "0.5", true},
        {std::string("half"), 'f', "99", true},
        {5, 't', "5", true},
        {0.5f, 't', "0.5", true},
    };
    for (const auto& c : cases) {
        store->Set("key", c.stored);
        KeyValueStore& s = Reopened();
        // Starts after the write and the reopening, so only lines caused by the read are counted.
        LogCapture log;
        std::string got;
        switch (c.readAs) {
        case 'i': got = std::to_string(s.GetInt("key", 99)); break;
        case 'f': got = std::to_string(s.GetFloat("key", 99.0f)); break;
        default: got = s.GetText("key", "99"); break;
        }
        // std::to_string prints a float with six decimals, so "7" has to become "7.000000" before
        // the two texts can match.
        const std::string expected = c.readAs == 'f' ? std::to_string(std::stof(c.expected)) : c.expected;
        EXPECT_EQ(got, expected) << "case expecting " << c.expected;
        ASSERT_EQ(log.Lines().size(), c.warns ? 1u : 0u) << "case expecting " << c.expected;
        if (c.warns) {
            EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
            EXPECT_NE(log.Lines()[0].text.find("\"key\""), std::string::npos) << log.Lines()[0].text;
        }
    }
}

TEST_P(StoreBackends, WarnsOncePerDamagedKeyUntilItIsWrittenAgain)
{
    store->SetText("current_level", "x");
    LogCapture log;
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(store->GetInt("current_level"), 0);
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              std::vector<std::string>{"saved data: key \"current_level\" holds the text \"x\" where an int belongs; reading 0"});
    store->SetInt("current_level", 4);
    EXPECT_EQ(store->GetInt("current_level"), 4);
    store->SetText("current_level", "y");
    store->GetInt("current_level");
    // The five reads gave one line and the good read of 4 gave none. Writing the key again made it
    // eligible for a new warning, which is the second line.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// Covers the TEST_P below as well, since GoogleTest expands the suite when the program starts, not
// at this line.
INSTANTIATE_TEST_SUITE_P(KeyValueStore, StoreBackends, ::testing::Values("memory", "sqlite"));

TEST_P(StoreBackends, ATransactionsWritesAreReadBackAtOnceAndLandTogetherAtItsEnd)
{
    store->SetInt("current_level", 4);
    store->SetInt("stale", 1);
    {
        KeyValueStore::Transaction outer(*store);
        store->SetInt("current_level", 5);
        {
            // The end of a nested transaction must not commit by itself; the writes wait for the
            // outer one.
            KeyValueStore::Transaction inner(*store);
            store->SetInt("win_count", 5);
            store->Delete("stale");
        }
        // Nothing has reached the file yet, but the game reads what it wrote.
        if (std::string(GetParam()) != "memory") {
            // A second connection sees only what was committed: still 4, no win_count, and the
            // stale key. It closes at the end of this block, so it can hold no lock when the outer
            // transaction commits.
            auto other = SqliteKeyValueStore::Open(folder.path / "prefs.db");
            EXPECT_EQ(other->GetInt("current_level"), 4);
            EXPECT_FALSE(other->Has("win_count"));
            EXPECT_TRUE(other->Has("stale"));
        }
        EXPECT_EQ(store->GetInt("current_level"), 5);
        EXPECT_EQ(store->GetInt("win_count"), 5);
        EXPECT_FALSE(store->Has("stale"));
        EXPECT_FALSE(store->Get("stale"));
    }
    // Reopening is possible only here, after the outer transaction has ended; inside the block it
    // would destroy the store the transaction refers to.
    KeyValueStore& s = Reopened();
    EXPECT_EQ(s.GetInt("current_level"), 5);
    EXPECT_EQ(s.GetInt("win_count"), 5);
    EXPECT_FALSE(s.Has("stale"));
}

TEST(SqliteKeyValueStore, ReadsOddCellsOfAHandEditedFileWithoutLosingTheRest)
{
    TempFolder folder;
    const fs::path file = folder.path / "prefs.db";
    { auto store = SqliteKeyValueStore::Open(file); store->SetInt("win_count", 9); }
    RawSql(file, "INSERT INTO prefs VALUES ('big', 9999999999), ('null', NULL), ('blob', x'307C317C')");

    auto store = SqliteKeyValueStore::Open(file);
    LogCapture log;
    // 9999999999 does not fit an int and NULL holds no value, so both give the default with one
    // warning each. The blob is read as text without a warning, which makes two in all.
    EXPECT_EQ(store->GetInt("big", -1), -1);
    EXPECT_EQ(store->GetInt("null", -1), -1);
    EXPECT_EQ(store->GetText("blob"), "0|1|");
    EXPECT_EQ(store->GetInt("win_count"), 9);
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
}

// A store file whose key "win_count" reads "aaa_count" in place, out of the table's order.
void KeysOutOfOrder(const fs::path& file)
{
    {
        // The block closes this store before the bytes are read, so the edit works on a finished
        // file.
        auto store = SqliteKeyValueStore::Open(file);
        store->SetInt("current_level", 127);
        store->SetInt("win_count", 127);
        store->SetText("theme_status", "2|1|0|");
    }
    std::string bytes = ReadFile(file);
    const auto at = bytes.find("win_count");
    ASSERT_NE(at, std::string::npos);
    // Three bytes replace three, so sizes and offsets in the page stay right. Only the order
    // breaks: "aaa_count" belongs before "current_level" but keeps the place of "win_count" after
    // it.
    bytes.replace(at, 3, "aaa");
    WriteFile(file, bytes);
}

// Each fixture is a store file that cannot be used as it is; the store must move it aside intact,
// say so once, and work on a fresh file.
TEST(SqliteKeyValueStore, MovesADamagedFileAsideAndStartsAfresh)
{
    // 400 texts of 200 bytes make 80,000 bytes, far more than the three pages of 4096 that the
    // overwriting case needs.
    auto healthyDatabase = [](const fs::path& file) {
        auto store = SqliteKeyValueStore::Open(file);
        for (int i = 0; i < 400; ++i)
            store->SetText("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"text file", [](const fs::path& f) { WriteFile(f, "current_level=3\nwin_count=2\n"); }},
        {"garbage after a database header",
         [](const fs::path& f) { WriteFile(f, std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a')); }},
        {"overwritten pages",
         [&](const fs::path& f) {
             healthyDatabase(f);
             std::string bytes = ReadFile(f);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Leaves the first page whole, with the database header in it, and also the first 8
             // bytes of the second. The damage runs to the end of the third page, so the file
             // still looks like a database when it is opened.
             for (std::size_t i = 4096 + 8; i < 3 * 4096; ++i)
                 bytes[i] = static_cast<char>(i * 131);
             WriteFile(f, bytes);
         }},
        {"foreign table of our name", [](const fs::path& f) { RawSql(f, "CREATE TABLE prefs (id INTEGER, data TEXT)"); }},
        // Every write would add a row that is never read: a win lost at the next start.
        {"our table without its primary key",
         [](const fs::path& f) { RawSql(f, "CREATE TABLE prefs (key TEXT, value); INSERT INTO prefs VALUES ('current_level', 3)"); }},
        {"integer keys", [](const fs::path& f) { RawSql(f, "CREATE TABLE prefs (key INTEGER PRIMARY KEY, value)"); }},
        // Passes quick_check; the lookups then miss the key.
        {"keys out of order", [](const fs::path& f) { KeysOutOfOrder(f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.path / "prefs.db";
        c.make(file);
        // Read before the store touches the file, to compare with the copy moved aside.
        const std::string before = ReadFile(file);

        LogCapture log;
        auto store = SqliteKeyValueStore::Open(file);
        ASSERT_TRUE(store);
        store->SetInt("current_level", 5);
        EXPECT_EQ(store->GetInt("current_level"), 5);

        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find("moved it to \"" + file.string() + ".corrupt-"), std::string::npos)
            << log.Lines()[0].text;
        fs::path aside;
        // A write-ahead log moved along with the database begins with the same name, so it is
        // passed over to find the database itself.
        for (const auto& name : FilesIn(folder.path))
            if (name.string().starts_with("prefs.db.corrupt-") && !name.string().ends_with("-wal"))
                aside = folder.path / name;
        ASSERT_FALSE(aside.empty());
        // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
        EXPECT_TRUE(ReadFile(aside) == before) << "the file moved aside is not the file found";
        // Closed first, so the 5 read next must come from the fresh file, and the new open must
        // accept that file.
        store.reset();
        EXPECT_EQ(SqliteKeyValueStore::Open(file)->GetInt("current_level"), 5);
    }
}

TEST(SqliteKeyValueStore, KeepsTheRowsADamagedFileStillHoldsWhenItIsMovedAside)
{
    TempFolder folder;
    const fs::path file = folder.path / "prefs.db";
    KeysOutOfOrder(file);
    LogCapture log;
    auto store = SqliteKeyValueStore::Open(file);
    ASSERT_TRUE(store);
    ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::Warning)[0].find("row not in PRIMARY KEY order"), std::string::npos) << log.Texts()[0];
    // All three rows are rescued, but the third now carries the key "aaa_count", which is why
    // win_count is absent below.
    EXPECT_NE(log.Texts(LogLevel::Warning)[0].find("with the 3 values that could still be read"), std::string::npos);
    EXPECT_EQ(store->GetInt("current_level"), 127);
    EXPECT_EQ(store->GetText("theme_status"), "2|1|0|");
    EXPECT_FALSE(store->Has("win_count"));
    store.reset();
    log.Clear();
    // The rebuilt file must open without a line, or each start would move it aside again.
    EXPECT_EQ(SqliteKeyValueStore::Open(file)->GetInt("current_level"), 127);
    EXPECT_TRUE(log.Lines().empty());
}

std::string NumberedKey(int i)
{
    // Padding to three digits makes text order equal number order, so 7 gives "k007" and
    // neighbouring numbers are neighbours in the table. The buffer holds up to six digits and the
    // ending zero.
    char key[8];
    std::snprintf(key, sizeof key, "k%03d", i);
    return key;
}

// The leaf page of the table that holds `key` (interior pages hold copies of some keys).
std::size_t LeafOf(const fs::path& file, const std::string& key)
{
    const std::string bytes = ReadFile(file);
    // Dividing and multiplying by 4096 gives the start of the page around a hit: 9000 gives 8192,
    // page 2 counted from zero. The first byte there tells the kind of page, and '\x0a' is a leaf
    // of an index b-tree. The first page is left out because it starts with the file header, which
    // frees 0 to mean not found.
    for (auto at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1))
        if (at >= 4096 && bytes[at / 4096 * 4096] == '\x0a')
            return at / 4096;
    return 0;
}

void BreakPage(const fs::path& file, std::size_t page)
{
    std::string bytes = ReadFile(file);
    // Takes the same zero-based page number that LeafOf returns; one wrong byte is enough to make
    // the whole page unreadable.
    bytes[page * 4096] = '\x7f'; // no kind of b-tree page
    WriteFile(file, bytes);
}

// Damage that appears while the game runs: the read that meets it must not lose the session.
TEST(SqliteKeyValueStore, AFileDamagedWhileInUseIsRebuiltFromItsReadableRowsAndTheSession)
{
    TempFolder folder;
    const fs::path file = folder.path / "prefs.db";
    {
        auto store = SqliteKeyValueStore::Open(file);
        // Puts all the writes in one commit. Being declared after the store, it ends first and
        // commits while the store is still open.
        KeyValueStore::Transaction together(*store);
        store->SetInt("current_level", 127);
        // Each text repeats one letter chosen by its number: 299 % 26 is 13, so k299 holds 200
        // times 'n'.
        for (int i = 0; i < 300; ++i)
            store->SetText(NumberedKey(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    auto store = SqliteKeyValueStore::Open(file);
    // This read is needed later: it makes the value known to the session, which is how it can
    // outlive the page it was stored on.
    ASSERT_EQ(store->GetInt("current_level"), 127);
    const std::size_t levelPage = LeafOf(file, "current_level"), lostPage = LeafOf(file, "k150"), lastPage = LeafOf(file, "k299");
    // Without these conditions the test would prove nothing: k150 needs a page apart from that of
    // current_level, and k299 must not share the page lost with k150.
    ASSERT_GT(levelPage, 0u);
    ASSERT_GT(lostPage, 0u);
    ASSERT_NE(lostPage, levelPage);
    ASSERT_NE(lastPage, lostPage);
    BreakPage(file, levelPage);
    BreakPage(file, lostPage);
    // Another program's write: the store's cached pages go, and its next read meets the damage.
    RawSql(file, "INSERT INTO prefs VALUES ('zzz', 1)");

    LogCapture log;
    // The read that meets the damage sets off the rebuild and then gives the default, since k150
    // sat on a broken page and had not been read in this session.
    EXPECT_EQ(store->GetText("k150", "lost"), "lost");
    ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error)[0];
    EXPECT_NE(log.Texts(LogLevel::Warning)[0].find("was damaged while in use"), std::string::npos);
    // Read earlier in the session, though its page is gone; and a row beyond the damage.
    EXPECT_EQ(store->GetInt("current_level"), 127);
    EXPECT_EQ(store->GetText("k299"), std::string(200, static_cast<char>('a' + 299 % 26)));
    // Written after the rebuild, to show that the open store now works on the new file.
    store->SetInt("win_count", 128);
    store.reset();

    log.Clear();
    auto again = SqliteKeyValueStore::Open(file);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
    EXPECT_EQ(again->GetInt("current_level"), 127);
    EXPECT_EQ(again->GetInt("win_count"), 128);
    EXPECT_EQ(again->GetText("k299"), std::string(200, static_cast<char>('a' + 299 % 26)));
    std::size_t aside = 0;
    for (const auto& name : FilesIn(folder.path))
        aside += name.string().starts_with("prefs.db.corrupt-") && !name.string().ends_with("-wal");
    // Still one file after the second open, so the rebuilt database was accepted and not moved
    // aside in turn.
    EXPECT_EQ(aside, 1u);
}

// A refused write inside a transaction takes the others back with it: a win is stored whole or not.
TEST(SqliteKeyValueStore, ATransactionLandsWholeOrNotAtAll)
{
    TempFolder folder;
    const fs::path file = folder.path / "prefs.db";
    auto store = SqliteKeyValueStore::Open(file);
    store->SetInt("current_level", 4);
    // Lets current_level through and refuses win_count alone, so the failure comes after a write
    // of the same transaction has already been made.
    RawSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'win_count' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    LogCapture log;
    {
        KeyValueStore::Transaction together(*store);
        store->SetInt("current_level", 5);
        store->SetInt("win_count", 5);
    }
    // The group gives one error line, and it names the key that was refused.
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Texts(LogLevel::Error)[0].starts_with(
        "saved data: cannot write, with the values stored with it, key \"win_count\" in \"" + file.string() + "\": refused"))
        << log.Texts(LogLevel::Error)[0];
    // The open session could answer from its own values; only a reopened store shows that the file
    // still holds 4 and not 5.
    store.reset();
    auto again = SqliteKeyValueStore::Open(file);
    EXPECT_EQ(again->GetInt("current_level"), 4);
    EXPECT_FALSE(again->Has("win_count"));
}

TEST(SqliteKeyValueStore, AFailedWriteIsAnErrorLineNamingTheKey)
{
    TempFolder folder;
    const fs::path file = folder.path / "prefs.db";
    auto store = SqliteKeyValueStore::Open(file);
    store->SetInt("win_count", 1);
    RawSql(file, "DROP TABLE prefs"); // pulled from under the open store

    LogCapture log;
    store->SetInt("win_count", 2);
    // The session goes on with what the game wrote.
    EXPECT_EQ(store->GetInt("win_count", -1), 2);
    EXPECT_EQ(store->GetInt("win_count", -1), 2);
    const auto errors = log.Texts(LogLevel::Error);
    // One line for the failed write and one for the first failed read. The second read adds none,
    // so a store that stays broken does not fill the log.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("saved data: cannot write key \"win_count\" in \"" + file.string() + "\": no such table"))
        << errors[0];
    EXPECT_TRUE(errors[1].starts_with("saved data: cannot read key \"win_count\"")) << errors[1];
}

TEST(SqliteKeyValueStore, FallsBackToMemoryWhenNoFileCanBeHad)
{
    TempFolder folder;
    // A plain file where a folder is needed: nothing can be created below it, whatever rights the
    // test runs with.
    WriteFile(folder.path / "not-a-folder", "x");
    const fs::path file = folder.path / "not-a-folder" / "prefs.db";
    LogCapture log;
    EXPECT_EQ(SqliteKeyValueStore::Open(file), nullptr);
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::Error)[0].find("not-a-folder"), std::string::npos);

    log.Clear();
    auto store = SqliteKeyValueStore::OpenOrFallBack(file);
    ASSERT_TRUE(store);
    EXPECT_NE(dynamic_cast<MemoryKeyValueStore*>(store.get()), nullptr);
    store->SetInt("win_count", 2);
    EXPECT_EQ(store->GetInt("win_count"), 2);
    // One line more than Open gave alone, so falling back to memory is reported as well.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

TEST(SqliteKeyValueStore, DefaultDirectoryFollowsTheEnvironment)
{
    using Env = std::map<std::string, std::string>;
    struct Case { Env env; const char* expected; };
    // The order of choice: CREASE_DATA_DIR as it stands, then XDG_DATA_HOME with "crease" added,
    // then the usual folder under HOME. An empty value counts as unset, and a relative
    // XDG_DATA_HOME is passed over. With none of them the result is an empty path.
    const Case cases[] = {
        {{{"CREASE_DATA_DIR", "/tmp/d"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/tmp/d"},
        {{{"CREASE_DATA_DIR", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/crease"},
        {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/share/crease"},
        {{{"HOME", "/h"}}, "/h/.local/share/crease"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // Stands in for getenv, with null for an unset name, so the test need not change the real
        // environment. The pointers stay valid because the case outlives the call.
        auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(SqliteKeyValueStore::DefaultDirectory(lookup), fs::path(c.expected));
    }

    TempFolder folder;
    // This folder does not exist yet, so OpenDefault has to create it before the database.
    const std::string dataDir = (folder.path / "data").string();
    {
        auto store = SqliteKeyValueStore::OpenDefault([&](const char* name) -> const char* {
            return std::string(name) == "CREASE_DATA_DIR" ? dataDir.c_str() : nullptr;
        });
        ASSERT_NE(dynamic_cast<SqliteKeyValueStore*>(store.get()), nullptr);
        store->SetInt("win_count", 1);
    }
    EXPECT_TRUE(fs::exists(folder.path / "data" / "prefs.db"));
    LogCapture log;
    // With no variable set there is no place for a file: a memory store comes back, with one error
    // line.
    auto nowhere = SqliteKeyValueStore::OpenDefault([](const char*) -> const char* { return nullptr; });
    EXPECT_NE(dynamic_cast<MemoryKeyValueStore*>(nowhere.get()), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

// Stored text in a warning line: quoted, never more than a line, never megabytes.
TEST(KeyValueStore, QuotedTextIsEscapedAndCut)
{
    // The limit is 60 bytes of text, counted before escaping is added. 59 letters and a two-byte
    // character make 61, and a cut at 60 would split the character, so 59 are kept. The note gives
    // the full length in bytes.
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nerror: forged\r", "\"line\\x0aerror: forged\\x0d\""},
        {std::string(60, 'a'), "\"" + std::string(60, 'a') + "\""},
        {std::string(61, 'a'), "\"" + std::string(60, 'a') + "\" (cut: 61 bytes in all)"},
        // not cut inside a character
        {std::string(59, 'a') + "\u00e9", "\"" + std::string(59, 'a') + "\" (cut: 61 bytes in all)"},
        {std::string(4'000'000, 'x'), "\"" + std::string(60, 'x') + "\" (cut: 4000000 bytes in all)"},
    };
    // The label is shortened so that a failure in the last case does not add the four million
    // characters once more.
    for (const auto& c : cases)
        EXPECT_EQ(KeyValueStore::Quoted(c.text), c.quoted) << c.text.substr(0, 20);
}

TEST(KeyValueStore, CurrentIsAMemoryStoreUntilThePlatformInstallsOne)
{
    auto installed = std::make_shared<MemoryKeyValueStore>();
    // The current store belongs to the whole program, so the previous one is kept and put back at
    // the end; otherwise later tests would inherit this one.
    auto before = KeyValueStore::SetCurrent(installed);
    ASSERT_TRUE(before);
    EXPECT_EQ(&KeyValueStore::Current(), installed.get());
    KeyValueStore::Current().SetInt("a", 1);
    // Passing null returns the store being replaced and leaves a usable one in place, without the
    // key written above.
    EXPECT_EQ(KeyValueStore::SetCurrent(nullptr), installed);
    EXPECT_NE(&KeyValueStore::Current(), installed.get());
    EXPECT_FALSE(KeyValueStore::Current().Has("a"));
    KeyValueStore::SetCurrent(before);
}

} // namespace
} // namespace crease
