#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "engine/StateReporter.h"

#include <functional>
#include <string>
#include <vector>

namespace crease {

class Engine;
class Image;
class MeshRenderer;
class Slider;
class Text;
class ThemeUnlockManager;
struct ThemeStruct;

// The gameplay screen's progress bar towards the next theme, and the background of the theme in
// use. The bar runs from the previous theme's threshold to the next one's and fills with wins.
class ThemeProgressManager : public Component, public StateReporter {
public:
    // The saved theme statuses (0 locked, 1 reached, 2 owned) and the theme in use.
    void ReportState(nlohmann::json& out) const override;

    // Its parent object is the whole bar.
    Handle<Slider> slider;
    Handle<Image> currentIcon;
    Handle<Image> nextIcon;
    // What the bar counts, in words; "{0}" wins of "{1}" since the previous theme, "{2}" the
    // next theme's name.
    Handle<Text> progressText;
    std::string progressFormat = "{0} / {1} wins to {2}";
    Handle<MeshRenderer> themeRender;
    Handle<ThemeUnlockManager> themeUnlockManager;
    // The next theme to be reached, −1 for none.
    int pickedIndex = -1;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "ThemeProgressManager".
    static void Register();

    // The selected theme's background, and the bar set for the next theme (hidden when none).
    void Init();
    // Begins reading what Init shows (the background, the two icons) ahead of it, a slice a
    // frame. Quiet without the configuration: the scene that needs it says so.
    static void PrepareInit(Engine& engine);
    // Moves the bar to the win count; true for the win that lands exactly on the next threshold.
    bool OnWinChange();
    // Called inside a win's transaction with the win count it stores: when that win will open
    // the unlock panel, the panel is stored as owed with it.
    void OweUnlock(int winCount, int rateUsShowValue);
    // At the scene's start: the unlock panel a win reached but a stop cut off before it opened.
    // True when it opens.
    bool ShowOwedUnlock();
    // Opens the unlock panel for the next theme; OnHideUnlockTheme runs when it closes, then the
    // bar is set again. Without a theme to present or a panel, both run at once.
    void ShowUnlockNewTheme(std::function<void()> OnHideUnlockTheme);

    // The index of the next theme for a win count: the first i + 1 whose threshold lies above
    // the count while theme i's does not, or −1.
    static int PickNextTheme(const std::vector<ThemeStruct>& themes, int winCount);

private:
    void ShowProgressText();
};

} // namespace crease
