/*
 * Plays the menu, its settings and rating panels and the quick notification as live components,
 * with time moved on by hand. A test calls a component as a button would, lets frames run where an
 * animation or a start is needed, then reads the outcome from stored preferences, logs, analytics
 * events, counters on the level controller or the active flags of objects. The fixture wires the
 * components in code, while the last test loads them from scene JSON and presses buttons by name.
 */
#include "ProgressWorld.h"

#include "engine/CanvasGroup.h"
#include "engine/PressRegistry.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "progress/MenuManager.h"
#include "progress/PopupQuickNotification.h"
#include "progress/RateUs.h"
#include "progress/SettingController.h"

#include <fstream>
#include <functional>

namespace crease::testing {
namespace {

// Gives each test a menu that has already started and two panels that are still inactive. The
// pointers refer to components attached to engine objects, so one must not be used after its
// object is destroyed.
struct Menu : ProgressWorld {
    Menu()
    {
        GameObject* menuObject = engine.CreateGameObject("Menu");
        menu = menuObject->AddComponent<MenuManager>();
        // The menu's references have to be filled before the Frame at the end of this constructor,
        // because that is where it starts.
        menu->levelController = level;
        menu->noficationTheme = engine.CreateGameObject("Mark", menuObject->transform());

        GameObject* settingsObject = engine.CreateGameObject("Settings");
        settingsObject->SetActive(false);
        settings = settingsObject->AddComponent<SettingController>();
        settings->canvasGroup = settingsObject->AddComponent<CanvasGroup>();
        settings->content = engine.CreateGameObject("Content", settingsObject->transform());
        // Takes the addresses of the handles so that one loop can build and assign all three
        // switches. They share a name because tests reach them through the handles.
        for (Handle<Slider>* slider : {&settings->musicSlider, &settings->soundSlider, &settings->vibrationSlider}) {
            Slider* s = engine.CreateGameObject("Switch", settings->content->transform())->AddComponent<Slider>();
            // The switches stand for stored values of 0 or 1, so nothing between the two is
            // wanted.
            s->wholeNumbers = true;
            // Counts the changes that would reach a scene's bound operations.
            s->AddListener([this](float) { ++switchChanges; });
            *slider = s;
        }

        GameObject* rateObject = engine.CreateGameObject("RateUs");
        rateObject->SetActive(false);
        rate = rateObject->AddComponent<RateUs>();
        rate->canvasGroup = rateObject->AddComponent<CanvasGroup>();
        rate->content = engine.CreateGameObject("Content", rateObject->transform());
        Frame(); // the menu starts
    }

