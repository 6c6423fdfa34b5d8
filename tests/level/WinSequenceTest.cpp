#include "LevelControllerWorld.h"

#include "core/Format.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"

#include <algorithm>
#include <limits>

namespace crease::test {
namespace {

class WinSequenceTest : public LevelControllerWorld {
protected:
    // Folds the level's second line after its first and steps until the win has been posted.
    void WinLevel()
    {
        TapAt(1.0f, 1.0f);
        Wait(0.4);
        TapAt(3.0f, 1.0f);
        for (int i = 0; i < 60 && !controller->isLevelPlaying; ++i)
            Frame();
        ASSERT_TRUE(controller->isLevelPlaying);
    }
    // The full-colour copy of the finished picture: a root object made from the flat picture.
    MeshRenderer* PictureCopy() const
    {
        for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>())
            if (r->transform()->parent() == nullptr && r->gameObject()->name.starts_with("MainImage"))
                return r;
        return nullptr;
    }
    static std::size_t IndexOf(const std::vector<LogId>& lines, LogId id)
    {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), id) - lines.begin());
    }
};

TEST_F(WinSequenceTest, RecordsTheWinAtOnceCelebratesAndMovesOnAfterTheEnlargement)
{
    PlayerPrefsManager::currentLevel(4); // the fifth level: the ad policy's level gate is passed
    AdsManager::lastTimeShowInterstitial = -1000.0f;
    StartController();
    ASSERT_EQ(LevelName(), "Level2");
    LogCapture log;
    WinLevel();
    BaseLevel* won = Level();

    // Saved before any animation, so leaving now keeps the win.
    EXPECT_EQ(store->GetInt(PlayerPrefsManager::PLAYER_CURRENT_LEVEL, -1), 5);
    EXPECT_EQ(store->GetInt(PlayerPrefsManager::WIN_COUNT, -1), 1);
    const std::vector<LogId> lines = log.Ids();
    EXPECT_LT(IndexOf(lines, LogId::Win), IndexOf(lines, LogId::ShowInterstitial));
    EXPECT_LT(IndexOf(lines, LogId::ShowInterstitial), IndexOf(lines, LogId::EndWin));
    EXPECT_LT(IndexOf(lines, LogId::EndWin), lines.size());
    EXPECT_TRUE(confetti->gameObject()->activeSelf());
    EXPECT_TRUE(confetti->isPlaying());

    MeshRenderer* copy = PictureCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->castShadows);
    ASSERT_TRUE(copy->material);
    EXPECT_EQ(copy->material->name, "Outline");
    EXPECT_TRUE(copy->material->mainTexture());
    EXPECT_FLOAT_EQ(copy->transform()->position().z, -0.1f);
    MeshRenderer* flat = won->_meshFolder->mainImageMesh->gameObject()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(flat->material);
    EXPECT_EQ(flat->material->name, "Black");
    EXPECT_EQ(flat->material->mainTexture(), copy->material->mainTexture());
    EXPECT_FLOAT_EQ(flat->transform()->position().z, -0.06f);

    // Taps during the celebration fold nothing and only hide the hint.
    hint->SetActive(true);
    TapAt(1.0f, 1.0f);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(won->foldedlines.size(), 2u);

    Frames(2);
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[0], (TelemetryManager::Event{"win", {{"level", 5}}}));
    EXPECT_EQ(analytics->events[1],
              (TelemetryManager::Event{"ads_interstitial", {{"level", 5}, {"why", "Next Level"}}}));

    Wait(1.5);
    EXPECT_NEAR(won->transform()->position().y, -8.0f, 1e-4);
    EXPECT_NEAR(won->transform()->eulerAngles().z, 170.0f, 1e-2);
    EXPECT_NEAR(copy->transform()->position().x, 0.0f, 1e-5);
    EXPECT_NEAR(copy->transform()->position().y, 0.0f, 1e-5);
    EXPECT_EQ(Level(), won);
    EXPECT_TRUE(controller->isLevelPlaying);

    Wait(0.5);
    Frame();
    EXPECT_FALSE(controller->isLevelPlaying);
    EXPECT_EQ(LevelName(), "Level3");
    EXPECT_EQ(levelText->text, "LEVEL 6");
    EXPECT_EQ(PictureCopy(), nullptr);
    EXPECT_EQ(engine.FindObjectsOfType<BaseLevel>().size(), 1u);
}

// Counters damaged to the ends of the int: the level shown, a win and a skip stay in range.
struct CounterEnd {
    int stored;
    int read;
    const char* shown;
    int afterWin;
};

class CounterEndsTest : public WinSequenceTest, public ::testing::WithParamInterface<CounterEnd> {};

