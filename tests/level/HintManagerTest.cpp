/*
 * Plays the hint button through a real level controller, with a local ad network and a fixed day
 * in place of the outside services. StartHints wires a HintManager to bare scene objects; a test
 * then presses the button, taps the sheet by coordinates and lets frames or seconds pass. Results
 * are read from the hint line, the stock and caption texts, the saved stock and the logged events.
 * Preferences that a test needs must be written before StartHints, and changes to the level's fold
 * lines after it, once the level exists.
 */
#include "LevelControllerWorld.h"

#include "engine/Text.h"
#include "level/HintManager.h"
#include "level/LineRenderComponent.h"
#include "progress/HintStock.h"
#include "services/AdMediationSdk.h"
#include "services/LocalAdNetwork.h"
#include "services/Settings.h"

#include <algorithm>

// The hint button on the two-line level: what it lights, what it costs, when the light goes out.
namespace crease::test {
namespace {

// Adds to the controller world the scene objects the hint button works on, and swaps the
// process-wide settings, ad network and day source for the length of a test.
class HintManagerTest : public LevelControllerWorld {
protected:
    void SetUp() override
    {
        Settings settings;
        settings.rewardedAdId = "rewarded-unit";
        Settings::SetCurrent(settings);
        AdsManager::onRewardComplete = nullptr;
        // A rewarded video takes 1 second to load and 5 to play; the waits of 1.5 and 5.5 seconds
        // below are chosen to pass these.
        network = std::make_shared<LocalAdNetwork>(LocalAdNetworkConfig{
            .initDelaySeconds = 0.0, .interstitialLoadDelaySeconds = 1.0, .rewardedLoadDelaySeconds = 1.0, .adSeconds = 5.0});
        AdMediationSdk::SetCurrent(network);
        // Pins the day, so the saved stock can be compared exactly: {2, 20000} is two hints left,
        // dated day 20000.
        HintStock::SetDaySource([] { return 20000; });
        LevelControllerWorld::SetUp();
    }
    void TearDown() override
    {
        // The world goes down first, while the ad network and settings it was built with are still
        // in place; then the statics are reset for the next test.
        LevelControllerWorld::TearDown();
        HintStock::SetDaySource(nullptr);
        AdMediationSdk::SetCurrent(nullptr);
        Settings::SetCurrent(Settings{});
        AdsManager::onRewardComplete = nullptr;
    }

    void StartHints()
    {
        StartController();
        GameObject* line = engine.CreateGameObject("Hint Line");
        hintLine = line->AddComponent<LineRenderer>();
        // The line starts switched off because Lit() reads nothing but its active flag.
        line->SetActive(false);
        stock = engine.CreateGameObject("Stock")->AddComponent<Text>();
        video = engine.CreateGameObject("Video");
        caption = engine.CreateGameObject("Caption")->AddComponent<Text>();
        hints = engine.CreateGameObject("HintManager")->AddComponent<HintManager>();
        hints->levelController = controller;
        hints->hintLine = hintLine;
        hints->stockText = stock;
        hints->stockBadge = stock->gameObject();
        hints->videoIcon = video;
        hints->caption = caption;
        // One frame lets the manager bring the stock text and icons up to date before a test reads
        // them.
        Frame();
    }

    std::vector<TelemetryManager::Event> Logged(const std::string& name) const
    {
        // An event may already have reached analytics or still wait in the log queue, so both are
        // gathered before filtering by name.
        std::vector<TelemetryManager::Event> all = analytics->events;
        all.insert(all.end(), TelemetryManager::logQueue().begin(), TelemetryManager::logQueue().end());
        std::erase_if(all, [&](const TelemetryManager::Event& e) { return e.first != name; });
        return all;
    }
    bool Lit() const { return hintLine->gameObject()->activeSelf(); }

