#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <functional>

namespace crease {

class CanvasGroup;
class GameObject;
class Slider;

// The settings panel: music, sound-effect and vibration switches (sliders at 1 for on, 0 for
// off) and the privacy-policy link. Opens from half size with a fade-in; its object is inactive
// while closed.
class SettingController : public Component {
public:
    static constexpr float ANIMATION_SECONDS = 0.3f;

    Handle<GameObject> content;
    Handle<CanvasGroup> canvasGroup;
    Handle<Slider> musicSlider;
    Handle<Slider> vibrationSlider;
    Handle<Slider> soundSlider;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "SettingController", with its operations "Show",
    // "Hide", "SetMusic", "SetSound", "SetVibration" and "OpenPolicy".
    static void Register();

    // Restarts the level and shows the stored switches; showing them changes none.
    void Show();
    void Hide();
    void SetMusic();
    void SetSound();
    void SetVibration();
    void OpenPolicy();
};

// Opening and closing of a panel that scales between half and full size while it fades.
namespace PanelAnimation {
void Open(Component& panel, GameObject* content, CanvasGroup* group, float seconds);
// `closed` runs when the scaling ends, after the panel's object has been deactivated.
void Close(Component& panel, GameObject* content, CanvasGroup* group, float seconds, std::function<void()> closed = {});
} // namespace PanelAnimation

} // namespace crease
