/*
 * Checks what the player sees of local ads: a presenter draws cards and a banner strip for
 * whatever the current ad network or app-open source is showing. A test loads and shows an ad on
 * the network, steps the engine so the service pump advances it, then reads the card's texts and
 * presses its buttons by name. A press closes the ad at once, while the network's handlers hear of
 * it on a later frame. The network, the app-open source and the creative source are set
 * process-wide, so each test has to take its own away again.
 */
#include "core/Log.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/FrameSystems.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/UIPress.h"
#include "engine/UITypes.h"
#include "services/LocalAdNetwork.h"
#include "services/LocalAdPresenter.h"
#include "services/LocalAppOpenAdSource.h"
#include "services/ServicePump.h"
#include "services/ServiceTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace crease {
namespace {

// A game screen with one button under the presenter, on a local network whose full-screen ads
// run 3 s and whose units load in 1 s.
struct AdScreen : ::testing::Test {
    // The network is made current before the presenter is created, and the pump is put in the
    // engine so that Update drives it. The closing Step(0.0) runs the one frame that an init
    // without delay needs.
    void SetUp() override
    {
        network = std::make_shared<LocalAdNetwork>(LocalAdNetworkConfig{.initDelaySeconds = 0.0,
                                                                        .interstitialLoadDelaySeconds = 1.0,
                                                                        .rewardedLoadDelaySeconds = 1.0,
                                                                        .bannerLoadDelaySeconds = 1.0,
                                                                        .adSeconds = 3.0});
        AdMediationSdk::SetCurrent(network);
        AppOpenAdSdk::SetCurrent(nullptr);
        ServicePump::EnsureIn(engine);

        GameObject* canvas = engine.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<EventSystem>();
        GameObject* restart = engine.CreateGameObject("Restart", canvas->transform());
        RectTransform* rect = restart->AddComponent<RectTransform>();
        rect->sizeDelta = {300, 300}; // the centre of the screen, where the card lies
        restart->AddComponent<Image>();
        restart->AddComponent<Button>()->AddListener([this] { ++restarts; });

        presenter = engine.CreateGameObject("LocalAdPresenter")->AddComponent<LocalAdPresenter>();
        network->InitializeSdk();
        Step(0.0);
    }
    // Runs while the engine still exists, and keeps this test's network from reaching the next
    // one.
    void TearDown() override
    {
        AdMediationSdk::SetCurrent(nullptr);
        AppOpenAdSdk::SetCurrent(nullptr);
    }

    // Frames of at most 0.25 s, then one more so the presenter has seen the last pump.
    void Step(double seconds)
    {
        // Step(1.0) is four frames of 0.25 s and an empty one; Step(0.0) is the empty one alone.
        // The small tolerance keeps a rounding remainder from adding a frame.
        for (; seconds > 1e-9; seconds -= 0.25)
            engine.Update(static_cast<float>(std::min(seconds, 0.25)));
        engine.Update(0.0f);
    }
    // Leaves the card up with none of its 3 s used, since the last step takes no time. A failed
    // ASSERT in here ends only this helper, not the test that called it.
    void ShowInterstitial()
    {
        network->LoadInterstitial("inter-unit");
        Step(1.0);
        ASSERT_TRUE(network->IsInterstitialReady("inter-unit"));
        network->ShowInterstitial("inter-unit");
        Step(0.0);
    }
    void ShowRewarded()
    {
        network->LoadRewardedAd("reward-unit");
        Step(1.0);
        ASSERT_TRUE(network->IsRewardedAdReady("reward-unit"));
        network->ShowRewardedAd("reward-unit");
        Step(0.0);
    }
    // Inactive ones too, which Engine::Find passes over.
    GameObject* Named(const char* name) const
    {
        for (GameObject* o : engine.AllObjects(true))
            if (o->name == name) return o;
        return nullptr;
    }
    GameObject* Card() const { return Named(LocalAdPresenter::CARD_NAME); }
    // False both when there is no card object and when it exists but is inactive.
    bool CardShown() const { return Card() && Card()->activeInHierarchy(); }
    // The object must be active and carry a Text: Engine::Find passes over inactive ones and the
    // result is not checked.
    std::string TextOf(const char* name) const { return engine.Find(name)->GetComponent<Text>()->text; }
    // Goes through the same checks as a player's press, so it can be refused; whyOut receives the
    // reason.
    UIPressResult Press(const char* name, std::string* whyOut = nullptr)
    {
        std::string why;
        const UIPressResult result = PressByName(engine, name, why);
        if (whyOut) *whyOut = why;
        return result;
    }
    // Down and up at one point without an engine update, so no ad time passes.
    void Tap(glm::vec2 point)
    {
        Input& input = FrameSystems::Of(engine).input;
        input.PointerDown({0, point});
        input.PointerUp({0, point});
        input.EndFrame();
    }

