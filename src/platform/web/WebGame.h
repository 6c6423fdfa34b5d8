#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/Engine.h"
#include "platform/FrameLoop.h"
#include "platform/Renderer.h"

namespace crease {

// The game in the page: one engine drawn into the canvas "#canvas" at the browser's frame rate.
struct WebGame {
    Engine engine;
    Renderer renderer;
    FrameLoop loop{engine, renderer};
    // The canvas's drawing buffer in device pixels.
    glm::ivec2 framebuffer{0};
    bool paused = false;
    // The sound device is opened once the first frame is on screen (WebMain.cpp says why).
    bool audioOpened = false;
    // True while an ad covers the page (the "web" ad provider): no frame is run.
    bool adPaused = false;

    // The running game, or null before it has started (or when it could not).
    static WebGame* Running();
};

#ifdef CREASE_WEB_TEST
// window.creaseDebug of the test build (web/DebugHook.cpp).
void InstallDebugHook();
#endif

} // namespace crease
