/*
 * Exercises the theme picker: what an entry shows for its theme, and what a tap on it stores, logs
 * and redraws. The fixture builds a closed picker from plain objects; tests set the stored
 * statuses before opening it, then tap through the entry's own click method. Choosing an owned
 * theme travels as a ChangeTheme event with the entry as payload, while a reached theme is first
 * claimed through a rewarded video. Stored preferences, the event dispatcher and the current ad
 * network are shared with the picker, so results are read back from them.
 */
#include "ProgressWorld.h"

#include "engine/Image.h"
#include "engine/Instantiate.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "progress/MenuManager.h"
#include "progress/ThemeIcon.h"
#include "progress/ThemeManager.h"
#include "services/NoAds.h"

namespace crease::testing {
namespace {

// The closed picker with an entry template (icon, frame, badge, video icon, name and unlock
// condition), the menu with its
// notification mark, and four themes: T0 owned without a video, then thresholds 5, 10 and 20.
struct ThemePicker : ProgressWorld {
    ThemePicker()
    {
        Configure({0, 5, 10, 20}, {0});
        GameObject* pickerObject = engine.CreateGameObject("Picker");
        // The object is switched off before the component is added, so the picker begins closed
        // and has to be opened by Show.
        pickerObject->SetActive(false);
        picker = pickerObject->AddComponent<ThemeManager>();
        picker->themeRender = background;
        picker->content = engine.CreateGameObject("Content", pickerObject->transform())->transform();
        // Starting from zero scale makes the opening visible to a test: the content must have
        // grown to 1 after Open.
        picker->content->SetLocalScale(glm::vec3(0.0f));
        picker->themeItemContainer = engine.CreateGameObject("Items", picker->content)->transform();

        GameObject* item = engine.CreateGameObject("ThemeItem", pickerObject->transform());
        // The template is off, so an entry made from it must be switched on by the picker; the
        // first test checks activeSelf for that reason.
        item->SetActive(false);
        ThemeIcon* entry = item->AddComponent<ThemeIcon>();
        entry->icon = item->AddComponent<Image>();
        // Icon and grey effect are one Image here, which lets the tests read the grey state from
        // icon->grayscale.
        entry->grayEffect = entry->icon;
        entry->outline = engine.CreateGameObject("Outline", item->transform());
        entry->newObject = engine.CreateGameObject("New", item->transform());
        entry->watchVideoIcon = engine.CreateGameObject("Video", item->transform());
        entry->nameText = engine.CreateGameObject("Name", item->transform())->AddComponent<Text>();
        entry->conditionText = engine.CreateGameObject("Condition", item->transform())->AddComponent<Text>();
        picker->themeItemTemplate = entry;

        GameObject* menuObject = engine.CreateGameObject("Menu");
        menu = menuObject->AddComponent<MenuManager>();
        menu->levelController = level;
        menu->noficationTheme = engine.CreateGameObject("Mark", menuObject->transform());
        Frame(); // the menu starts
    }
    // Half a second lets the opening animation end, so that a following Hide is not ignored as one
    // made during an animation.
    void Open()
    {
        picker->Show();
        RunFor(0.5);
    }
    void Close()
    {
        picker->Hide();
        RunFor(0.3);
    }
    // The list is indexed by theme number, and at() throws for a theme without an entry instead of
    // reading past the end.
    ThemeIcon* Entry(int theme) { return picker->themeItemList.at(static_cast<std::size_t>(theme)).Get(); }

