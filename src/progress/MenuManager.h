#pragma once

#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "infra/Singleton.h"

namespace crease {

class EventParam;
class GameObject;
class LevelControl;

// The gameplay screen's menu: restart, skip by rewarded video, remove ads, and the mark on the
// theme button that says a reached theme waits to be claimed.
class MenuManager : public Singleton<MenuManager> {
public:
    // The scene's level controller; any component that implements LevelControl.
    Handle<Component> levelController;
    Handle<GameObject> noficationTheme;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "MenuManager", with its operations "ResetLevel",
    // "OnClickSkip", "SkipLevelRewardVideo" and "OnClickRemoveAds".
    static void Register();

    // Refused while a win sequence runs.
    void ResetLevel();
    // The level editor's scene, in place of the gameplay scene; refused while a win sequence runs.
    void OpenEditor();
    static constexpr const char* EDITOR_SCENE = "EditorScene";
    // The skip button: asks before a video plays (RewardedPrompt), then SkipLevelRewardVideo.
    void OnClickSkip();
    void SkipLevelRewardVideo();
    void OnSkipLevelVideoCompleted();
    void OnChangeThemeValue(const EventParam& param);
    void OnLoadedBanner(const EventParam& param);
    void RemoveAds();
    void OnClickRemoveAds() {}

    // The level controller as the menu uses it, or null.
    LevelControl* Level() const;

protected:
    void Start() override;
    void OnDestroy() override;
};

} // namespace crease
