/*
 * Carries the gameplay menu's button operations to the level controller and keeps the theme
 * button's mark in step with the saved theme statuses. Buttons reach the methods by the operation
 * names given in Register. A skip runs in stages: the question, the rewarded video, then SkipLevel
 * once the video is completed, each later stage entered through a callback. The mark is driven by
 * the event bus between Start and OnDestroy.
 */
#include "progress/MenuManager.h"

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "infra/EventDispatcher.h"
#include "progress/LevelControl.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/RewardedPrompt.h"
#include "services/AdsManager.h"
#include "services/TelemetryManager.h"

#include <algorithm>

namespace crease {

void MenuManager::DescribeFields(FieldList& f)
{
    f.Add("levelController", &MenuManager::levelController).Optional();
    f.Add("noficationTheme", &MenuManager::noficationTheme).Optional();
}

void MenuManager::Register()
{
    TypeRegistry::RegisterComponent<MenuManager>("MenuManager");
    UIOperations::Register<MenuManager>("ResetLevel", &MenuManager::ResetLevel);
    UIOperations::Register<MenuManager>("OnClickSkip", &MenuManager::OnClickSkip);
    UIOperations::Register<MenuManager>("SkipLevelRewardVideo", &MenuManager::SkipLevelRewardVideo);
    UIOperations::Register<MenuManager>("OnClickRemoveAds", &MenuManager::OnClickRemoveAds);
    UIOperations::Register<MenuManager>("OpenEditor", &MenuManager::OpenEditor);
}

// The bus reports only changes, so the last line runs the handler once by hand; without it the
// mark would keep the scene's state until a theme status is next assigned.
void MenuManager::Start()
{
    EventDispatcher& bus = EventDispatcher::Instance();
    bus.RegisterListener(EventID::BannerLoaded, EventCallback(this, &MenuManager::OnLoadedBanner));
    bus.RegisterListener(EventID::OnThemeValueChange, EventCallback(this, &MenuManager::OnChangeThemeValue));
    OnChangeThemeValue({});
}

// Mirrors Start with the same events and methods. A registration added there needs its removal
// here, or the bus keeps a callback into a destroyed menu.
void MenuManager::OnDestroy()
{
    EventDispatcher& bus = EventDispatcher::Instance();
    bus.RemoveListener(EventID::BannerLoaded, EventCallback(this, &MenuManager::OnLoadedBanner));
    bus.RemoveListener(EventID::OnThemeValueChange, EventCallback(this, &MenuManager::OnChangeThemeValue));
}

// The handle holds a plain Component, so the interface is found by a dynamic cast at each call. An
// empty handle, or a component that does not implement LevelControl, gives null, which callers
// must test.
LevelControl* MenuManager::Level() const { return dynamic_cast<LevelControl*>(levelController.Get()); }

void MenuManager::ResetLevel()
{
    // IsLevelPlaying is true while the win sequence plays, not during ordinary play, so the
    // restart goes through only when it is false.
    LevelControl* level = Level();
    if (level && !level->IsLevelPlaying())
        level->ResetLevel();
}

void MenuManager::OpenEditor()
{
    // A missing level controller does not block the editor: only a running win sequence does.
    LevelControl* level = Level();
    if (level && level->IsLevelPlaying())
        return;
    SceneManager::LoadScene(EDITOR_SCENE);
}

void MenuManager::OnClickSkip()
{
    // Refused during a win's celebration as a restart is: the skip would fall on the next
    // level, unseen. Refused before the question, so no video is watched for nothing.
    LevelControl* level = Level();
    if (level && level->IsLevelPlaying())
        return;
    // The answer may come after the menu is gone, so the callback holds a handle and looks the
    // menu up again instead of capturing `this`.
    const Handle<MenuManager> self(this);
    RewardedPrompt::Request(*this, RewardedPrompt::SKIP_QUESTION, [self] {
        if (MenuManager* menu = self.Get())
            menu->SkipLevelRewardVideo();
    });
}

void MenuManager::SkipLevelRewardVideo()
{
    Log::Info(LogId::SkipLevelVideo);
    AdsManager* ads = AdsManager::I();
    const Handle<MenuManager> self(this);
    // The level is skipped from the completion callback, not here: a true return means the video
    // was shown, and that is what the event below counts.
    const bool shown = ads && ads->ShowRewardedAd([self] {
        if (MenuManager* menu = self.Get())
            menu->OnSkipLevelVideoCompleted();
    });
    if (shown)
        TelemetryManager::LogEvent("ads_rewardvideo", {{"level", PlayerPrefsManager::currentLevel()}, {"why", "Skip Level"}});
}

void MenuManager::OnSkipLevelVideoCompleted()
{
    if (LevelControl* level = Level())
        level->SkipLevel();
}

void MenuManager::OnChangeThemeValue(const EventParam&)
{
    if (!noficationTheme)
        return;
    // One reached theme is enough: statuses {2, 1, 0} show the mark, {2, 2, 0} hide it.
    const std::vector<int>& statuses = PlayerPrefsManager::themeStatusArr();
    noficationTheme->SetActive(std::ranges::find(statuses, PlayerPrefsManager::THEME_REACHED) != statuses.end());
}

void MenuManager::OnLoadedBanner(const EventParam&) {}

void MenuManager::RemoveAds() { PlayerPrefsManager::removeAds(true); }

} // namespace crease