    // Declared before the engine, so it is still capturing while the engine is destroyed.
    LogCapture log;
    Engine engine;
    std::shared_ptr<LocalAdNetwork> network;
    // Owned by its game object in the engine.
    LocalAdPresenter* presenter = nullptr;
    int restarts = 0;
};

TEST_F(AdScreen, InterstitialCardCountsDownThenClosesByName)
{
    EXPECT_FALSE(CardShown());
    ShowInterstitial();
    ASSERT_TRUE(CardShown());
    EXPECT_EQ(TextOf("AdHeadline"), "CREASE") << "the game's name until the progress layer gives a creative";
    EXPECT_FALSE(engine.Find("AdProgress")) << "no video bar on an interstitial";

    // Whole seconds still to go, rounded up; closing waits for the end.
    const std::pair<double, std::string> countdown[] = {
        {0.0, "Continue in 3"}, {0.25, "Continue in 3"}, {1.0, "Continue in 2"}, {1.0, "Continue in 1"}};
    // The steps add up to 0, 0.25, 1.25 and 2.25 s, leaving 3, 2.75, 1.75 and 0.75 s, which round
    // up to 3, 3, 2 and 1.
    for (const auto& [step, text] : countdown) {
        Step(step);
        EXPECT_EQ(TextOf("AdCloseLabel"), text);
        std::string why;
        EXPECT_EQ(Press("AdClose", &why), UIPressResult::Refused) << text;
        EXPECT_EQ(why, "\"AdClose\" is not interactable");
    }
    // Brings the total to 3.25 s, past the end of the ad.
    Step(1.0);
    EXPECT_EQ(TextOf("AdCloseLabel"), "Continue");
    ASSERT_NE(network->Showing(), nullptr) << "a refused press must not close the ad";

    int hidden = 0;
    network->AddInterstitialHiddenHandler([&](const std::string&, const AdInfo&) { ++hidden; });
    EXPECT_EQ(Press("AdClose"), UIPressResult::Pressed);
    EXPECT_EQ(network->Showing(), nullptr);
    EXPECT_FALSE(CardShown()) << "gone at once, not a frame later";
    // The ad is already closed, but the hidden handler is called from the pump.
    Step(0.0);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Press("AdClose"), UIPressResult::Refused) << "no card, nothing to close";
    // Showing used the loaded ad up; another show needs another load.
    EXPECT_EQ(network->IsInterstitialReady("inter-unit"), false);
}

