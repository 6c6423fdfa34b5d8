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
    static std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& text)
    {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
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
    const std::vector<std::string> lines = log.Texts();
    EXPECT_LT(IndexOf(lines, "Wining"), IndexOf(lines, "ShowInterstitial---------------------------"));
    EXPECT_LT(IndexOf(lines, "ShowInterstitial---------------------------"), IndexOf(lines, "end win"));
    EXPECT_LT(IndexOf(lines, "end win"), lines.size());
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
