/*
 * Opens and closes the theme picker, keeps its ThemeIcon entries for reuse and applies the theme
 * chosen in it. An entry posts ChangeTheme with itself as payload; the picker, listening from Show
 * to Hide, moves the selection frame, stores the index and changes the background. Show, Hide and
 * OnDestroy build the EventCallback from the same object and method, so that the removals match
 * the registration.
 */
#include "progress/ThemeManager.h"

#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "infra/EventDispatcher.h"
#include "progress/MenuManager.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/ThemeAssets.h"
#include "progress/ThemeIcon.h"

namespace crease {

void ThemeManager::DescribeFields(FieldList& f)
{
    f.Add("themeRender", &ThemeManager::themeRender).Optional();
    f.Add("content", &ThemeManager::content).Optional();
    f.Add("themeItemTemplate", &ThemeManager::themeItemTemplate).Optional();
    f.Add("themeItemContainer", &ThemeManager::themeItemContainer).Optional();
}

void ThemeManager::Register()
{
    TypeRegistry::RegisterComponent<ThemeManager>("ThemeManager");
    UIOperations::Register<ThemeManager>("Show", &ThemeManager::Show);
    UIOperations::Register<ThemeManager>("Hide", &ThemeManager::Hide);
}

void ThemeManager::Show()
{
    if (MenuManager* menu = MenuManager::I())
        menu->ResetLevel();
    EventDispatcher::Instance().RegisterListener(EventID::ChangeTheme, EventCallback(this, &ThemeManager::OnChangeTheme));
    SetupThemeContent();
    gameObject()->SetActive(true);
    if (content)
        FrameSystems::Of(*engine()).tweens.Scale(content, glm::vec3(1.0f), SHOW_SECONDS).SetEase(Ease::OutBack);
}

void ThemeManager::SetupThemeContent()
{
    const int count = ThemeAssets::Count();
    const int selected = PlayerPrefsManager::selectedTheme();
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Entries are made only for indexes the list does not reach yet: with 3 entries and 5
        // themes, only 3 and 4 are created. Without a template, filling stops at the first missing
        // one.
        if (index >= themeItemList.size()) {
            if (!themeItemTemplate)
                return;
            themeItemList.emplace_back(Instantiate(themeItemTemplate.Get(), themeItemContainer.Get(), false));
        }
        ThemeIcon* entry = themeItemList[index].Get();
        // A destroyed entry keeps its empty slot, so the later positions still match their theme
        // indexes.
        if (!entry)
            continue;
        // Remembered so that OnChangeTheme knows whose frame to turn off.
        if (i == selected)
            currentSelectedItem = entry;
        entry->Init(i);
        entry->gameObject()->SetActive(true);
    }
}

void ThemeManager::Hide()
{
    // A second press during the closing animation must not start another one.
    if (isPlaying)
        return;
    // Listening ends before the animation does, so a tap on the shrinking picker no longer changes
    // the theme.
    EventDispatcher::Instance().RemoveListener(EventID::ChangeTheme, EventCallback(this, &ThemeManager::OnChangeTheme));
    isPlaying = true;
    const Handle<ThemeManager> self(this);
    auto closed = [self] {
        if (ThemeManager* picker = self.Get()) {
            picker->gameObject()->SetActive(false);
            picker->isPlaying = false;
        }
    };
    if (content)
        FrameSystems::Of(*engine()).tweens.Scale(content, glm::vec3(0.0f), HIDE_SECONDS).SetEase(Ease::Linear).OnComplete(closed);
    else
        closed();
}

void ThemeManager::OnChangeTheme(const EventParam& param)
{
    ThemeIcon* chosen = param.As<ThemeIcon>();
    if (!chosen)
        return;
    if (ThemeIcon* current = currentSelectedItem.Get()) {
        // Choosing the current theme again skips the frame change, but the index is still stored
        // and the background shown below.
        if (current->themeIndex != chosen->themeIndex) {
            if (current->outline)
                current->outline->SetActive(false);
            currentSelectedItem = chosen;
        }
    } else {
        currentSelectedItem = chosen;
    }
    // Each path above leaves a live entry with the chosen theme's index here, so `item` needs no
    // null check.
    ThemeIcon* item = currentSelectedItem.Get();
    PlayerPrefsManager::selectedTheme(item->themeIndex);
    if (item->outline)
        item->outline->SetActive(true);
    ThemeAssets::ShowBackground(*this, themeRender, chosen->themeIndex);
}

// The picker may be destroyed while open, without Hide having run; the listener would otherwise
// stay registered for a dead object.
void ThemeManager::OnDestroy()
{
    EventDispatcher::Instance().RemoveListener(EventID::ChangeTheme, EventCallback(this, &ThemeManager::OnChangeTheme));
}

} // namespace crease
