/*
 * Swaps in a new scene holding one canvas with a full-size background and a message that names the
 * scene file which did not load. It relies on the engine still knowing the failed scene when it is
 * called.
 */
#include "platform/CannotGoOn.h"

#include <string>

#include "core/Log.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"

namespace crease {

// Instead of a game that stays on its launch screen for ever: in words a player can act on,
// over whatever was showing.
void ShowCannotGoOn(Engine& engine)
{
    // Read before NewScene and kept, because the player's message needs the name after the scene
    // has changed.
    const std::string scene = engine.failedScene();
    Log::Error("cannot go on: the scene \"" + scene + "\" did not load");
    engine.NewScene("CannotGoOn");
    GameObject* root = engine.CreateGameObject("Cannot Go On");
    root->AddComponent<Canvas>()->sortingOrder = 10000;
    // Anchors at 0 and 1 with no extra size make the child fill its parent, whatever the window's
    // size.
    auto stretch = [&](const char* name) {
        GameObject* o = engine.CreateGameObject(name, root->transform());
        RectTransform* rect = o->AddComponent<RectTransform>();
        rect->anchorMin = glm::vec2(0.0f);
        rect->anchorMax = glm::vec2(1.0f);
        rect->sizeDelta = glm::vec2(0.0f);
        return o;
    };
    Image* paper = stretch("Background")->AddComponent<Image>();
    paper->color = {0.96f, 0.94f, 0.90f, 1.0f};
    paper->raycastTarget = true;
    Text* text = stretch("Message")->AddComponent<Text>();
    text->fontSize = 52;
    text->color = {0.25f, 0.22f, 0.20f, 1.0f};
    text->text = "The game cannot go on.\n\nA file it needs is missing or damaged:\nscenes/" + scene +
                 ".json\n\nInstalling the game again mends this.";
}

} // namespace crease