// The cards show the creative of their kind, made when the card comes up, and nothing on them
// ever names a unit, the network or its key.
TEST_F(AdScreen, CardsShowTheGamesOwnCreativesAndNoIdentifiers)
{
    std::vector<HouseAdKind> asked;
    // The lambda refers to a local vector, so the source has to be reset before the test returns.
    HouseAdCreatives::SetSource([&](HouseAdKind kind) {
        asked.push_back(kind);
        return HouseAdCreative{kind == HouseAdKind::Rewarded ? "WATCH" : "LOOK", "a line", {}};
    });
    // Collects only what is on screen: texts of inactive objects are left out, and object names
    // are not looked at.
    auto allTexts = [this] {
        std::string all;
        for (GameObject* o : engine.AllObjects(true))
            if (o->activeInHierarchy())
                if (const Text* t = o->GetComponent<Text>())
                    all += t->text + "\n";
        return all;
    };
    auto expectNoIds = [&](const std::string& texts) {
        // A case-sensitive search for parts of a text, so an id inside a longer sentence is found
        // too.
        for (const char* id : {"inter-unit", "reward-unit", "banner-unit", "Local", "key"})
            EXPECT_EQ(texts.find(id), std::string::npos) << id << " on screen:\n" << texts;
    };
    network->SetSdkKey("key");
    network->CreateBanner("banner-unit", BannerPosition::BottomCenter);
    network->ShowBanner("banner-unit");
    // Takes 1 s to load, in which the banner finishes its own load as well.
    ShowInterstitial();
    EXPECT_EQ(TextOf("AdHeadline"), "LOOK");
    EXPECT_EQ(TextOf("AdLine"), "a line");
    expectNoIds(allTexts());
    Step(3.0);
    Press("AdClose");
    ShowRewarded();
    EXPECT_EQ(TextOf("AdHeadline"), "WATCH");
    expectNoIds(allTexts());
    Step(1.5);
    // The helper used no ad time, so 1.5 of 3 s gives 0.5.
    EXPECT_NEAR(engine.Find("AdProgressFill")->GetComponent<Image>()->fillAmount, 0.5, 1e-6) << "half way through 3 s";
    Press("AdClose");
    Step(1.0);
    ASSERT_TRUE(Named(LocalAdPresenter::BANNER_NAME)->activeInHierarchy());
    // The strip has room for the creative's line only, not its headline.
    EXPECT_EQ(TextOf("AdBannerLabel"), "a line");
    expectNoIds(allTexts());
    // The banner comes first because it appears as soon as it has loaded, while the interstitial
    // waits for its show call. Its return after the cards asks for no new creative.
    EXPECT_EQ(asked, (std::vector<HouseAdKind>{HouseAdKind::Banner, HouseAdKind::Interstitial, HouseAdKind::Rewarded}))
        << "one creative per card shown, not one per frame";
    HouseAdCreatives::SetSource(nullptr);
}