    MenuManager* menu = nullptr;
    SettingController* settings = nullptr;
    RateUs* rate = nullptr;
    int switchChanges = 0;
};

TEST_F(Menu, RestartIsRefusedDuringAWinSequence)
{
    // The flag means that the win sequence is playing, not that the player is busy with a level.
    // With it off, ResetLevel and opening the settings together must give two resets; with it on,
    // neither may give one.
    for (const bool playing : {false, true}) {
        level->resets = 0;
        level->playing = playing;
        menu->ResetLevel();
        settings->Show();
        EXPECT_EQ(level->resets, playing ? 0 : 2) << (playing ? "during a win" : "while playing");
        settings->Hide();
        // Lets the closing animation end before the next round opens the panel again.
        RunFor(0.4);
    }
}

// As a restart is: no question, no video watched for nothing, no event, no skip.
TEST_F(Menu, SkipIsRefusedDuringAWinSequence)
{
    // A video is ready from the start, so the refusal below cannot be put down to having none to
    // show.
    LoadVideo();
    level->playing = true;
    menu->OnClickSkip();
    EXPECT_EQ(network->Showing(), nullptr);
    EXPECT_EQ(LogLines(LogId::SkipLevelVideo), 0);
    EXPECT_EQ(Logged("ads_rewardvideo").size(), 0u);

    level->playing = false;
    // The same call with only the flag changed now goes through. The counts that follow are totals
    // for the whole test, so a value of 1 also shows that the refused attempt left nothing behind.
    menu->OnClickSkip();
    FinishVideo(true);
    EXPECT_EQ(LogLines(LogId::SkipLevelVideo), 1);
    EXPECT_EQ(Logged("ads_rewardvideo").size(), 1u);
    EXPECT_EQ(level->skips, 1);
}

TEST_F(Menu, SkipGoesOnOnlyForAVideoWatchedToTheEnd)
{
    // The request is logged even with no video to show, but the analytics event needs one.
    menu->SkipLevelRewardVideo(); // nothing loaded yet
    EXPECT_EQ(LogLines(LogId::SkipLevelVideo), 1);
    EXPECT_EQ(Logged("ads_rewardvideo").size(), 0u) << "no video, no event";
    EXPECT_EQ(level->skips, 0);

    int expectedSkips = 0;
    // The video closed early comes first: skips stay at 0, then the watched one brings them to 1.
    for (const bool watched : {false, true}) {
        LoadVideo();
        menu->SkipLevelRewardVideo();
        // Checked before the video finishes, so the event must be sent when the video opens,
        // whether or not it is watched to the end. Events add up over the rounds: one, then two.
        ASSERT_EQ(Logged("ads_rewardvideo").size(), watched ? 2u : 1u);
        EXPECT_EQ(Logged("ads_rewardvideo").back().second,
                  (std::vector<AnalyticsParameter>{{"level", 0}, {"why", "Skip Level"}}));
        FinishVideo(watched);
        expectedSkips += watched ? 1 : 0;
        EXPECT_EQ(level->skips, expectedSkips) << (watched ? "watched" : "closed early");
    }
}

TEST_F(Menu, TheNotificationMarkFollowsEveryStoreOfTheThemeStatuses)
{
    EXPECT_FALSE(menu->noficationTheme->activeSelf()) << "nothing reached at the start";
    // The mark is expected as long as at least one status is 1: {2, 2, 1} shows it, while {2, 2,
    // 2} and {0, 0, 0} hide it.
    const std::vector<std::pair<std::vector<int>, bool>> steps = {
        {{2, 1, 0}, true}, {{2, 1, 1}, true}, {{2, 2, 1}, true}, {{2, 2, 2}, false}, {{0, 0, 0}, false}};
    for (const auto& [statuses, shown] : steps) {
        SetStatuses(statuses);
        EXPECT_EQ(menu->noficationTheme->activeSelf(), shown) << ::testing::PrintToString(statuses);
    }

    // A menu made when a theme already waits shows the mark as it starts.
    SetStatuses({2, 1, 0});
    menu->noficationTheme->SetActive(false);
    GameObject* second = engine.CreateGameObject("Menu2");
    // The old menu has to go at once: the listener count at the end must find the new menu alone,
    // and a listener left behind would make it 2.
    DestroyImmediate(menu->gameObject());
    MenuManager* fresh = second->AddComponent<MenuManager>();
    fresh->noficationTheme = engine.CreateGameObject("Mark2", second->transform());
    // The mark starts hidden, so only the new menu's own start can have shown it by the time it is
    // checked.
    fresh->noficationTheme->SetActive(false);
    Frame();
    EXPECT_TRUE(fresh->noficationTheme->activeSelf());
    EXPECT_EQ(EventDispatcher::Instance().ListenerCount(EventID::OnThemeValueChange), 1) << "the destroyed menu left";
}

TEST_F(Menu, SettingsSwitchesFlipTheStoredValueAndTellTheSoundPlayer)
{
    struct Case {
        const char* name;
        std::function<void()> flip;
        // Each preference name is overloaded, and this pointer type selects the form without
        // arguments, which reads the value.
        int (*stored)();
        Slider* slider;
        EventID posted; // None: nothing is posted
    };
    const Case cases[] = {
        {"music", [this] { settings->SetMusic(); }, &PlayerPrefsManager::music, settings->musicSlider, EventID::OnMusicVolumnChange},
        {"sound", [this] { settings->SetSound(); }, &PlayerPrefsManager::sound, settings->soundSlider, EventID::OnSoundVolumnChange},
        {"vibration", [this] { settings->SetVibration(); }, &PlayerPrefsManager::vibration, settings->vibrationSlider, EventID::None},
    };
    // Stored before the panel opens, so that the switches can be seen to take their positions from
    // the preferences.
    PlayerPrefsManager::music(1);
    PlayerPrefsManager::sound(1);
    PlayerPrefsManager::vibration(1);
    settings->Show();
    for (const Case& c : cases)
        EXPECT_EQ(c.slider->value(), 1.0f) << c.name << ": shown as stored";
    // Show has to set the sliders without calling their listeners. In a scene those may be bound
    // to the flip operations, and opening the panel would then change the settings it displays.
    EXPECT_EQ(switchChanges, 0) << "showing the panel flips nothing";

    for (const Case& c : cases) {
        // New counters for each case, so the posts of one switch are not counted for the next.
        EventCounter music(EventID::OnMusicVolumnChange);
        EventCounter sound(EventID::OnSoundVolumnChange);
        // Two flips take the value from 1 to 0 and back to 1, which is why the posted event is
        // expected twice and the other one not at all.
        for (const int expected : {0, 1}) {
            c.flip();
            EXPECT_EQ(c.stored(), expected) << c.name;
            EXPECT_EQ(c.slider->value(), static_cast<float>(expected)) << c.name;
        }
        EXPECT_EQ(music.count, c.posted == EventID::OnMusicVolumnChange ? 2 : 0) << c.name;
        EXPECT_EQ(sound.count, c.posted == EventID::OnSoundVolumnChange ? 2 : 0) << c.name;
        // The event carries no value, so a listener has to read the new setting from the
        // preferences.
        EXPECT_FALSE(music.last.HasValue() || sound.last.HasValue()) << c.name << ": empty payload";
    }
    EXPECT_EQ(LogLines(LogId::MusicClick), 2);

    // Changed while the panel is open and without its knowledge: the next Show must read the value
    // again, and must not flip it back to 1 as it moves the slider.
    PlayerPrefsManager::music(0);
    settings->Hide();
    RunFor(0.4);
    settings->Show();
    EXPECT_EQ(settings->musicSlider->value(), 0.0f);
    EXPECT_EQ(PlayerPrefsManager::music(), 0);
}

TEST_F(Menu, PanelsOpenFromHalfSizeAndCloseWithoutAGuard)
{
    settings->Show();
    // Read before any time passes, so Show itself must set the small, transparent starting state;
    // otherwise the panel could appear at full size for a moment.
    EXPECT_EQ(settings->content->transform()->localScale(), glm::vec3(0.5f));
    EXPECT_EQ(settings->canvasGroup->alpha(), 0.0f);
    RunFor(0.4);
    EXPECT_EQ(settings->content->transform()->localScale(), glm::vec3(1.0f));
    EXPECT_EQ(settings->canvasGroup->alpha(), 1.0f);
    settings->Hide();
    RunFor(0.1);
    settings->Hide(); // a second close starts its own animation; each end deactivates
    RunFor(0.4);
    EXPECT_FALSE(settings->gameObject()->activeSelf());
    // Closing ends in the state from which opening begins.
    EXPECT_EQ(settings->content->transform()->localScale(), glm::vec3(0.5f));
    EXPECT_EQ(settings->canvasGroup->alpha(), 0.0f);

    int nextLevels = 0;
    // The action given to Show is kept until the panel has closed.
    rate->Show([&] { ++nextLevels; });
    EXPECT_TRUE(rate->gameObject()->activeSelf());
    RunFor(0.4);
    rate->Hide();
    RunFor(0.1);
    // This second close arrives while the first is still animating, so two animations reach their
    // end, yet the action may run only once.
    rate->Hide();
    EXPECT_EQ(nextLevels, 0) << "the action waits for the closing animation";
    RunFor(0.5);
    EXPECT_FALSE(rate->gameObject()->activeSelf());
    EXPECT_EQ(nextLevels, 1) << "a double close must not make the next level twice";
}

TEST_F(Menu, OnlyHttpsAddressesFromTheSettingsAreOpened)
{
    struct Case {
        std::string store;
        std::string policy;
        std::vector<std::string> opened;
    };
    // Expected addresses are listed in the order of the calls below, the store page before the
    // policy. Plain http, a script address and an empty one are refused, each without affecting
    // the other address of its case.
    const Case cases[] = {
        {"https://store.example/crease", "https://example.org/privacy", {"https://store.example/crease", "https://example.org/privacy"}},
        {"http://store.example/crease", "javascript:alert(1)", {}},
        {"", "https://example.org/p", {"https://example.org/p"}},
        // Set past the settings reader: still no line break reaches the log or the browser.
        {"https://store.example/x\nerror: forged", "https://example.org/p q", {}},
    };
    for (const Case& c : cases) {
        // Installed directly as the current settings, so the components themselves have to check
        // the addresses.
        Settings s;
        s.storePageUrl = c.store;
        s.privacyPolicyUrl = c.policy;
        Settings::SetCurrent(s);
        // The opener is shared by all the cases, so what the previous one opened must be
        // forgotten.
        opener->opened.clear();
        int closes = 0;
        LogCapture log;
        rate->Show([&] { ++closes; });
        rate->OnClickRate();
        // Called while the settings panel is inactive; opening the policy does not depend on Show.
        settings->OpenPolicy();
        RunFor(0.4);
        EXPECT_EQ(opener->opened, c.opened) << c.store << " / " << c.policy;
        // A line break inside a logged address would split one entry into two, so no captured text
        // may contain one.
        for (const std::string& line : log.Texts())
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(closes, 1) << "rating closes the panel whatever the address";
    }
}

TEST_F(Menu, AQuickNotificationRisesAndGoes)
{
    GameObject* popupObject = engine.CreateGameObject("Popup");
    popupObject->SetActive(false);
    auto* popup = popupObject->AddComponent<PopupQuickNotification>();
    popup->mainPanel = engine.CreateGameObject("Panel", popupObject->transform());
    popup->mainPanel->SetActive(false);
    // The rise is measured from where the panel was placed: 40 plus 200 gives the 240 expected
    // later.
    popup->mainPanel->transform()->SetLocalPosition({0, 40, 0});
    popup->notiTxt = engine.CreateGameObject("Text", popup->mainPanel->transform())->AddComponent<Text>();

    // Init returns the popup itself, fills in the text and switches the panel on, but the popup's
    // own object stays inactive until the test enables it.
    EXPECT_EQ(popup->Init("Theme unlocked"), popup);
    EXPECT_EQ(popup->notiTxt->text, "Theme unlocked");
    EXPECT_TRUE(popup->mainPanel->activeSelf());
    // The popup destroys itself, so the raw pointer cannot be used to ask whether it is still
    // there; the handle turns false once the object is gone.
    const Handle<GameObject> handle(popupObject);
    popupObject->SetActive(true);
    RunFor(1.1);
    EXPECT_FLOAT_EQ(popup->mainPanel->transform()->localPosition().y, 240.0f);
    // This makes 1.9 seconds since it was enabled, when it must still exist; the next step makes
    // 2.1, when it must not.
    RunFor(0.8);
    EXPECT_TRUE(handle);
    RunFor(0.2);
    EXPECT_FALSE(handle) << "gone two seconds after it was enabled";
}

// The components as a designer writes them: every authored field and bound operation by name.
TEST_F(Menu, TheScreenReadsFromSceneJsonAndItsButtonsPressByName)
{
    const std::filesystem::path file = root / "scenes" / "MenuScreen.json";
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene is loaded. Objects and components refer to each other by id, also to ids
    // that appear further down, such as the menu's mark 4. A button names a target id and a
    // method: pressing MusicButton calls SetMusic on component 13, the SettingController.
    std::ofstream(file) << R"({"objects": [
  {"id": 1, "name": "Background", "components": [{"type": "MeshRenderer", "id": 2}]},
  {"id": 3, "name": "Menu", "components": [{"type": "MenuManager", "noficationTheme": 4}],
   "children": [{"id": 4, "name": "Mark", "active": false}]},
  {"id": 10, "name": "Canvas", "components": [{"type": "Canvas"}, {"type": "EventSystem"}], "children": [
    {"id": 11, "name": "Settings", "active": false, "components": [
       {"type": "RectTransform"}, {"type": "CanvasGroup", "id": 12},
       {"type": "SettingController", "id": 13, "content": 14, "canvasGroup": 12,
        "musicSlider": 15, "soundSlider": 16, "vibrationSlider": 17}],
     "children": [
       {"id": 14, "name": "SettingsContent", "components": [{"type": "RectTransform"}], "children": [
         {"name": "MusicSwitch", "components": [{"type": "RectTransform"}, {"type": "Slider", "id": 15, "wholeNumbers": true}]},
         {"name": "SoundSwitch", "components": [{"type": "RectTransform"}, {"type": "Slider", "id": 16, "wholeNumbers": true}]},
         {"name": "VibrationSwitch", "components": [{"type": "RectTransform"}, {"type": "Slider", "id": 17, "wholeNumbers": true}]},
         {"name": "MusicButton", "components": [{"type": "RectTransform"}, {"type": "Image"},
           {"type": "Button", "onClick": [{"target": 13, "method": "SetMusic"}]}]}]}]},
    {"name": "SettingsButton", "components": [{"type": "RectTransform", "anchoredPosition": [0, -600]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": 13, "method": "Show"}]}]},
    {"name": "UnlockPanel", "active": false, "components": [{"type": "RectTransform"},
      {"type": "ThemeUnlockManager", "themeRender": 2, "unlockThemeIndex": 0}]},
    {"name": "ProgressBar", "components": [{"type": "RectTransform"},
      {"type": "ThemeProgressManager", "themeRender": 2, "pickedIndex": -1}]},
    {"name": "Picker", "active": false, "components": [{"type": "RectTransform"},
      {"type": "ThemeManager", "themeRender": 2, "content": 30, "themeItemContainer": 30, "themeItemTemplate": 31}],
     "children": [{"id": 30, "name": "PickerContent", "components": [{"type": "RectTransform"}]},
                  {"name": "Item", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image", "id": 32},
                    {"type": "ThemeIcon", "id": 31, "icon": 32, "grayEffect": 32, "themeIndex": 0}]}]},
    {"name": "RatePanel", "active": false, "components": [{"type": "RectTransform"}, {"type": "RateUs"}]},
    {"name": "Popup", "active": false, "components": [{"type": "PopupQuickNotification"}]}]}]})";
    ASSERT_TRUE(engine.LoadScene("MenuScreen")) << ::testing::PrintToString(log.Texts());
    RunFor(0.1);
    // Starts from a known 1, so that a single press must leave 0.
    PlayerPrefsManager::music(1);
    std::string why;
    ASSERT_TRUE(PressRegistry::Press(engine, "SettingsButton", &why)) << why;
    // MusicButton lies inside the settings panel, so that panel has to be opened first; the wait
    // covers its opening animation.
    RunFor(0.4);
    ASSERT_TRUE(PressRegistry::Press(engine, "MusicButton", &why)) << why;
    EXPECT_EQ(PlayerPrefsManager::music(), 0);
    EXPECT_EQ(engine.Find("MusicSwitch")->GetComponent<Slider>()->value(), 0.0f);
}

} // namespace
} // namespace crease::testing
