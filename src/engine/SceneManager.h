#pragma once

#include <string_view>

namespace crease {

class Scene;

// Scene loading in the game's words, for the current engine (Engine::Current()).
class SceneManager {
public:
    // See Engine::LoadScene: at the end of the frame when asked during one.
    static bool LoadScene(std::string_view name);
    // The scene that plays, or null without an engine.
    static Scene* GetActiveScene();
};

} // namespace crease
