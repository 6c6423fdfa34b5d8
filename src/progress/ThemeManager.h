#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <vector>

namespace crease {

class EventParam;
class MeshRenderer;
class ThemeIcon;
class Transform;

// The theme picker: one entry per theme, made on the first opening and filled again on each.
// Choosing an owned theme stores it and shows its background at once. Its object is inactive
// while the picker is closed; choices count only while it is open.
class ThemeManager : public Component {
public:
    static constexpr float SHOW_SECONDS = 0.3f;
    static constexpr float HIDE_SECONDS = 0.1f;

    Handle<MeshRenderer> themeRender;
    // Scaled from 0 to 1 on opening and back on closing.
    Handle<Transform> content;
    Handle<ThemeIcon> themeItemTemplate;
    Handle<Transform> themeItemContainer;
    // The entries made so far, by theme index.
    std::vector<Handle<ThemeIcon>> themeItemList;
    Handle<ThemeIcon> currentSelectedItem;
    // True while the closing animation runs.
    bool isPlaying = false;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "ThemeManager", with its operations "Show" and
    // "Hide".
    static void Register();

    void Show();
    void Hide();
    void SetupThemeContent();
    // The payload is the chosen ThemeIcon; a post without one changes nothing.
    void OnChangeTheme(const EventParam& param);

protected:
    void OnDestroy() override;
};

} // namespace crease
