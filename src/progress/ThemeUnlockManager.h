#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <functional>

namespace crease {

class CanvasGroup;
class Image;
class MeshRenderer;
class RewardedButton;
class Text;

// The panel that presents a theme just reached: claim it now with a rewarded video (it becomes
// the background at once) or close the panel and claim it later in the theme picker. A theme
// that needs no video is claimed with the same button at once, without one. Its object is
// inactive while the panel is closed.
class ThemeUnlockManager : public Component {
public:
    static constexpr float FADE_SECONDS = 0.3f;

    Handle<Image> themeIcon;
    Handle<Text> themeNameText;
    Handle<CanvasGroup> canvasGroup;
    Handle<MeshRenderer> themeRender;
    // The claim button's look: "Watch video to unlock", or "Unlock" when no video will play.
    Handle<RewardedButton> watchButton;
    // Given by the opener, run when the panel closes.
    std::function<void()> onCloseAction;
    int unlockThemeIndex = 0;
    // True while the fade-out runs: a second close is refused.
    bool isPlaying = false;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "ThemeUnlockManager", with its operations "Hide"
    // and "OnClickWatchAds".
    static void Register();

    void Show(int index, std::function<void()> onCloseAction);
    // Records the theme as reached and fills the panel.
    void Init(int index);
    void Hide();
    void OnClickWatchAds();
    // The theme's claim needs a rewarded video.
    bool NeedsVideo() const;
    void OnUnlockThemeVideoCompleted();
    void DoHide();

private:
    void WatchAdsToUnlock();
};

} // namespace crease
