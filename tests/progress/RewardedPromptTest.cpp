#include "ProgressWorld.h"

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "progress/PopupQuickNotification.h"
#include "progress/RewardedButton.h"
#include "progress/RewardedPrompt.h"
#include "progress/ThemeUnlockManager.h"
#include "services/NoAds.h"

#include <fstream>

namespace crease::testing {
namespace {

// The question panel under a canvas, closed, and the quick-note template it makes its notes
// from; the theme unlock panel for the Linen case.
struct Prompt : ProgressWorld {
    Prompt()
    {
        std::ofstream(root / "Note.json") << R"({"objects": [{"id": 1, "name": "Note", "components": [
            {"type": "RectTransform"}, {"type": "PopupQuickNotification", "mainPanel": 2, "notiTxt": 3}],
            "children": [{"id": 2, "name": "Panel", "components": [{"type": "RectTransform"}, {"type": "Text", "id": 3}]}]}]})";
        DataManager::cachedInstance->quickNotification = "Note";
        GameObject* canvas = engine.CreateGameObject("Canvas");
        GameObject* panel = engine.CreateGameObject("Rewarded Prompt", canvas->transform());
        panel->SetActive(false);
        prompt = panel->AddComponent<RewardedPrompt>();
        prompt->canvasGroup = panel->AddComponent<CanvasGroup>();
        prompt->content = engine.CreateGameObject("Content", panel->transform());
        prompt->messageText = engine.CreateGameObject("Message", prompt->content->transform())->AddComponent<Text>();
    }
    bool Asking() const { return prompt->gameObject()->activeSelf() && !prompt->messageText->text.empty(); }
    // The texts of the notes on screen.
    std::vector<std::string> Notes()
    {
        std::vector<std::string> notes;
        for (GameObject* o : engine.AllObjects(false))
            if (auto* note = o->GetComponent<PopupQuickNotification>(); note && o->activeInHierarchy())
                notes.push_back(note->notiTxt->text);
        return notes;
    }
    // Asks for a video whose reward counts in `rewards`, the way the game's buttons do.
    void Ask()
    {
        RewardedPrompt::Request(*prompt, "Watch to skip?", [this] {
            ++asked;
            AdsManager::I()->ShowRewardedAd([this] { ++rewards; });
        });
    }

    RewardedPrompt* prompt = nullptr;
    int asked = 0;
    int rewards = 0;
};

TEST_F(Prompt, AVideoIsWatchedOnlyAfterAYes)
{
    LoadVideo();
    Ask();
    EXPECT_TRUE(Asking());
    EXPECT_EQ(prompt->messageText->text, "Watch to skip?");
    EXPECT_EQ(asked, 0);
    prompt->Cancel();
    RunFor(0.5);
    EXPECT_FALSE(prompt->gameObject()->activeSelf());
    EXPECT_EQ(asked, 0) << "no means no video";
    EXPECT_EQ(network->Showing(), nullptr);

    Ask();
    RunFor(0.4);
    prompt->Confirm();
    prompt->Confirm(); // a second press while it closes asks for nothing more
    EXPECT_EQ(asked, 1);
    FinishVideo(true);
    RunFor(0.1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Notes(), std::vector<std::string>{}) << "a video watched to the end needs no note";
}

// Asked again while the last question is still closing: the closing does not hide the new one.
TEST_F(Prompt, AQuestionAskedWhileTheLastOneClosesStaysOpen)
{
    LoadVideo();
    Ask();
    RunFor(0.4);
    prompt->Cancel();
    RunFor(0.1);
    Ask();
    RunFor(0.5);
    EXPECT_TRUE(Asking());
    EXPECT_EQ(prompt->canvasGroup->alpha(), 1.0f);
    EXPECT_EQ(prompt->content->transform()->localScale(), glm::vec3(1.0f));
}

TEST_F(Prompt, TheNotesSayWhyNothingWasEarned)
{
    // Before the first video has loaded: the policy is still asked, and the player is told.
    Ask();
    EXPECT_FALSE(Asking()) << "nothing to ask about";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Notes(), std::vector<std::string>{RewardedPrompt::NOT_READY});
    RunFor(2.5);
    EXPECT_EQ(Notes(), std::vector<std::string>{}) << "a note goes after two seconds";

    LoadVideo();
    Ask();
    RunFor(0.4);
    prompt->Confirm();
    FinishVideo(false);
    RunFor(0.1);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(Notes(), std::vector<std::string>{RewardedPrompt::CLOSED_EARLY});
}

TEST_F(Prompt, WithNoAdsTheActionRunsAtOnceUnasked)
{
    AdMediationSdk::SetCurrent(std::make_shared<NoAdNetwork>());
    AdMediationSdk::Current()->LoadRewardedAd("rewarded-unit");
    Frame();
    EXPECT_FALSE(RewardedPrompt::VideoWillPlay());
    Ask();
    EXPECT_FALSE(Asking());
    EXPECT_EQ(asked, 1);
    Frame();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Notes(), std::vector<std::string>{});
}

// A theme that needs no video is claimed by the unlock panel's button at once, even where videos
// play; one that needs a video asks first. The button says which.
TEST_F(Prompt, TheUnlockPanelPlaysNoVideoForAThemeThatNeedsNone)
{
    Configure({0, 5, 10}, {1});
    DataManager::cachedInstance->quickNotification = "Note";
    GameObject* object = engine.CreateGameObject("Theme Unlock");
    object->SetActive(false);
    ThemeUnlockManager* panel = object->AddComponent<ThemeUnlockManager>();
    panel->themeRender = background;
    RewardedButton* button = engine.CreateGameObject("Watch Video To Unlock", object->transform())->AddComponent<RewardedButton>();
    button->label = engine.CreateGameObject("Label", button->gameObject()->transform())->AddComponent<Text>();
    button->videoIcon = engine.CreateGameObject("Video Icon", button->gameObject()->transform());
    button->videoText = "WATCH VIDEO TO UNLOCK";
    button->plainText = "UNLOCK";
    panel->watchButton = button;
    LoadVideo();

    int closes = 0;
    panel->Show(1, [&] { ++closes; });
    RunFor(0.4);
    EXPECT_EQ(button->label->text, "UNLOCK");
    EXPECT_FALSE(button->videoIcon->activeSelf());
    panel->OnClickWatchAds();
    EXPECT_EQ(Status(1), PlayerPrefsManager::THEME_OWNED);
    EXPECT_EQ(PlayerPrefsManager::selectedTheme(), 1);
    EXPECT_EQ(network->Showing(), nullptr) << "no video for a theme that needs none";
    EXPECT_FALSE(Asking());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Logged("ads_rewardvideo").size(), 1u) << "the button's event, as always";

    RunFor(0.5);
    panel->Show(2, [&] { ++closes; });
    RunFor(0.4);
    EXPECT_EQ(button->label->text, "WATCH VIDEO TO UNLOCK");
    EXPECT_TRUE(button->videoIcon->activeSelf());
    panel->OnClickWatchAds();
    EXPECT_TRUE(Asking());
    EXPECT_EQ(Status(2), PlayerPrefsManager::THEME_REACHED);
    RunFor(0.4);
    prompt->Confirm();
    FinishVideo(true);
    EXPECT_EQ(Status(2), PlayerPrefsManager::THEME_OWNED);
    EXPECT_EQ(Logged("ads_rewardvideo").size(), 2u);
}

} // namespace
} // namespace crease::testing
