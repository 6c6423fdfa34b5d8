/*
 * Shows how far the player's wins have come toward the next theme and opens the unlock panel for
 * it. Init picks that theme and sets the bar's range; OnWinChange, OweUnlock and the progress text
 * rely on the resulting `pickedIndex` and slider limits, so Init has to run before them and again
 * after an unlock. OweUnlock records an unlock that ShowOwedUnlock can present later. PrepareInit
 * requests ahead of time the pictures Init will need.
 */
#include "progress/ThemeProgressManager.h"

#include <nlohmann/json.hpp>

#include "core/Format.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "infra/DataManager.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/ThemeAssets.h"
#include "progress/ThemeUnlockManager.h"
#include "progress/WinPrompt.h"

#include <string>

namespace crease {

void ThemeProgressManager::DescribeFields(FieldList& f)
{
    f.Add("slider", &ThemeProgressManager::slider).Optional();
    f.Add("currentIcon", &ThemeProgressManager::currentIcon).Optional();
    f.Add("nextIcon", &ThemeProgressManager::nextIcon).Optional();
    f.Add("progressText", &ThemeProgressManager::progressText).Optional();
    f.Add("progressFormat", &ThemeProgressManager::progressFormat).Optional();
    f.Add("themeRender", &ThemeProgressManager::themeRender).Optional();
    f.Add("themeUnlockManager", &ThemeProgressManager::themeUnlockManager).Optional();
    f.Add("pickedIndex", &ThemeProgressManager::pickedIndex).Optional();
}

void ThemeProgressManager::Register()
{
    TypeRegistry::RegisterComponent<ThemeProgressManager>("ThemeProgressManager");
}

// Finds the pair of neighbouring thresholds that encloses the win count and returns the index of
// the upper one, so a result is either -1 or at least 1. With thresholds 0, 10 and 30, 9 wins give
// 1 and 10 wins give 2; 30 wins give -1, as does a count below the first threshold. Writing `i + 1
// < size` keeps an empty list from wrapping the unsigned size.
int ThemeProgressManager::PickNextTheme(const std::vector<ThemeStruct>& themes, int winCount)
{
    for (std::size_t i = 0; i + 1 < themes.size(); ++i)
        if (themes[i].unlockCondtion <= winCount && winCount < themes[i + 1].unlockCondtion)
            return static_cast<int>(i + 1);
    return -1;
}

void ThemeProgressManager::PrepareInit(Engine& engine)
{
    std::string error;
    DataManager::Register();
    const auto data = engine.resources().TryLoad<DataManager>(DataManager::ResourcePath(), error);
    // A failed load ends quietly and its error text is dropped, since this step only prepares
    // pictures.
    if (!data)
        return;
    // The selected theme needs its background and its icon, the next one only its icon. The range
    // check also absorbs the -1 that PickNextTheme returns when there is no next theme.
    auto prepare = [&](int index, bool background) {
        if (index < 0 || index >= static_cast<int>(data->themes.size()))
            return;
        const ThemeStruct& theme = data->themes[static_cast<std::size_t>(index)];
        for (const std::string* path : {background ? &theme.sprite : nullptr, &theme.icon})
            if (path && !path->empty())
                engine.resources().Prepare<Texture2D>(*path);
    };
    const int selected = PlayerPrefsManager::selectedTheme();
    prepare(selected, true);
    prepare(PickNextTheme(data->themes, PlayerPrefsManager::winCount()), false);
}

void ThemeProgressManager::Init()
{
    const int selected = PlayerPrefsManager::selectedTheme();
    ThemeAssets::ShowBackground(*this, themeRender, selected);

    const int w = PlayerPrefsManager::winCount();
    const DataManager* data = DataManager::Instance();
    pickedIndex = data ? PickNextTheme(data->themes, w) : -1;
    Log::Info(LogId::ThemePicked, pickedIndex);

    // -1 also covers a missing configuration, so past this return `data` is not null and
    // `pickedIndex` is at least 1.
    if (pickedIndex == -1) {
        if (slider) {
            // The slider's parent is hidden where there is one, so that whatever else sits under
            // it goes too.
            Transform* bar = slider->transform()->parent();
            (bar ? bar->gameObject() : slider->gameObject())->SetActive(false);
        }
        return;
    }
    if (const ThemeStruct* current = ThemeAssets::Theme(selected))
        ThemeAssets::ShowPicture(*this, currentIcon, current->icon);
    const ThemeStruct& next = data->themes[static_cast<std::size_t>(pickedIndex)];
    ThemeAssets::ShowPicture(*this, nextIcon, next.icon);
    if (slider) {
        // The maximum first, so the range is never upside down on the way.
        slider->SetMaxValue(static_cast<float>(next.unlockCondtion));
        // The range starts at the previous theme's threshold; `pickedIndex - 1` is valid because
        // the pick is never 0.
        slider->SetMinValue(static_cast<float>(data->themes[static_cast<std::size_t>(pickedIndex - 1)].unlockCondtion));
        slider->SetValue(static_cast<float>(w));
    }
    ShowProgressText();
}

bool ThemeProgressManager::OnWinChange()
{
    const int w = PlayerPrefsManager::winCount();
    if (!slider)
        return false;
    slider->SetValue(static_cast<float>(w));
    ShowProgressText();
    // Only the win that lands exactly on the threshold unlocks: with a maximum of 10, 10 wins do,
    // 9 or 11 do not. `pickedIndex` still names the theme just reached, because it moves on only
    // when Init runs again.
    const bool unlocks = static_cast<float>(w) == slider->maxValue() && pickedIndex != -1;
    // The unlock panel opens when the celebration is over; its picture is drawn meanwhile.
    if (const ThemeStruct* theme = unlocks ? ThemeAssets::Theme(pickedIndex) : nullptr; theme && !theme->iconLarge.empty())
        engine()->resources().Prepare<Texture2D>(theme->iconLarge);
    return unlocks;
}

void ThemeProgressManager::OweUnlock(int winCount, int rateUsShowValue)
{
    // The same test as in OnWinChange, but on the count passed in. The theme is recorded only if
    // ChooseWinPrompt gives this win to the unlock panel rather than to another prompt.
    const bool reaches = slider && pickedIndex != -1 && static_cast<float>(winCount) == slider->maxValue();
    if (reaches && ChooseWinPrompt(winCount, rateUsShowValue, true) == WinPrompt::UnlockTheme)
        PlayerPrefsManager::themeUnlockOwed(pickedIndex);
}

bool ThemeProgressManager::ShowOwedUnlock()
{
    const int owed = PlayerPrefsManager::themeUnlockOwed();
    // 0 can stand for "nothing owed" because PickNextTheme never returns theme 0. A missing panel
    // or theme leaves the record in place for a later call.
    if (owed <= 0 || !themeUnlockManager || !ThemeAssets::Theme(owed))
        return false;
    const std::vector<int>& statuses = PlayerPrefsManager::themeStatusArr();
    if (owed >= static_cast<int>(statuses.size()) || statuses[static_cast<std::size_t>(owed)] != PlayerPrefsManager::THEME_LOCKED) {
        // Reached or owned since: nothing is owed any more.
        PlayerPrefsManager::themeUnlockOwed(0);
        return false;
    }
    const Handle<ThemeProgressManager> self(this);
    // The owed index is not cleared here; a later call drops it once the theme's status is no
    // longer locked. Init then moves the bar on to the next theme.
    themeUnlockManager->Show(owed, [self] {
        if (ThemeProgressManager* manager = self.Get())
            manager->Init();
    });
    return true;
}

void ThemeProgressManager::ShowProgressText()
{
    const ThemeStruct* next = ThemeAssets::Theme(pickedIndex);
    if (!progressText || !slider || !next)
        return;
    // Counted as the bar fills: from the previous threshold, and never past the next one.
    const int done = static_cast<int>(slider->value() - slider->minValue());
    // With thresholds 10 and 30, 14 wins read as 4 of 20.
    const int needed = static_cast<int>(slider->maxValue() - slider->minValue());
    progressText->text = Format(progressFormat, done, needed, next->themeName);
}

void ThemeProgressManager::ShowUnlockNewTheme(std::function<void()> OnHideUnlockTheme)
{
    const Handle<ThemeProgressManager> self(this);
    // The caller's action runs before Init; if it destroys this object, the handle is empty and
    // Init is skipped.
    auto close = [self, OnHideUnlockTheme = std::move(OnHideUnlockTheme)] {
        if (OnHideUnlockTheme)
            OnHideUnlockTheme();
        if (ThemeProgressManager* manager = self.Get())
            manager->Init();
    };
    // The opener's action moves the game on (the next level); it must run even without a panel.
    if (pickedIndex < 0 || !themeUnlockManager || !ThemeAssets::Theme(pickedIndex)) {
        close();
        return;
    }
    themeUnlockManager->Show(pickedIndex, std::move(close));
}

// Reads the stored preferences rather than this component's fields, so the report does not depend
// on Init having run.
void ThemeProgressManager::ReportState(nlohmann::json& out) const
{
    out["themeStatus"] = PlayerPrefsManager::themeStatusArr();
    out["selectedTheme"] = PlayerPrefsManager::selectedTheme();
}

} // namespace crease
