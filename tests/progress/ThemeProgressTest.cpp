/*
 * Follows a win from the count to a claimed theme. Two table tests cover the plain choices, which
 * prompt follows a win and which theme comes next; the fixture then joins the progress bar to the
 * unlock panel. Init picks the next theme and the bar's range from the stored win count, so the
 * count must be set before it. OnWinChange tells whether a win reached the theme,
 * ShowUnlockNewTheme opens the panel and records the theme as reached, and closing the panel or
 * watching its video runs the opener's action.
 */
#include "ProgressWorld.h"

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "infra/BackgroundFit.h"
#include "progress/ThemeProgressManager.h"
#include "progress/ThemeUnlockManager.h"
#include "progress/WinPrompt.h"

namespace crease::testing {
namespace {

TEST(WinPromptChoice, RateUsOnItsWinCountComesBeforeATheme)
{
    struct Case {
        int winCount;
        int rateUsShowValue;
        bool themeReached;
        WinPrompt expected;
    };
    // Rate-us needs an exact match and then beats a theme: 9 wins at value 9 give RateUs even with
    // a theme reached, while 10 wins at value 9 give UnlockTheme because the count has passed the
    // value.
    const Case cases[] = {
        {9, 9, true, WinPrompt::RateUs},
        {9, 9, false, WinPrompt::RateUs},
        {10, 9, true, WinPrompt::UnlockTheme},
        {8, 9, false, WinPrompt::NextLevel},
        {5, 5, true, WinPrompt::RateUs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseWinPrompt(c.winCount, c.rateUsShowValue, c.themeReached), c.expected)
            << c.winCount << " wins, rate-us at " << c.rateUsShowValue << ": got "
            << WinPromptName(ChooseWinPrompt(c.winCount, c.rateUsShowValue, c.themeReached));
}

TEST(NextTheme, IsTheFirstThemeWhoseThresholdLiesAboveTheWinCount)
{
    struct Case {
        std::vector<int> thresholds;
        int wins;
        int expected;
    };
    // A threshold equal to the count is already reached: with 0, 5, 10 and 5 wins the answer is
    // theme 2. In 0, 5, 5, 8 both fives are passed together, giving theme 3. For 3, 5 with 2 wins
    // the theme ahead is theme 0, which has none before it to count from, so the answer is -1, as
    // it is for an empty list.
    const Case cases[] = {
        {{0, 5, 10}, 0, 1},  {{0, 5, 10}, 4, 1},   {{0, 5, 10}, 5, 2}, {{0, 5, 10}, 9, 2},
        {{0, 5, 10}, 10, -1}, {{0, 5, 10}, 40, -1}, {{3, 5}, 2, -1},    {{0}, 0, -1},
        {{}, 0, -1},         {{0, 5, 5, 8}, 5, 3},
    };
    for (const Case& c : cases) {
        std::vector<ThemeStruct> themes;
        for (int t : c.thresholds) {
            ThemeStruct theme;
            theme.unlockCondtion = t;
            themes.push_back(theme);
        }
        EXPECT_EQ(ThemeProgressManager::PickNextTheme(themes, c.wins), c.expected)
            << c.thresholds.size() << " themes, " << c.wins << " wins";
    }
}

// The bar (an object holding the slider and its two icons) and the closed unlock panel.
struct ThemeProgress : ProgressWorld {
    ThemeProgress()
    {
        GameObject* bar = engine.CreateGameObject("Bar");
        // The slider must be a child of the bar object, because the bar is hidden through the
        // slider's parent.
        slider = engine.CreateGameObject("Slider", bar->transform())->AddComponent<Slider>();
        progress = bar->AddComponent<ThemeProgressManager>();
        progress->slider = slider;
        progress->currentIcon = engine.CreateGameObject("Current", bar->transform())->AddComponent<Image>();
        progress->nextIcon = engine.CreateGameObject("Next", bar->transform())->AddComponent<Image>();
        progress->progressText = engine.CreateGameObject("Words", bar->transform())->AddComponent<Text>();
        progress->themeRender = background;

        GameObject* panelObject = engine.CreateGameObject("UnlockPanel");
        panelObject->SetActive(false);
        panel = panelObject->AddComponent<ThemeUnlockManager>();
        panel->canvasGroup = panelObject->AddComponent<CanvasGroup>();
        panel->themeIcon = engine.CreateGameObject("Icon", panelObject->transform())->AddComponent<Image>();
        panel->themeNameText = engine.CreateGameObject("Name", panelObject->transform())->AddComponent<Text>();
        // Bar and panel paint the same background object, so a theme claimed in the panel can be
        // checked with BackgroundPath like one drawn by Init.
        panel->themeRender = background;
        progress->themeUnlockManager = panel;
    }
    // The floats are compared exactly; the values are small whole numbers, which a float holds
    // without rounding.
    void ExpectBar(float min, float max, float value, const std::string& what)
    {
        EXPECT_EQ(slider->minValue(), min) << what;
        EXPECT_EQ(slider->maxValue(), max) << what;
        EXPECT_EQ(slider->value(), value) << what;
    }
    // A win as the win sequence makes it: the count advances, then the bar is asked.
    bool Win()
    {
        PlayerPrefsManager::winCount(PlayerPrefsManager::winCount() + 1);
        return progress->OnWinChange();
    }
    // The unlock panel opened for the theme just reached; returns how often its close ran.
    int* OpenPanel()
    {
        // The action just counts its calls, so a test can tell a close that ran once from one that
        // ran twice or not at all.
        progress->ShowUnlockNewTheme([this] { ++closes; });
        RunFor(0.5);
        return &closes;
    }

    Slider* slider = nullptr;
    ThemeProgressManager* progress = nullptr;
    ThemeUnlockManager* panel = nullptr;
    int closes = 0;
};

TEST_F(ThemeProgress, TheBarRunsToTheNextThresholdAndOnlyTheWinLandingOnItReachesTheTheme)
{
    // With 4 wins the first threshold above the count is 5, so theme 1 is picked and the bar runs
    // from theme 0's threshold 0 to 5.
    PlayerPrefsManager::winCount(4);
    progress->Init();
    EXPECT_EQ(LogLines(LogText(LogId::ThemePicked, 1)), 1);
    ExpectBar(0, 5, 4, "4 wins of thresholds 0, 5, 10");
    EXPECT_EQ(progress->progressText->text, "4 / 5 wins to Theme t1");
    EXPECT_EQ(PathOf(progress->currentIcon->sprite.texture), ThemePicture(0, "icon"));
    EXPECT_EQ(PathOf(progress->nextIcon->sprite.texture), ThemePicture(1, "icon"));
    EXPECT_EQ(BackgroundPath(), ThemePicture(0, "background"));

    EXPECT_TRUE(Win()) << "the fifth win lands on the threshold";
    ExpectBar(0, 5, 5, "after the fifth win");
    // Without a new Init (a rate-us win in between) the range stays and later wins pass it.
    EXPECT_FALSE(Win());
    // These are wins six and seven. The count no longer equals the threshold 5, so no theme is
    // reported, and the slider holds its value at the maximum.
    EXPECT_FALSE(Win());
    ExpectBar(0, 5, 5, "passing the maximum");
    EXPECT_EQ(progress->progressText->text, "5 / 5 wins to Theme t1") << "the words count as the bar fills";
    EXPECT_EQ(Status(1), PlayerPrefsManager::THEME_LOCKED) << "only the panel records a theme as reached";
}

TEST_F(ThemeProgress, NoNextThemeHidesTheBarAndNoWinReachesATheme)
{
    struct Case {
        std::vector<int> thresholds;
        int wins;
    };
    // The counts are the last threshold itself, one beyond it, a lone theme with nothing after it,
    // and a count still below theme 0's own threshold.
    const Case cases[] = {{{0, 5, 10}, 10}, {{0, 5, 10}, 17}, {{0}, 3}, {{2, 5}, 1}};
    for (const Case& c : cases) {
        Configure(c.thresholds);
        // The case before has hidden the bar, so it is shown again; otherwise the check below
        // would pass even if Init did nothing.
        slider->transform()->parent()->gameObject()->SetActive(true);
        PlayerPrefsManager::winCount(c.wins);
        progress->Init();
        EXPECT_EQ(progress->pickedIndex, -1) << c.wins << " wins";
        EXPECT_FALSE(slider->transform()->parent()->gameObject()->activeSelf()) << c.wins << " wins";
        // This win may land exactly on a threshold: with 2, 5 the count goes from 1 to 2, which is
        // theme 0's own. Without a picked theme it still must not count as reaching one.
        EXPECT_FALSE(Win()) << c.wins << " wins";
    }
}

TEST_F(ThemeProgress, ClosingTheUnlockPanelKeepsTheThemeReachedAndMovesTheBarOn)
{
    PlayerPrefsManager::winCount(4);
    progress->Init();
    ASSERT_TRUE(Win());
    OpenPanel();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(panel->canvasGroup->alpha(), 1.0f);
    // Opening the panel is what stores the theme as reached, so the claim is not lost if the
    // player closes it without watching the video.
    EXPECT_EQ(Status(1), PlayerPrefsManager::THEME_REACHED);
    EXPECT_EQ(panel->themeNameText->text, "THEME T1");
    EXPECT_EQ(PathOf(panel->themeIcon->sprite.texture), ThemePicture(1, "iconLarge"));

    panel->Hide();
    EXPECT_EQ(closes, 1) << "the close action does not wait for the fade";
    EXPECT_TRUE(panel->isPlaying);
    // A tenth of a second falls inside the fade, so the second press meets isPlaying still set and
    // must not run the close action again.
    RunFor(0.1);
    panel->Hide(); // a second press during the fade
    EXPECT_EQ(closes, 1);
    RunFor(0.5);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_FALSE(panel->isPlaying);
    EXPECT_EQ(Logged("ads_interstitial").size(), 2u) << "each press asks for an interstitial and logs it";
    EXPECT_EQ(Logged("ads_interstitial").front().second,
              (std::vector<AnalyticsParameter>{{"level", 0}, {"why", "Hide Theme Unlock"}}));

    EXPECT_EQ(Status(1), PlayerPrefsManager::THEME_REACHED);
    EXPECT_EQ(PlayerPrefsManager::selectedTheme(), 0);
    EXPECT_EQ(BackgroundPath(), ThemePicture(0, "background"));
    // The slider keeps absolute win counts while the words count from the lower threshold: 5 wins
    // in the range 5 to 10 read as 5 - 5 = 0 of 10 - 5 = 5.
    ExpectBar(5, 10, 5, "the bar set again for theme 2");
    EXPECT_EQ(progress->progressText->text, "0 / 5 wins to Theme t2") << "counted from the theme just reached";
    EXPECT_EQ(PathOf(progress->nextIcon->sprite.texture), ThemePicture(2, "icon"));
}

TEST_F(ThemeProgress, TheUnlockPanelsVideoClaimsTheThemeOnlyWhenWatchedToTheEnd)
{
    for (const bool watched : {true, false}) {
        // The watched pass leaves theme 1 owned and selected and the count at 5, so statuses,
        // selection, count and bar are all set back before the second pass.
        SetStatuses({2, 0, 0});
        PlayerPrefsManager::selectedTheme(0);
        PlayerPrefsManager::winCount(4);
        progress->Init();
        ASSERT_TRUE(Win());
        closes = 0;
        LoadVideo();
        OpenPanel();
        const std::size_t loggedBefore = Logged("ads_rewardvideo").size();
        panel->OnClickWatchAds();
        EXPECT_EQ(Logged("ads_rewardvideo").size(), loggedBefore + 1);
        EXPECT_EQ(Logged("ads_rewardvideo").back().second,
                  (std::vector<AnalyticsParameter>{{"level", 0}, {"why", "Unlock Theme"}, {"id", "1"}}));
        FinishVideo(watched);
        RunFor(0.5);

        const std::string what = watched ? "watched" : "closed early";
        EXPECT_EQ(Status(1), watched ? PlayerPrefsManager::THEME_OWNED : PlayerPrefsManager::THEME_REACHED) << what;
        EXPECT_EQ(PlayerPrefsManager::selectedTheme(), watched ? 1 : 0) << what;
        EXPECT_EQ(BackgroundPath(), ThemePicture(watched ? 1 : 0, "background")) << what;
        EXPECT_EQ(panel->gameObject()->activeSelf(), !watched) << what;
        // A watched video closes the panel by itself and runs the opener's action once. A video
        // closed early leaves the panel open with the action still to come, which is why the
        // branch below has to hide it.
        EXPECT_EQ(closes, watched ? 1 : 0) << what;
        if (watched)
            EXPECT_EQ(PathOf(progress->currentIcon->sprite.texture), ThemePicture(1, "icon")) << "the theme in use";
        else
            panel->Hide();
        // The fade must end before the loop opens the panel again.
        RunFor(0.5);
    }
}

TEST_F(ThemeProgress, TheBackgroundCoversTheScreenTheWayItsThemeSays)
{
    BackgroundFit* fit = background->gameObject()->AddComponent<BackgroundFit>();
    // The mode is changed in the loaded theme data before Init, since Init is what draws theme 0
    // and applies its fit.
    DataManager::cachedInstance->themes[0].backgroundFit = BackgroundFitMode::Tile;
    PlayerPrefsManager::winCount(4);
    progress->Init();
    EXPECT_EQ(fit->fit, BackgroundFitMode::Tile) << "theme 0 is a pattern";
    // Setting the index and calling the completion handler directly skips the panel and the video;
    // the handler claims whichever theme the index names.
    panel->unlockThemeIndex = 1;
    panel->OnUnlockThemeVideoCompleted();
    EXPECT_EQ(BackgroundPath(), ThemePicture(1, "background"));
    EXPECT_EQ(fit->fit, BackgroundFitMode::Cover) << "theme 1 is a scene, shown as soon as it is claimed";
}

TEST_F(ThemeProgress, WithoutAThemeToPresentTheOpenersActionStillRuns)
{
    // Twelve wins lie beyond the last threshold, 10, so Init finds no next theme.
    PlayerPrefsManager::winCount(12);
    progress->Init();
    ASSERT_EQ(progress->pickedIndex, -1);
    progress->ShowUnlockNewTheme([this] { ++closes; });
    // No frame has run since the call, so the action must have run inside it.
    EXPECT_EQ(closes, 1) << "the next level must not wait for a panel that cannot open";
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

} // namespace
} // namespace crease::testing
