#include "LevelControllerWorld.h"

#include "core/LevelCode.h"
#include "level/LevelMoments.h"
#include "level/SharedLevel.h"
#include "progress/MadeHereLevels.h"

#include <algorithm>
#include <map>
#include <optional>

// Replays of won levels, as the album asks for them: played and celebrated like any level, and
// nothing the player keeps is touched.
namespace crease::test {
namespace {

// The memory store, writing down every key written to it.
class RecordingStore : public MemoryKeyValueStore {
public:
    std::vector<std::string> written;

protected:
    void Store(std::string_view key, const StoredValue& value) override
    {
        written.emplace_back(key);
        MemoryKeyValueStore::Store(key, value);
    }
};

// Every key the game keeps (and the test also sees that no key at all is written).
const char* const kKeys[] = {
    PlayerPrefsManager::PLAYER_CURRENT_LEVEL, PlayerPrefsManager::WIN_COUNT,      PlayerPrefsManager::MUSIC_SETTING,
    PlayerPrefsManager::SOUND_SETTING,        PlayerPrefsManager::VIBRATION_SETTING, PlayerPrefsManager::THEME_STATUS,
    PlayerPrefsManager::SELECTED_THEME,       PlayerPrefsManager::REMOVE_ADS,     PlayerPrefsManager::REWARDED_COUNT,
    PlayerPrefsManager::FIRST_SETTING,        PlayerPrefsManager::HINT_STOCK,     LevelMoments::FAIL_HINT_COUNT,
};

class ReplayTest : public LevelControllerWorld {
protected:
    void SetUp() override
    {
        LevelControllerWorld::SetUp();
        KeyValueStore::SetCurrent(recording);
        // The next real win is the ninth: it would reach the third theme and ask for the rating;
        // the fifth level is past the ad policy's level gate and the interstitial clock is long past.
        PlayerPrefsManager::currentLevel(4);
        PlayerPrefsManager::winCount(8);
        PlayerPrefsManager::themeStatusArr({2, 1, 0});
        PlayerPrefsManager::music(1);
        PlayerPrefsManager::hintStock({2, 20000});
        AdsManager::lastTimeShowInterstitial = -1000.0f;
    }

    std::map<std::string, std::optional<StoredValue>> Saved()
    {
        std::map<std::string, std::optional<StoredValue>> out;
        for (const char* key : kKeys)
            out[key] = recording->Get(key);
        return out;
    }

    void FoldBothAndCelebrate()
    {
        FoldBoth();
        ASSERT_TRUE(controller->isLevelPlaying);
        Wait(2.1);
    }

    std::shared_ptr<RecordingStore> recording = std::make_shared<RecordingStore>();
    int ended = 0;
};

TEST_F(ReplayTest, AReplayedWinIsCelebratedAndChangesNothingSaved)
{
    StartController();
    ASSERT_EQ(LevelName(), "Level2");
    const auto before = Saved();
    recording->written.clear();
    const std::vector<int> themes = PlayerPrefsManager::themeStatusArr();
    const float sliderBefore = slider->value();

    ASSERT_TRUE(controller->ReplayLevel(0, [this] { ++ended; }));
    EXPECT_EQ(LevelName(), "Level1");
    EXPECT_EQ(levelText->text, "LEVEL 1");
    EXPECT_TRUE(controller->IsReplaying());
    LogCapture log;
    FoldBoth();
    ASSERT_TRUE(controller->isLevelPlaying);
    // Celebrated like any win.
    EXPECT_TRUE(confetti->isPlaying());
    EXPECT_EQ(log.Count(LogId::EndWin), 1u);
    EXPECT_EQ(log.Count(LogId::ShowInterstitial), 0u);
    Wait(2.1);

    // Back on the player's own level, the album told once; no prompt of a real win.
    EXPECT_FALSE(controller->isLevelPlaying);
    EXPECT_FALSE(controller->IsReplaying());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(LevelName(), "Level2");
    EXPECT_EQ(levelText->text, "LEVEL 5");
    EXPECT_FALSE(rateUs->gameObject()->activeSelf());
    EXPECT_FALSE(unlockPanel->gameObject()->activeSelf());
    EXPECT_EQ(engine.FindObjectsOfType<BaseLevel>().size(), 1u);

    // Nothing the player keeps has moved: no key written, every value as it was, the theme bar,
    // the ad clock and the analytics untouched.
    EXPECT_EQ(recording->written, std::vector<std::string>{});
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(PlayerPrefsManager::themeStatusArr(), themes);
    EXPECT_EQ(slider->value(), sliderBefore);
    EXPECT_EQ(AdsManager::lastTimeShowInterstitial, -1000.0f);
    Frames(3);
    for (const auto& event : analytics->events)
        EXPECT_TRUE(event.first != "win" && event.first != "ads_interstitial") << event.first;

    // The player's own next win still counts in full: the ninth win asks for the rating.
    FoldBothAndCelebrate();
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 5);
    EXPECT_EQ(PlayerPrefsManager::winCount(), 9);
    EXPECT_TRUE(rateUs->gameObject()->activeSelf());
    EXPECT_NE(AdsManager::lastTimeShowInterstitial, -1000.0f);
    EXPECT_EQ(ended, 1);
}

TEST_F(ReplayTest, ASkipLeavesTheReplayAndARestartReplaysItAgain)
{
    StartController();
    const auto before = Saved();
    recording->written.clear();
    ASSERT_TRUE(controller->ReplayLevel(2, [this] { ++ended; }));
    EXPECT_EQ(LevelName(), "Level3");
    TapAt(1.0f, 1.0f);
    Wait(0.4);
    ASSERT_EQ(Level()->foldedlines, std::vector<int>{0});

    controller->ResetLevel();
    Frame();
    EXPECT_TRUE(controller->IsReplaying());
    EXPECT_EQ(LevelName(), "Level3");
    EXPECT_EQ(Level()->foldedlines, std::vector<int>{});

    controller->SkipLevel();
    Frame();
    EXPECT_FALSE(controller->IsReplaying());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(LevelName(), "Level2");
    EXPECT_EQ(levelText->text, "LEVEL 5");
    EXPECT_EQ(recording->written, std::vector<std::string>{});
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(engine.FindObjectsOfType<BaseLevel>().size(), 1u);
}

TEST_F(ReplayTest, NoReplayStartsDuringAWin)
{
    StartController();
    FoldBoth();
    ASSERT_TRUE(controller->isLevelPlaying);
    EXPECT_FALSE(controller->ReplayLevel(0, [this] { ++ended; }));
    EXPECT_FALSE(controller->IsReplaying());
    controller->LeaveReplay();
    Wait(2.1);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 5);
}