TEST_P(CounterEndsTest, NeitherOverflowNorShowNegative)
{
    const CounterEnd& c = GetParam();
    store->SetInt(PlayerPrefsManager::PLAYER_CURRENT_LEVEL, c.stored);
    store->SetInt(PlayerPrefsManager::WIN_COUNT, c.stored);
    LogCapture log;
    StartController();
    EXPECT_EQ(levelText->text, c.shown);
    WinLevel();
    EXPECT_EQ(store->Get(PlayerPrefsManager::PLAYER_CURRENT_LEVEL), StoredValue(c.afterWin));
    EXPECT_EQ(store->Get(PlayerPrefsManager::WIN_COUNT), StoredValue(c.afterWin));
    std::vector<std::string> warnings = log.Texts(LogLevel::Warning);
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            Format("saved data: key \"current_level\" holds {0}, outside 0 to 99999999; reading {1}", c.stored, c.read),
                            Format("saved data: key \"win_count\" holds {0}, outside 0 to 99999999; reading {1}", c.stored, c.read)}));
    Wait(2.0);
    controller->SkipLevel();
    EXPECT_EQ(store->Get(PlayerPrefsManager::PLAYER_CURRENT_LEVEL), StoredValue(std::min(c.afterWin + 1, PlayerPrefsManager::MAX_COUNT)));
}

INSTANTIATE_TEST_SUITE_P(WinSequence, CounterEndsTest,
                         ::testing::Values(CounterEnd{std::numeric_limits<int>::max(), PlayerPrefsManager::MAX_COUNT, "LEVEL 100000000",
                                                      PlayerPrefsManager::MAX_COUNT},
                                           CounterEnd{std::numeric_limits<int>::min(), 0, "LEVEL 1", 1}, CounterEnd{-5, 0, "LEVEL 1", 1}));

// A skip's reward arriving during the celebration would otherwise fall on the level after the
// one won, which the player would never see.
TEST_F(WinSequenceTest, ASkipDuringTheCelebrationIsRefusedAndTheNextLevelIsShown)
{
    PlayerPrefsManager::currentLevel(4);
    StartController();
    WinLevel();
    BaseLevel* won = Level();
    controller->SkipLevel();
    Frame();
    EXPECT_EQ(Level(), won);
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 5);

    Wait(2.1);
    EXPECT_FALSE(controller->isLevelPlaying);
    EXPECT_EQ(LevelName(), "Level3");
    EXPECT_EQ(levelText->text, "LEVEL 6");
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 5);
    EXPECT_EQ(PlayerPrefsManager::winCount(), 1);
    EXPECT_EQ(engine.FindObjectsOfType<BaseLevel>().size(), 1u);
}

// Nothing to enlarge must not leave the game stuck on the won level.
TEST_F(WinSequenceTest, ALevelWithoutAFlatPictureStillMovesOnAfterTwoSeconds)
{
    StartController();
    Level()->_meshFolder->mainImageMesh = nullptr;
    WinLevel();
    EXPECT_EQ(PictureCopy(), nullptr);
    Wait(1.9);
    EXPECT_EQ(LevelName(), "Level1");
    Wait(0.2);
    EXPECT_FALSE(controller->isLevelPlaying);
    EXPECT_EQ(LevelName(), "Level2");
}

// Records which keys each write to the store carried, one entry per commit.
class CommitLog : public MemoryKeyValueStore {
public:
    std::vector<std::vector<std::string>> commits;

protected:
    void Store(std::string_view key, const StoredValue& value) override
    {
        commits.push_back({std::string(key)});
        MemoryKeyValueStore::Store(key, value);
    }
    void StoreAll(const std::vector<Write>& writes) override
    {
        commits.emplace_back();
        for (const auto& [key, value] : writes) {
            commits.back().push_back(key);
            ASSERT_TRUE(value);
            MemoryKeyValueStore::Store(key, *value);
        }
    }
};

struct CommitCase {
    const char* name;
    int winsBefore;
    int owed;
    friend void PrintTo(const CommitCase& c, std::ostream* os) { *os << c.name; }
};

class WinCommitTest : public WinSequenceTest, public ::testing::WithParamInterface<CommitCase> {};

// A stop between two writes of one win used to leave the level advanced and the win uncounted,
// or the theme's threshold passed with its panel never shown.
TEST_P(WinCommitTest, AWinsCountersAndThePanelItOwesAreOneCommit)
{
    const CommitCase& c = GetParam();
    auto commits = std::make_shared<CommitLog>();
    KeyValueStore::SetCurrent(commits);
    PlayerPrefsManager::currentLevel(c.winsBefore);
    PlayerPrefsManager::winCount(c.winsBefore);
    StartController();
    commits->commits.clear();
    WinLevel();
    const auto win = std::find_if(commits->commits.begin(), commits->commits.end(), [](const auto& keys) {
        return std::find(keys.begin(), keys.end(), PlayerPrefsManager::PLAYER_CURRENT_LEVEL) != keys.end();
    });
    ASSERT_NE(win, commits->commits.end());
    std::vector<std::string> expected{PlayerPrefsManager::PLAYER_CURRENT_LEVEL, PlayerPrefsManager::WIN_COUNT};
    if (c.owed != 0)
        expected.push_back(PlayerPrefsManager::THEME_UNLOCK_OWED);
    EXPECT_EQ(*win, expected);
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), c.winsBefore + 1);
    EXPECT_EQ(PlayerPrefsManager::winCount(), c.winsBefore + 1);
    EXPECT_EQ(PlayerPrefsManager::themeUnlockOwed(), c.owed);
    Wait(2.1);
    EXPECT_EQ(unlockPanel->gameObject()->activeSelf(), c.owed != 0);
    if (c.owed != 0) {
        // The panel's opening settles what was owed in the commit that marks the theme reached.
        EXPECT_EQ(commits->commits.back(),
                  (std::vector<std::string>{PlayerPrefsManager::THEME_STATUS, PlayerPrefsManager::THEME_UNLOCK_OWED}));
        EXPECT_EQ(PlayerPrefsManager::themeUnlockOwed(), 0);
        EXPECT_EQ(PlayerPrefsManager::themeStatusArr()[1], PlayerPrefsManager::THEME_REACHED);
    }
}

