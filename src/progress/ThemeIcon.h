#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

namespace crease {

class GameObject;
class Image;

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
};

} // namespace crease