    ThemeManager* picker = nullptr;
    MenuManager* menu = nullptr;
};

TEST_F(ThemePicker, EntriesShowTheEffectiveStatusOfTheirTheme)
{
    // Stored 0, 1, 0, 2 must come out as effective 2, 1, 0, 2: theme 0 needs no video and counts
    // as owned although 0 is stored, while theme 2 with the same stored 0 stays locked.
    SetStatuses({0, 1, 0, 2});
    PlayerPrefsManager::selectedTheme(3);
    Open();
    EXPECT_EQ(level->resets, 1) << "opening the picker restarts the level";
    EXPECT_EQ(picker->content->localScale(), glm::vec3(1.0f));
    ASSERT_EQ(picker->themeItemList.size(), 4u);

    struct Expected {
        int status;
        std::string picture;
        bool grey;
        bool badge;
        bool outline;
        // Shown only while the theme is locked.
        std::string condition;
    };
    // Status 0 hides the picture and names the condition, 1 shows the real picture in grey with a
    // badge, and 2 shows it plain. The outline follows the selected theme, not the status: themes
    // 0 and 3 are both owned, but only 3 was selected.
    const Expected expected[] = {
        {2, ThemePicture(0, "iconLarge"), false, false, false, ""}, // stored 0, needs no video
        {1, ThemePicture(1, "iconLarge"), true, true, false, ""},
        {0, UNKNOWN_ICON, true, false, false, "unlocks at 10 wins"},
        {2, ThemePicture(3, "iconLarge"), false, false, true, ""},
    };
    for (int i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        ThemeIcon* entry = Entry(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->gameObject()->activeSelf()) << "theme " << i;
        EXPECT_EQ(entry->transform()->parent(), picker->themeItemContainer.Get()) << "theme " << i;
        EXPECT_EQ(entry->themeIndex, i);
        EXPECT_EQ(entry->status, e.status) << "theme " << i;
        EXPECT_EQ(PathOf(entry->icon->sprite.texture), e.picture) << "theme " << i;
        EXPECT_EQ(entry->icon->grayscale, e.grey) << "theme " << i;
        EXPECT_EQ(entry->newObject->activeSelf(), e.badge) << "theme " << i;
        // With a real ad network the "new" mark and the video icon appear together, so one
        // expected value serves both; the no-ads test below is where they differ.
        EXPECT_EQ(entry->watchVideoIcon->activeSelf(), e.badge) << "theme " << i;
        EXPECT_EQ(entry->outline->activeSelf(), e.outline) << "theme " << i;
        EXPECT_EQ(entry->nameText->text, "Theme t" + std::to_string(i));
        EXPECT_EQ(entry->conditionText->text, e.condition) << "theme " << i;
        EXPECT_EQ(entry->conditionText->gameObject()->activeSelf(), !e.condition.empty()) << "theme " << i;
    }
    EXPECT_EQ(picker->currentSelectedItem.Get(), Entry(3));

    Close();
    EXPECT_FALSE(picker->gameObject()->activeSelf());
    Open();
    EXPECT_EQ(picker->themeItemList.size(), 4u) << "entries are made once and filled again";
}

TEST_F(ThemePicker, ChoosingAnOwnedThemeStoresItAndShowsItWhileThePickerIsOpen)
{
    SetStatuses({0, 0, 0, 2});
    // The counter is itself a listener of ChangeTheme, which accounts for the one listener still
    // expected after the picker has closed.
    EventCounter changes(EventID::ChangeTheme);
    Open();

    Entry(2)->OnClickThemeItem(); // locked
    EXPECT_EQ(changes.count, 0);
    Entry(0)->OnClickThemeItem(); // owned without a video
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.last.As<ThemeIcon>(), Entry(0)) << "the payload is the entry itself";
    EXPECT_EQ(PlayerPrefsManager::selectedTheme(), 0);
    EXPECT_EQ(BackgroundPath(), ThemePicture(0, "background"));

    Entry(3)->OnClickThemeItem();
    EXPECT_EQ(PlayerPrefsManager::selectedTheme(), 3);
    EXPECT_EQ(BackgroundPath(), ThemePicture(3, "background"));
    EXPECT_FALSE(Entry(0)->outline->activeSelf());
    EXPECT_TRUE(Entry(3)->outline->activeSelf());
    // Choosing the current entry again makes the old and the new selection the same object.
    // Clearing the old outline after drawing the new one would leave the chosen theme without any.
    Entry(3)->OnClickThemeItem(); // the chosen one again
    EXPECT_EQ(PlayerPrefsManager::selectedTheme(), 3);
    EXPECT_TRUE(Entry(3)->outline->activeSelf());
    EXPECT_EQ(picker->currentSelectedItem.Get(), Entry(3));

    // The level controller is a valid object of the wrong type, so the handler has to check the
    // payload before it takes a theme index from it.
    EventDispatcher::Instance().PostEvent(EventID::ChangeTheme, level); // not an entry
    EXPECT_EQ(PlayerPrefsManager::selectedTheme(), 3);