TEST_F(AdScreen, RewardedCardPaysOnlyWhenWatchedToTheEndAndOnce)
{
    struct Case {
        const char* what;
        double watched;
        int rewards;
        const char* countdownAtClose;
    };
    // The countdown is the time left of 3 s: after 2 s it reads 1, and from 3 s on it changes to
    // the earned text however long the card stays up.
    const Case cases[] = {
        {"closed at once", 0.0, 0, "Reward in 3"},
        {"closed with 1 s left", 2.0, 0, "Reward in 1"},
        {"watched to the end", 3.0, 1, "Reward earned"},
        {"left up long after the end", 10.0, 1, "Reward earned"},
    };
    int rewards = 0;
    // Added once for all cases, with the counter reset in each, so a reward paid twice would show
    // up as 2.
    network->AddRewardedReceivedRewardHandler([&](const std::string&, const AdReward&, const AdInfo&) { ++rewards; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rewards = 0;
        ShowRewarded();
        ASSERT_TRUE(CardShown());
        Step(c.watched);
        EXPECT_EQ(TextOf("AdCountdown"), c.countdownAtClose);
        EXPECT_EQ(TextOf("AdCloseLabel"), c.rewards ? "Done" : "Close");
        EXPECT_EQ(Press("AdClose"), UIPressResult::Pressed) << "a video may always be skipped";
        EXPECT_FALSE(CardShown());
        // Leaves time for a late or repeated reward to arrive before counting.
        Step(5.0);
        EXPECT_EQ(rewards, c.rewards);
    }
}

TEST_F(AdScreen, CardSwallowsTapsAndPressesMeantForTheGame)
{
    // The middle of a 1080 by 1920 screen. The 300 unit button reaches from 390 to 690 across and
    // from 810 to 1110 up, so the tap lands on it.
    const glm::vec2 centre{540, 960};
    Tap(centre);
    ASSERT_EQ(restarts, 1) << "the fixture's button must be reachable without a card";

    ShowInterstitial();
    std::string why;
    // Pressing by name also respects what lies on top, and the reason names the covering object.
    EXPECT_EQ(Press("Restart", &why), UIPressResult::Refused);
    EXPECT_EQ(why, "\"Restart\" is covered by \"AdPanel\"");
    Tap(centre);
    Tap({20, 20}); // on the backdrop, away from the card
    EXPECT_EQ(restarts, 1);

    Step(3.0);
    ASSERT_EQ(Press("AdClose"), UIPressResult::Pressed);
    // The button works again right after the close, with no frame in between.
    Tap(centre);
    EXPECT_EQ(restarts, 2);
}

TEST_F(AdScreen, BannerStripFollowsTheNetworksBanner)
{
    auto banner = [this] { return Named(LocalAdPresenter::BANNER_NAME); };
    // The strip exists from the start but inactive, which is why it is looked up with Named.
    ASSERT_NE(banner(), nullptr);
    EXPECT_FALSE(banner()->activeInHierarchy());

    network->CreateBanner("banner-unit", BannerPosition::BottomCenter);
    network->SetBannerBackgroundColor("banner-unit", AdColor{0.2f, 0.4f, 0.6f, 1});
    network->ShowBanner("banner-unit");
    // Half of the 1 s load; the next half completes it.
    Step(0.5);
    EXPECT_FALSE(banner()->activeInHierarchy()) << "not before it has loaded";
    Step(0.5);
    ASSERT_TRUE(banner()->activeInHierarchy());
    std::optional<UIRect> rect = ScreenRectOf(*banner());
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, (UIRect{{0, 0}, {1080, 90}})) << "the full width, 90 px for a 1080 px wide screen";
    EXPECT_EQ(banner()->GetComponent<Image>()->color, glm::vec4(0.2f, 0.4f, 0.6f, 1));

    // A phone-sized window: 50 px of a 540 px wide screen, at half a pixel per unit.
    FrameSystems::Of(engine).screenSize = {540, 960};
    Step(0.0);
    rect = ScreenRectOf(*banner());
    ASSERT_TRUE(rect);
    // At half a pixel per unit, 50 px are 100 units, against 90 units on the wide screen. The
    // strip's height therefore has to be worked out again when the screen size changes.
    EXPECT_EQ(*rect, (UIRect{{0, 0}, {540, 50}}));

    network->HideBanner("banner-unit");
    Step(0.0);
    EXPECT_FALSE(banner()->activeInHierarchy());
    // The banner was hidden, not destroyed, so it returns within one empty step and needs no
    // second load.
    network->ShowBanner("banner-unit");
    Step(0.0);
    EXPECT_TRUE(banner()->activeInHierarchy());

    // A card covers the banner, then leaves it as it was.
    ShowInterstitial();
    EXPECT_EQ(Press("AdBanner"), UIPressResult::Refused);
    Step(3.0);
    Press("AdClose");
    // Checked straight after the press, so the strip must not need a frame to come back.
    EXPECT_TRUE(banner()->activeInHierarchy());
}

TEST_F(AdScreen, RepeatedShowsReuseOneCard)
{
    int closesSeen = 0;
    network->AddInterstitialHiddenHandler([&](const std::string&, const AdInfo&) { ++closesSeen; });
    std::size_t objects = 0;
    for (int round = 0; round < 4; ++round) {
        ShowInterstitial();
        ASSERT_TRUE(CardShown()) << "round " << round;
        Step(3.0);
        ASSERT_EQ(Press("AdClose"), UIPressResult::Pressed) << "round " << round;
        Step(0.0);
        // The baseline is taken after the first round, since the first show may create objects
        // that later ones reuse. Inactive objects count too, so hidden leftovers would be noticed.
        if (round == 0)
            objects = engine.AllObjects(true).size();
        EXPECT_EQ(engine.AllObjects(true).size(), objects) << "round " << round;
        // Listeners piling up on a reused button or repeated events would push this above one per
        // round.
        EXPECT_EQ(closesSeen, round + 1) << "one close per press, however many shows came before";
    }
    int cards = 0;
    for (GameObject* o : engine.AllObjects(true))
        cards += o->name == LocalAdPresenter::CARD_NAME;
    EXPECT_EQ(cards, 1);
}

