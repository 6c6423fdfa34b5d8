// The test build's window.creaseDebug, which the browser tests read and drive the game through.
// Only the test build compiles this file (cmake/Web.cmake); the shipped page has no hook.

#include <string>

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include "platform/HeadlessRunner.h"
#include "platform/web/DebugProbe.h"
#include "platform/web/WebGame.h"

// Screen points come from the game in device pixels from the canvas's bottom-left corner; the
// hook gives them in CSS pixels from its top-left corner, where the page's taps are aimed.
// clang-format off
EM_JS(void, crease_web_install_debug_hook, (), {
    var text = function(pointer) { return pointer ? UTF8ToString(pointer) : ""; };
    var toPage = function(p) {
        var canvas = document.getElementById("canvas");
        var r = canvas.getBoundingClientRect();
        return { x: p.x / canvas.width * r.width, y: (canvas.height - p.y) / canvas.height * r.height };
    };
    window.creaseDebug = {
        state: function() { return text(_crease_debug_state()); },
        tapPoints: function() {
            return JSON.parse(text(_crease_debug_tap_points())).map(function(t) {
                var p = toPage(t);
                return { line: t.line, x: p.x, y: p.y };
            });
        },
        frames: function() { return _crease_debug_frames(); },
        pointOf: function(name) {
            var bytes = new TextEncoder().encode(String(name));
            var at = _malloc(bytes.length + 1);
            HEAPU8.set(bytes, at);
            HEAPU8[at + bytes.length] = 0;
            var found = JSON.parse(text(_crease_debug_point_of(at)));
            _free(at);
            return found ? toPage(found) : null;
        },
    };
});
// clang-format on

namespace crease {

namespace {
// The text handed to the page stays valid until the next call.
std::string answer;

const char* Answer(std::string text)
{
    answer = std::move(text);
    return answer.c_str();
}
} // namespace

void InstallDebugHook() { crease_web_install_debug_hook(); }

} // namespace crease

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* crease_debug_state()
{
    crease::WebGame* game = crease::WebGame::Running();
    if (game == nullptr)
        return crease::Answer("");
    game->engine.MakeCurrent();
    // The same line the headless runner's `state` command prints.
    return crease::Answer(crease::HeadlessRunner(game->engine).State().dump());
}

EMSCRIPTEN_KEEPALIVE const char* crease_debug_tap_points()
{
    nlohmann::json taps = nlohmann::json::array();
    if (crease::WebGame* game = crease::WebGame::Running())
        for (const crease::FoldLineTap& tap : crease::FoldLineTapPoints(game->engine))
            taps.push_back({{"line", tap.foldlineIndex}, {"x", tap.screen.x}, {"y", tap.screen.y}});
    return crease::Answer(taps.dump());
}

EMSCRIPTEN_KEEPALIVE double crease_debug_frames()
{
    crease::WebGame* game = crease::WebGame::Running();
    return game != nullptr ? static_cast<double>(game->loop.framesDrawn()) : 0.0;
}

EMSCRIPTEN_KEEPALIVE const char* crease_debug_point_of(const char* name)
{
    crease::WebGame* game = crease::WebGame::Running();
    if (game == nullptr || name == nullptr)
        return crease::Answer("null");
    const std::optional<glm::vec2> centre = crease::ScreenCentreOf(game->engine, name);
    if (!centre)
        return crease::Answer("null");
    return crease::Answer(nlohmann::json({{"x", centre->x}, {"y", centre->y}}).dump());
}

} // extern "C"