    picker->Hide();
    EXPECT_TRUE(picker->isPlaying);
    picker->Hide(); // ignored during the closing animation
    RunFor(0.3);
    EXPECT_FALSE(picker->isPlaying);
    EXPECT_FALSE(picker->gameObject()->activeSelf());
    EXPECT_EQ(EventDispatcher::Instance().ListenerCount(EventID::ChangeTheme), 1) << "only the counter is left";
    // The payload is an owned theme that an open picker would accept, so an unchanged selection
    // shows that closing really removed the listener.
    EventDispatcher::Instance().PostEvent(EventID::ChangeTheme, Entry(0));
    EXPECT_EQ(PlayerPrefsManager::selectedTheme(), 3) << "a closed picker changes nothing";
    EXPECT_EQ(BackgroundPath(), ThemePicture(3, "background"));
}

TEST_F(ThemePicker, AReachedThemeIsClaimedByAVideoWatchedToTheEnd)
{
    // Both passes run in one world, so each sets the statuses and the selected theme again; the
    // first pass ends with theme 1 owned and selected.
    for (const bool watched : {true, false}) {
        const std::string what = watched ? "watched" : "closed early";
        SetStatuses({0, 1, 0, 0});
        PlayerPrefsManager::selectedTheme(0);
        EXPECT_TRUE(menu->noficationTheme->activeSelf()) << what << ": theme 1 waits to be claimed";
        LoadVideo();
        Open();
        // The analytics log carries over from the first pass, so the test checks its growth by one
        // and not its total.
        const std::size_t loggedBefore = Logged("ads_rewardvideo").size();
        // The picture is taken as found, because the watched pass leaves theme 1's background up;
        // a video closed early just has to leave it unchanged.
        const std::string backgroundBefore = BackgroundPath();
        Entry(1)->OnClickThemeItem();
        ASSERT_EQ(Logged("ads_rewardvideo").size(), loggedBefore + 1);
        EXPECT_EQ(Logged("ads_rewardvideo").back().second,
                  (std::vector<AnalyticsParameter>{{"level", 0}, {"why", "Unlock Theme"}, {"id", "1"}}));
        FinishVideo(watched);

        ThemeIcon* entry = Entry(1);
        EXPECT_EQ(Status(1), watched ? 2 : 1) << what;
        EXPECT_EQ(entry->status, watched ? 2 : 1) << what;
        EXPECT_EQ(PlayerPrefsManager::selectedTheme(), watched ? 1 : 0) << what;
        EXPECT_EQ(BackgroundPath(), watched ? ThemePicture(1, "background") : backgroundBefore) << what;
        EXPECT_EQ(entry->newObject->activeSelf(), !watched) << what;
        EXPECT_EQ(entry->icon->grayscale, !watched) << what;
        EXPECT_EQ(entry->outline->activeSelf(), watched) << what;
        EXPECT_EQ(menu->noficationTheme->activeSelf(), !watched) << what;
        // Closing gives the next pass a picker that is shut and can be opened afresh.
        Close();
    }
}

TEST_F(ThemePicker, TappingAReachedThemeWithNoVideoReadyOnlyLogs)
{
    SetStatuses({0, 1, 0, 0});
    Open(); // no video has loaded yet
    // The tap is logged before it is known whether a video can play, so one log line appears
    // although nothing shows and the status stays at 1.
    Entry(1)->OnClickThemeItem();
    EXPECT_EQ(network->Showing(), nullptr);
    EXPECT_EQ(Logged("ads_rewardvideo").size(), 1u);
    EXPECT_EQ(Status(1), 1);
}

// With no ads in the build a reached theme carries no video badge, and a tap claims it at once.
TEST_F(ThemePicker, WithNoAdsAReachedThemeShowsNoVideoAndIsClaimedByATap)
{
    // The network is replaced before the picker opens, so the entries are filled with the no-ads
    // network in place.
    auto none = std::make_shared<NoAdNetwork>();
    AdMediationSdk::SetCurrent(none);
    // The new network has none of the handlers set on the fixture's own, so the test supplies the
    // one that pays. Exchanging the stored action for null before running it means that a second
    // reward event finds nothing to run, and that an action stored by the callback is not wiped
    // afterwards.
    none->AddRewardedReceivedRewardHandler([](const std::string&, const AdReward&, const AdInfo&) {
        if (auto reward = std::exchange(AdsManager::onRewardComplete.value(), nullptr))
            reward();
    });
    none->LoadRewardedAd("rewarded-unit");
    SetStatuses({0, 1, 0, 0});
    Open();
    EXPECT_TRUE(Entry(1)->newObject->activeSelf());
    EXPECT_FALSE(Entry(1)->watchVideoIcon->activeSelf()) << "no video will play";
    Entry(1)->OnClickThemeItem();
    // The reward arrives on a later frame and not inside the tap, so frames must pass before the
    // status is read.
    RunFor(0.1);
    EXPECT_EQ(Status(1), 2);
    EXPECT_EQ(PlayerPrefsManager::selectedTheme(), 1);
    EXPECT_EQ(Logged("ads_rewardvideo").size(), 1u) << "logged as the entry always logs it, video or not";
}

} // namespace
} // namespace crease::testing
