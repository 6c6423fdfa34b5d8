/*
 * Registers the user-interface component types by name and adds a resolver that lets PressRegistry
 * press objects through PressByName. The type registrations run on every call, while the resolver
 * is added once per process.
 */
#include "engine/UITypes.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/GridLayoutGroup.h"
#include "engine/Image.h"
#include "engine/PlayArea.h"
#include "engine/PressRegistry.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/TypeRegistry.h"
#include "engine/UIPress.h"

namespace crease {

void RegisterUITypes()
{
    // The strings are the names that scene files use, so changing one breaks files that already
    // name the type.
    TypeRegistry::RegisterComponent<RectTransform>("RectTransform");
    TypeRegistry::RegisterComponent<Canvas>("Canvas");
    TypeRegistry::RegisterComponent<Image>("Image");
    TypeRegistry::RegisterComponent<Text>("Text");
    TypeRegistry::RegisterComponent<Button>("Button");
    TypeRegistry::RegisterComponent<Slider>("Slider");
    TypeRegistry::RegisterComponent<CanvasGroup>("CanvasGroup");
    TypeRegistry::RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
    TypeRegistry::RegisterComponent<PlayArea>("PlayArea");
    TypeRegistry::RegisterComponent<EventSystem>("EventSystem");

    static bool resolverAdded = false;
    // Placed after the registrations because repeating those only replaces entries.
    if (resolverAdded) return;
    resolverAdded = true;
    PressRegistry::Add([](Engine& engine, std::string_view name) {
        std::string why;
        switch (PressByName(engine, name, why)) {
        case UIPressResult::Pressed: return true;
        // Both failures return false, so the reason for a refusal has to be passed on separately;
        // an unknown name reports nothing.
        case UIPressResult::Refused: PressRegistry::Refuse(why); return false;
        case UIPressResult::NoSuchObject: return false;
        }
        return false;
    });
}

} // namespace crease