TEST_F(AdScreen, AppOpenCardClosesAtOnce)
{
    auto source = std::make_shared<LocalAppOpenAdSource>(LocalAppOpenAdConfig{.initDelaySeconds = 0.0, .loadDelaySeconds = 1.0, .adSeconds = 2.0});
    // Set while the presenter and the pump are already running, so both must pick up a source that
    // arrives late.
    AppOpenAdSdk::SetCurrent(source);
    source->Initialize({});
    Step(0.0);
    std::shared_ptr<AppOpenAd> ad;
    // The request ends in this callback, which keeps the ad alive by holding the shared pointer.
    source->Load("open-unit", AdOrientation::Portrait, source->BuildDefaultRequest(),
                 [&](std::shared_ptr<AppOpenAd> loaded, const AppOpenAdError*) { ad = std::move(loaded); });
    Step(1.0);
    ASSERT_NE(ad, nullptr);
    int dismissed = 0;
    ad->AddDismissedHandler([&] { ++dismissed; });
    ad->Show();
    Step(0.0);
    ASSERT_TRUE(CardShown());
    EXPECT_EQ(TextOf("AdCloseLabel"), "Play");
    // None of the ad's 2 s have passed here, unlike an interstitial, which refuses the press until
    // its end.
    EXPECT_EQ(Press("AdClose"), UIPressResult::Pressed) << "an app-open card stands between the player and the game: it closes at once";
    EXPECT_EQ(source->CurrentlyShowing(), nullptr);
    // The dismissed handler is called on the pump after the close.
    Step(0.0);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(CardShown());
}

// Read from a scene file, it survives the load of the next scene with its objects, and a second
// presenter in a scene loaded later gives way to it.
TEST(LocalAdPresenterScenes, SurvivesSceneLoadsFromFiles)
{
    // The scene files name components by type, so the types must be registered before a scene is
    // loaded.
    RegisterUITypes();
    RegisterServiceTypes();
    const auto root = std::filesystem::path(::testing::TempDir()) / "ad-presenter-scenes";
    std::filesystem::create_directories(root / "scenes");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the engine reads it.
    std::ofstream(root / "scenes/First.json") << R"({"objects": [{"name": "LocalAdPresenter", "components": [{"type": "LocalAdPresenter"}]}]})";
    std::ofstream(root / "scenes/Second.json")
        << R"({"objects": [{"name": "Other", "components": [{"type": "LocalAdPresenter"}]}, {"name": "Game"}]})";

    // Without delays, one frame is enough for each of the steps below: init, load and show.
    auto network = std::make_shared<LocalAdNetwork>(LocalAdNetworkConfig{.initDelaySeconds = 0.0, .interstitialLoadDelaySeconds = 0.0});
    AdMediationSdk::SetCurrent(network);
    LogCapture log;
    {
        Engine engine;
        engine.resources().SetRoot(root);
        ServicePump::EnsureIn(engine);
        ASSERT_TRUE(engine.LoadScene("First"));
        ASSERT_TRUE(engine.LoadScene("Second"));
        // Gives the second presenter a frame to be gone; only its own object goes, and the rest of
        // its scene stays.
        engine.Update(0.1f);
        GameObject* kept = engine.Find("LocalAdPresenter");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->scene(), &engine.dontDestroyOnLoadScene());
        EXPECT_EQ(engine.Find("Other"), nullptr);
        EXPECT_NE(engine.Find("Game"), nullptr);

        // The kept presenter must still work after the scene change, not merely exist.
        network->InitializeSdk();
        engine.Update(0.1f);
        network->LoadInterstitial("unit");
        engine.Update(0.1f);
        network->ShowInterstitial("unit");
        engine.Update(0.1f);
        GameObject* card = engine.Find(LocalAdPresenter::CARD_NAME);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->activeInHierarchy());
        // The card hangs under the presenter's object, so it is carried across scene loads with
        // it.
        EXPECT_EQ(card->transform()->root()->gameObject(), kept);
    }
    // Taken away only after the engine has gone out of scope.
    AdMediationSdk::SetCurrent(nullptr);
}

} // namespace
} // namespace crease
