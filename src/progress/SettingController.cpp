/*
 * Drives the settings panel and holds the scale-and-fade animation that other panels share. Each
 * switch method flips a 0/1 value kept by PlayerPrefsManager, reads it back into its slider and,
 * for music and sound, posts an event. The stored values are the source of truth: the sliders are
 * written from them here and not read.
 */
#include "progress/SettingController.h"

#include "core/Log.h"
#include "engine/CanvasGroup.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Slider.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "engine/UITweens.h"
#include "infra/EventDispatcher.h"
#include "progress/MenuManager.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/ThemeAssets.h"
#include "services/Settings.h"

namespace crease {

namespace PanelAnimation {

void Open(Component& panel, GameObject* content, CanvasGroup* group, float seconds)
{
    // The small, transparent start state is set before the object is activated, so the panel does
    // not flash at full size first.
    if (content)
        content->transform()->SetLocalScale(glm::vec3(0.5f));
    if (group)
        group->SetAlpha(0.0f);
    panel.gameObject()->SetActive(true);
    if (content)
        FrameSystems::Of(*panel.engine()).tweens.Scale(content->transform(), glm::vec3(1.0f), seconds);
    if (group)
        Fade(group, 1.0f, seconds);
}

void Close(Component& panel, GameObject* content, CanvasGroup* group, float seconds, std::function<void()> closed)
{
    // The callback holds a handle because the panel may be destroyed while the tween runs; the
    // deactivation is then skipped, but `closed` is still called.
    const Handle<GameObject> object(panel.gameObject());
    auto done = [object, closed = std::move(closed)] {
        if (GameObject* o = object.Get())
            o->SetActive(false);
        if (closed)
            closed();
    };
    if (group)
        Fade(group, 0.0f, seconds);
    // The end of the scaling decides when the panel goes; the fade only runs beside it. Without
    // `content` there is nothing to wait for, so the object is deactivated at once.
    if (content)
        FrameSystems::Of(*panel.engine()).tweens.Scale(content->transform(), glm::vec3(0.5f), seconds).OnComplete(std::move(done));
    else
        done();
}

} // namespace PanelAnimation

namespace {

// (value + 1) mod 2, never negative.
int Flipped(int value) { return ((value + 1) % 2 + 2) % 2; }

// A notifying change would call a switch method wired to the slider once more and flip the value
// straight back.
void ShowSwitch(const Handle<Slider>& slider, int value)
{
    if (slider)
        slider->SetValueWithoutNotify(static_cast<float>(value));
}

} // namespace

void SettingController::DescribeFields(FieldList& f)
{
    f.Add("content", &SettingController::content).Optional();
    f.Add("canvasGroup", &SettingController::canvasGroup).Optional();
    f.Add("musicSlider", &SettingController::musicSlider).Optional();
    f.Add("vibrationSlider", &SettingController::vibrationSlider).Optional();
    f.Add("soundSlider", &SettingController::soundSlider).Optional();
}

void SettingController::Register()
{
    TypeRegistry::RegisterComponent<SettingController>("SettingController");
    UIOperations::Register<SettingController>("Show", &SettingController::Show);
    UIOperations::Register<SettingController>("Hide", &SettingController::Hide);
    UIOperations::Register<SettingController>("SetMusic", &SettingController::SetMusic);
    UIOperations::Register<SettingController>("SetSound", &SettingController::SetSound);
    UIOperations::Register<SettingController>("SetVibration", &SettingController::SetVibration);
    UIOperations::Register<SettingController>("OpenPolicy", &SettingController::OpenPolicy);
}

void SettingController::Show()
{
    if (MenuManager* menu = MenuManager::I())
        menu->ResetLevel();
    // The sliders are filled before the panel is activated, so it opens already showing the stored
    // values.
    ShowSwitch(musicSlider, PlayerPrefsManager::music());
    ShowSwitch(vibrationSlider, PlayerPrefsManager::vibration());
    ShowSwitch(soundSlider, PlayerPrefsManager::sound());
    PanelAnimation::Open(*this, content, canvasGroup, ANIMATION_SECONDS);
}

void SettingController::Hide() { PanelAnimation::Close(*this, content, canvasGroup, ANIMATION_SECONDS); }

// A switch's slider may also call these from its own change: the new value is shown without
// telling the slider's listeners again.
void SettingController::SetMusic()
{
    Log::Info(LogId::MusicClick);
    // A stored 1 becomes (1 + 1) % 2 = 0, and a stored 0 becomes 1.
    PlayerPrefsManager::music(Flipped(PlayerPrefsManager::music()));
    ShowSwitch(musicSlider, PlayerPrefsManager::music());
    // Posted after the new value is stored, so a listener that reads the preference gets the new
    // one.
    EventDispatcher::Instance().PostEvent(EventID::OnMusicVolumnChange);
}

void SettingController::SetSound()
{
    PlayerPrefsManager::sound(Flipped(PlayerPrefsManager::sound()));
    ShowSwitch(soundSlider, PlayerPrefsManager::sound());
    EventDispatcher::Instance().PostEvent(EventID::OnSoundVolumnChange);
}

// Unlike the music and sound switches, this one posts no event after storing the value.
void SettingController::SetVibration()
{
    PlayerPrefsManager::vibration(Flipped(PlayerPrefsManager::vibration()));
    ShowSwitch(vibrationSlider, PlayerPrefsManager::vibration());
}

// The result is ignored: an address that is refused leaves only the warning in the log.
void SettingController::OpenPolicy() { OpenWebPage(Settings::Current().privacyPolicyUrl, "privacy policy"); }

} // namespace crease
