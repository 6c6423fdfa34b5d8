#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <string>

namespace crease {

class GameObject;
class Image;
class Text;

// One entry of the theme picker. Owned themes are chosen with a tap, reached ones are claimed
// with a rewarded video, locked ones show the placeholder and do nothing.
class ThemeIcon : public Component {
public:
    Handle<Image> icon;
    // The selection frame.
    Handle<GameObject> outline;
    // The image whose grayscale effect marks a theme that is not owned.
    Handle<Image> grayEffect;
    // The "new" badge.
    Handle<GameObject> newObject;
    Handle<GameObject> watchVideoIcon;
    // The theme's name, and while it is locked the win count that reaches it.
    Handle<Text> nameText;
    Handle<Text> conditionText;
    // "{0}" is the theme's threshold.
    std::string conditionFormat = "unlocks at {0} wins";
    int themeIndex = 0;
    // The effective status: the stored one, raised to owned for a theme that needs no video.
    int status = 0;
    // Whether this was the chosen theme when the entry was last filled.
    bool selected = false;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "ThemeIcon", with its operation "OnClickThemeItem".
    static void Register();

    // The stored status of a theme as the picker shows it.
    static int EffectiveStatus(int storedStatus, bool isNeedWatchVideo);

    void Init(int index);
    void OnClickThemeItem();
    void OnUnlockThemeVideoCompleted();
    void Select(bool isSelected);

private:
    void WatchAdsToUnlock();
};

} // namespace crease