    std::shared_ptr<LocalAdNetwork> network;
    HintManager* hints = nullptr;
    LineRenderer* hintLine = nullptr;
    Text* stock = nullptr;
    GameObject* video = nullptr;
    Text* caption = nullptr;
};

TEST_F(HintManagerTest, AHintFromTheStockLightsTheNextLineUntilItIsTapped)
{
    PlayerPrefsManager::currentLevel(1);
    StartHints();
    EXPECT_EQ(stock->text, "3");
    EXPECT_FALSE(video->activeSelf());
    EXPECT_FALSE(Lit());

    hints->OnClickHint();
    EXPECT_EQ(hints->current(), (Hint{HintKind::Fold, 0}));
    EXPECT_EQ(stock->text, "2");
    EXPECT_EQ(PlayerPrefsManager::hintStock(), (std::vector<int>{2, 20000}));
    EXPECT_EQ(Logged("hint"), (std::vector<TelemetryManager::Event>{{"hint", {{"level", 1}}}}));
    ASSERT_TRUE(Lit());
    EXPECT_TRUE(caption->gameObject()->activeSelf());
    EXPECT_EQ(caption->text, "FOLD THE GLOWING LINE");
    EXPECT_FALSE(hintLine->dashed);
    // Over line 0's own drawing (x = 1), a little nearer the viewer.
    const LineRenderer* shown = Level()->lineRenderComponent->lineRenderDict.at(0).Get();
    ASSERT_EQ(hintLine->positions.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(hintLine->positions[i].x, shown->positions[i].x);
        EXPECT_FLOAT_EQ(hintLine->positions[i].y, shown->positions[i].y);
        EXPECT_LT(hintLine->positions[i].z, shown->positions[i].z);
    }
    // It pulses.
    std::vector<float> widths;
    // Sixty frames have to take in both the thinnest and the widest point of the pulse, or the
    // bounds below fail.
    for (int i = 0; i < 60; ++i) {
        Frame();
        widths.push_back(hintLine->width);
    }
    const auto [thinnest, widest] = std::minmax_element(widths.begin(), widths.end());
    EXPECT_LT(*thinnest, HintManager::MIN_WIDTH + 0.01f);
    EXPECT_GT(*widest, HintManager::MAX_WIDTH - 0.01f);

    // While it is lit another press costs nothing and changes nothing.
    hints->OnClickHint();
    EXPECT_EQ(stock->text, "2");
    EXPECT_EQ(Logged("hint").size(), 1u);

    // Folding another line leaves it lit; tapping it puts it out.
    TapAt(3.0f, 1.0f);
    // Gives the fold time to finish, so that the next tap meets a sheet at rest.
    Wait(0.4);
    EXPECT_TRUE(Lit());
    TapAt(1.0f, 1.0f);
    Frame();
    EXPECT_FALSE(Lit());
    EXPECT_FALSE(caption->gameObject()->activeSelf());
    EXPECT_EQ(hints->current(), Hint{});
}

TEST_F(HintManagerTest, AfterAWrongFoldTheHintIsToUnfoldIt)
{
    StartHints();
    // Line 1 is right only after line 0.
    Level()->_meshFolder->foldLines[1].conditionWinLineList = {0};
    TapAt(3.0f, 1.0f);
    Wait(0.4);
    ASSERT_EQ(Level()->foldedlines, std::vector<int>{1});

    hints->OnClickHint();
    EXPECT_EQ(hints->current(), (Hint{HintKind::Unfold, 1}));
    EXPECT_EQ(caption->text, "UNFOLD THE GLOWING LINE");
    ASSERT_TRUE(Lit());
    EXPECT_TRUE(hintLine->dashed);
    EXPECT_EQ(glm::vec3(hintLine->color), glm::vec3(hints->unfoldColor));
    // Along the folded line x = 3 (drawn from y 3 to -1), over the sheet's edge from y 2 to 0:
    // not past the paper.
    ASSERT_EQ(hintLine->positions.size(), 2u);
    for (const glm::vec3& p : hintLine->positions) {
        EXPECT_NEAR(p.x, 3.0f, 1e-4);
        // The allowed range is the sheet's 0 to 2 with 0.05 to spare. The length check after the
        // loop, over 1.9, rules out a line cut too short.
        EXPECT_GE(p.y, -0.05f);
        EXPECT_LE(p.y, 2.05f);
    }
    EXPECT_GT(std::abs(hintLine->positions[1].y - hintLine->positions[0].y), 1.9f);

    TapAt(3.0f, 1.0f);
    Frame();
    EXPECT_FALSE(Lit());
    // Then the right way on.
    hints->OnClickHint();
    EXPECT_EQ(hints->current(), (Hint{HintKind::Fold, 0}));
}

TEST_F(HintManagerTest, UnfoldingWhatTheLitFoldNeedsPutsTheLightOut)
{
    StartHints();
    Level()->_meshFolder->foldLines[1].conditionWinLineList = {0};
    TapAt(1.0f, 1.0f);
    Wait(0.4);
    hints->OnClickHint();
    ASSERT_EQ(hints->current(), (Hint{HintKind::Fold, 1}));
    // Line 0 unfolded: folding line 1 now would be wrong.
    TapAt(1.0f, 1.0f);
    // A single frame is enough: the light goes out as the unfold starts, not when it ends.
    Frame();
    EXPECT_FALSE(Lit());
    EXPECT_EQ(hints->current(), Hint{});
}

TEST_F(HintManagerTest, WithTheStockEmptyAHintCostsARewardedVideo)
{
    // Zero hints dated the pinned day: the stock is already used up for today, so the button has
    // to offer the video instead.
    PlayerPrefsManager::hintStock({0, 20000});
    StartHints();
    EXPECT_FALSE(stock->gameObject()->activeSelf());
    EXPECT_TRUE(video->activeSelf());

    // No video ready yet: nothing happens.
    hints->OnClickHint();
    EXPECT_FALSE(Lit());
    EXPECT_EQ(network->Showing(), nullptr);

    Wait(1.5);
    ASSERT_TRUE(network->IsRewardedAdReady("rewarded-unit"));
    hints->OnClickHint();
    ASSERT_NE(network->Showing(), nullptr);
    // Starting the video is not enough; the light waits until it has played through and been
    // closed.
    EXPECT_FALSE(Lit());
    Wait(5.5);
    network->Close();
    Frame();
    EXPECT_EQ(hints->current(), (Hint{HintKind::Fold, 0}));
    EXPECT_TRUE(Lit());
    EXPECT_EQ(Logged("hint").size(), 1u);
    // The video pays for this hint, so the stock stays at zero and is neither charged nor topped
    // up.
    EXPECT_EQ(PlayerPrefsManager::hintStock(), (std::vector<int>{0, 20000}));
}

TEST_F(HintManagerTest, TheLightGoesOutWhenTheLevelEnds)
{
    StartHints();
    hints->OnClickHint();
    ASSERT_TRUE(Lit());
    controller->ResetLevel();
    Frame();
    EXPECT_FALSE(Lit());

    // A win ends it too, and during the win no hint is given.
    hints->OnClickHint();
    ASSERT_EQ(hints->current(), (Hint{HintKind::Fold, 0}));
    TapAt(3.0f, 1.0f);
    Wait(0.4);
    TapAt(1.0f, 1.0f);
    Wait(0.4);
    // The controller still counts the level as playing, so the refused hint below cannot be put
    // down to that flag being false.
    ASSERT_TRUE(controller->isLevelPlaying);
    EXPECT_FALSE(Lit());
    hints->OnClickHint();
    EXPECT_FALSE(Lit());
    // Two hints were paid for, 3 to 2 and 2 to 1; the press during the win took nothing.
    EXPECT_EQ(stock->text, "1");
}

} // namespace
} // namespace crease::test