// Levels kept in the album play through the shared-level path; a builder that gives the first
// template stands in for the compiler, which sits above this layer.
class MadeHereReplayTest : public ReplayTest {
protected:
    void SetUp() override
    {
        ReplayTest::SetUp();
        const std::filesystem::path level1 = root / "Levels/Level1.json";
        SharedLevel::SetBuilder([level1](Engine&, std::string_view, const std::string&, nlohmann::json& document,
                                         std::string&) {
            document = nlohmann::json::parse(std::ifstream(level1));
            return true;
        });
    }
    void TearDown() override
    {
        SharedLevel::SetBuilder(nullptr);
        SharedLevel::Clear();
        ReplayTest::TearDown();
    }
    void StartWithBar()
    {
        StartController();
        GameObject* bar = engine.CreateGameObject("Replay Bar");
        controller->replayObject = bar;
        controller->replayTitle = engine.CreateGameObject("Label", bar->transform())->AddComponent<Text>();
        saveButton = engine.CreateGameObject("Save Shared", bar->transform());
        controller->saveSharedObject = saveButton;
        bar->SetActive(false);
    }
    const std::string code = LevelCode::Encode(R"({"name": "Kite"})");
    GameObject* saveButton = nullptr;
};

TEST_F(MadeHereReplayTest, ALevelKeptInTheAlbumIsCelebratedAndChangesNothingSaved)
{
    std::string error;
    ASSERT_TRUE(MadeHereLevels::Add(code, error)) << error;
    StartWithBar();
    const auto before = Saved();
    recording->written.clear();
    std::string notice;
    ASSERT_TRUE(controller->PlayLevelCode(code, "Kite", [this] { ++ended; }, notice)) << notice;
    EXPECT_TRUE(controller->IsPlayingSharedLevel());
    EXPECT_EQ(levelText->text, "Kite");
    EXPECT_EQ(controller->replayTitle->text, "MADE HERE");
    EXPECT_FALSE(saveButton->activeSelf()) << "it is kept already";
    FoldBothAndCelebrate();

    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(controller->IsReplaying());
    EXPECT_EQ(LevelName(), "Level2");
    EXPECT_EQ(levelText->text, "LEVEL 5");
    EXPECT_EQ(recording->written, std::vector<std::string>{});
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(AdsManager::lastTimeShowInterstitial, -1000.0f);
    EXPECT_FALSE(rateUs->gameObject()->activeSelf());
    Frames(3);
    for (const auto& event : analytics->events)
        EXPECT_TRUE(event.first != "win" && event.first != "ads_interstitial") << event.first;
    EXPECT_EQ(MadeHereLevels::List().size(), 1u);
}

TEST_F(MadeHereReplayTest, ALevelFromALinkCanBeKeptOnceAndThatWritesOnlyTheAlbumsKey)
{
    StartWithBar();
    const auto before = Saved();
    recording->written.clear();
    SharedLevel::Offer(code);
    Frame();
    ASSERT_TRUE(controller->IsPlayingSharedLevel());
    EXPECT_EQ(levelText->text, "SHARED LEVEL");
    EXPECT_EQ(controller->replayTitle->text, "SHARED");
    ASSERT_TRUE(saveButton->activeSelf());

    LogCapture log;
    controller->SaveSharedLevel();
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Shared level: saved to the album"});
    EXPECT_FALSE(saveButton->activeSelf());
    EXPECT_EQ(recording->written, std::vector<std::string>{MadeHereLevels::KEY});
    ASSERT_EQ(MadeHereLevels::List().size(), 1u);
    EXPECT_EQ(MadeHereLevels::List()[0].name, "Kite");
    controller->SaveSharedLevel();
    EXPECT_EQ(recording->written.size(), 1u) << "kept once";

    // The win is a shared level's: nothing of the player's moves. The bar goes for the win's title.
    FoldBoth();
    ASSERT_TRUE(controller->isLevelPlaying);
    EXPECT_FALSE(controller->replayObject->activeSelf());
    Wait(2.1);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(recording->written.size(), 1u);
    EXPECT_EQ(LevelName(), "Level2");
    // Offered again from a link, it is known to be kept.
    SharedLevel::Offer(code);
    Frame();
    ASSERT_TRUE(controller->IsPlayingSharedLevel());
    EXPECT_FALSE(saveButton->activeSelf());
    controller->LeaveReplay();
    Frame();
    EXPECT_FALSE(controller->replayObject->activeSelf());
}

} // namespace
} // namespace crease::test