// Themes are reached on the second and the ninth win; the rate-us panel wins over the ninth's,
// so no unlock panel is owed for it, as none would open.
INSTANTIATE_TEST_SUITE_P(Wins, WinCommitTest,
                         ::testing::Values(CommitCase{"Plain", 3, 0}, CommitCase{"ReachingATheme", 1, 1},
                                           CommitCase{"RateUsOverATheme", 8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OwedCase {
    const char* name;
    const char* statuses;
    int owed;
    bool opens;
    int owedAfter;
    friend void PrintTo(const OwedCase& c, std::ostream* os) { *os << c.name; }
};

class OwedPanelTest : public WinSequenceTest, public ::testing::WithParamInterface<OwedCase> {};

// The next start after a stop that fell between the theme-reaching win and its panel.
TEST_P(OwedPanelTest, AnOwedUnlockPanelOpensAtTheNextStart)
{
    const OwedCase& c = GetParam();
    PlayerPrefsManager::currentLevel(2);
    PlayerPrefsManager::winCount(2);
    store->SetText(PlayerPrefsManager::THEME_STATUS, c.statuses);
    PlayerPrefsManager::themeUnlockOwed(c.owed);
    StartController();
    Wait(0.4);
    EXPECT_EQ(unlockPanel->gameObject()->activeSelf(), c.opens);
    EXPECT_EQ(PlayerPrefsManager::themeUnlockOwed(), c.owedAfter);
    EXPECT_EQ(LevelName(), "Level3");
    EXPECT_FALSE(controller->isLevelPlaying);
    if (!c.opens)
        return;
    EXPECT_EQ(unlockPanel->unlockThemeIndex, 1);
    EXPECT_EQ(PlayerPrefsManager::themeStatusArr()[1], PlayerPrefsManager::THEME_REACHED);
    unlockPanel->Hide();
    Wait(0.5);
    EXPECT_FALSE(unlockPanel->gameObject()->activeSelf());
    // Closed as after a win: the level stays, the bar moves on to the third theme.
    EXPECT_EQ(LevelName(), "Level3");
    EXPECT_EQ(themeProgress->pickedIndex, 2);
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 2);
}

INSTANTIATE_TEST_SUITE_P(Starts, OwedPanelTest,
                         ::testing::Values(OwedCase{"OwedAndLocked", "0|0|0|", 1, true, 0},
                                           OwedCase{"ReachedSince", "0|1|0|", 1, false, 0},
                                           OwedCase{"NoSuchTheme", "0|0|0|", 7, false, 7},
                                           OwedCase{"NothingOwed", "0|0|0|", 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PromptCase {
    const char* name;
    int winsBefore;
    bool rateUs;
    bool unlock;
    friend void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }
};

class WinPromptTest : public WinSequenceTest, public ::testing::WithParamInterface<PromptCase> {};

// Themes are reached on the second and the ninth win; the ninth is also the rate-us win.
TEST_P(WinPromptTest, TheNextLevelWaitsForThePanelOfThisWin)
{
    const PromptCase& c = GetParam();
    PlayerPrefsManager::winCount(c.winsBefore);
    StartController();
    WinLevel();
    Wait(2.0);
    Frame();
    EXPECT_EQ(rateUs->gameObject()->activeSelf(), c.rateUs);
    EXPECT_EQ(unlockPanel->gameObject()->activeSelf(), c.unlock);
    if (c.rateUs || c.unlock) {
        EXPECT_TRUE(controller->isLevelPlaying);
        EXPECT_EQ(LevelName(), "Level1");
        if (c.rateUs)
            rateUs->Hide();
        else
            unlockPanel->Hide();
        Wait(0.5);
    }
    EXPECT_FALSE(rateUs->gameObject()->activeSelf());
    EXPECT_FALSE(unlockPanel->gameObject()->activeSelf());
    EXPECT_FALSE(controller->isLevelPlaying);
    EXPECT_EQ(LevelName(), "Level2");
}

INSTANTIATE_TEST_SUITE_P(Wins, WinPromptTest,
                         ::testing::Values(PromptCase{"RateUsOverTheme", 8, true, false},
                                           PromptCase{"ThemeUnlock", 1, false, true},
                                           PromptCase{"NoPanel", 4, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace crease::test
