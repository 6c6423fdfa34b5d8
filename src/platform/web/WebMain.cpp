#include <cmath>
#include <cstdlib>
#include <string>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "authoring/TemplateBuilder.h"
#include "core/Log.h"
#include "engine/AudioBackend.h"
#include "engine/FrameSystems.h"
#include "engine/Resources.h"
#include "level/GameTypes.h"
#include "level/SharedLevel.h"
#include "platform/HeadlessRunner.h"
#include "platform/OpenALAudio.h"
#include "platform/web/WebGame.h"
#include "platform/web/WebServices.h"
#include "services/ApplicationPause.h"
#include "editor/EditorPanel.h"

// The page's side of the game: web/shell.html gives the canvas, the "Loading…" line and the
// place for a problem; this file starts the game in them and feeds it the browser's events.
// clang-format off
EM_JS(void, crease_web_show_problem, (const char* text), {
    var loading = document.getElementById("loading");
    if (loading) loading.hidden = true;
    var problem = document.getElementById("problem");
    if (problem) {
        problem.textContent = UTF8ToString(text);
        problem.hidden = false;
    }
});

EM_JS(void, crease_web_started, (), {
    var loading = document.getElementById("loading");
    if (loading) loading.hidden = true;
});

// A shared level travels in the address as #level=CODE. Only the code's own characters are
// passed on, and at most a little more than the longest code the game reads, so a hostile
// address cannot flood memory; the game says what is wrong with a bad code.
EM_JS(char*, crease_web_level_from_address, (int* size), {
    var match = /(?:^#|&)level=([^&]*)/.exec(window.location.hash || "");
    if (!match) return 0;
    var code = match[1].slice(0, 8200);
    try { code = decodeURIComponent(code); } catch (e) {}
    var bytes = new TextEncoder().encode(code);
    var out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAP32[size >> 2] = bytes.length;
    return out;
});

// A link followed in the same tab changes only the address's fragment: the game is told, and
// opens the level at its next frame.
EM_JS(void, crease_web_follow_address, (), {
    window.addEventListener("hashchange", function() { _crease_web_address_changed(); });
});

// The editor's Share: the address becomes the level's link, ready to copy. Replacing the entry
// fires no hashchange, so the game does not open the level it was just given; the clipboard is
// tried too, where the page may write it.
EM_JS(void, crease_web_show_code, (const char* code), {
    var text = UTF8ToString(code);
    history.replaceState(null, "", "#level=" + text);
    try { if (navigator.clipboard) navigator.clipboard.writeText(window.location.href).catch(function() {}); } catch (e) {}
});

// Pointer events cover the mouse, fingers and pens alike: a press of the mouse's main button or
// a finger's touch, its release, and a cancel when the browser takes the pointer away. The
// canvas keeps the pointer it was pressed with, so a release off the canvas still arrives.
// Browsers let sound start only after a gesture: the OpenAL contexts are resumed at the first
// release or key, and suspended while the page is hidden (a hidden page's timers are slowed to
// a crawl, which would stutter the music).
EM_JS(void, crease_web_listen, (), {
    var canvas = document.getElementById("canvas");
    var send = function(kind, e) {
        var r = canvas.getBoundingClientRect();
        var id = e.pointerType === "mouse" ? 0 : e.pointerId + 1;
        _crease_web_pointer(kind, id, e.clientX - r.left, e.clientY - r.top, r.width, r.height);
    };
    canvas.addEventListener("pointerdown", function(e) {
        if (e.pointerType === "mouse" && e.button !== 0) return;
        try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
        send(0, e);
        e.preventDefault();
    });
    canvas.addEventListener("pointerup", function(e) {
        if (e.pointerType === "mouse" && e.button !== 0) return;
        send(1, e);
        e.preventDefault();
    });
    canvas.addEventListener("pointercancel", function(e) { send(2, e); });
    // No scrolling, no double-tap zoom, no long-press menu on the game.
    var stop = function(e) { if (e.cancelable) e.preventDefault(); };
    canvas.addEventListener("touchstart", stop, { passive: false });
    canvas.addEventListener("touchend", stop, { passive: false });
    canvas.addEventListener("touchmove", stop, { passive: false });
    canvas.addEventListener("contextmenu", stop);

    var audioContexts = function() {
        var all = [];
        if (typeof AL !== "undefined" && AL.contexts) {
            for (var id in AL.contexts) {
                if (AL.contexts[id] && AL.contexts[id].audioCtx) all.push(AL.contexts[id].audioCtx);
            }
        }
        return all;
    };
    var resume = function() {
        Module.creaseHeardGesture = true;
        if (document.hidden) return;
        audioContexts().forEach(function(ac) { if (ac.state === "suspended") ac.resume(); });
    };
    ["pointerup", "touchend", "mousedown", "keydown"].forEach(function(type) {
        document.addEventListener(type, resume, true);
    });
    document.addEventListener("visibilitychange", function() {
        if (document.hidden) {
            audioContexts().forEach(function(ac) { if (ac.state === "running") ac.suspend(); });
        } else if (Module.creaseHeardGesture) {
            resume();
        }
        _crease_web_visibility(document.hidden ? 1 : 0);
    });
});

// A sound device opened after the player's first gesture starts as the browser allows then.
EM_JS(void, crease_web_audio_opened, (), {
    if (!Module.creaseHeardGesture || document.hidden || typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
        var ac = AL.contexts[id] && AL.contexts[id].audioCtx;
        if (ac && ac.state === "suspended") ac.resume();
    }
});
// clang-format on

namespace crease {

namespace {

WebGame* running = nullptr;

// The drawing buffer follows the canvas's size on the page times the device's pixel ratio, so
// the game is sharp on a phone and the canvas is never stretched.
void FitCanvas(WebGame& game)
{
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const glm::ivec2 wanted(static_cast<int>(std::lround(cssWidth * ratio)), static_cast<int>(std::lround(cssHeight * ratio)));
    if (game.framebuffer == glm::ivec2(0))
        // The page sized the canvas already (web/shell.html): setting a size, even the same one,
        // throws the drawing buffer away and has the browser make it again.
        emscripten_get_canvas_element_size("#canvas", &game.framebuffer.x, &game.framebuffer.y);
    if (wanted != game.framebuffer) {
        emscripten_set_canvas_element_size("#canvas", wanted.x, wanted.y);
        game.framebuffer = wanted;
    }
}

void Frame()
{
    WebGame& game = *running;
    FitCanvas(game);
    if (game.adPaused)
        return;
    const bool first = game.loop.framesDrawn() == 0;
    if (game.loop.Step(game.framebuffer, game.paused) == FrameLoop::Result::Drawn && first)
        crease_web_started();
    // Making the Web Audio context costs the first frame up to 50 ms; nothing sounds before the
    // gameplay scene, so it is made once the first frame is on screen.
    if (!game.audioOpened && game.loop.framesDrawn() > 0) {
        game.audioOpened = true;
        AudioBackend::SetCurrent(AudioBackend::OpenOrSilent(OpenALAudio::Open));
        crease_web_audio_opened();
    }
}

bool OpenWebGL()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_TRUE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    return context > 0 && emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

std::string ShowCodeInAddress(const std::string& code)
{
    crease_web_show_code(code.c_str());
    Log::Info("Level code: " + code);
    return "The address is now the level's link: copy it.";
}

int Start()
{
    Log::SetSink(&WriteLogToConsole);
    RegisterGameTypes();
    editor::RegisterEditorTypes();
    editor::EditorPanel::SetShareSink(&ShowCodeInAddress);
    levels::InstallSharedLevelBuilder();
    int codeSize = 0;
    if (char* code = crease_web_level_from_address(&codeSize)) {
        SharedLevel::Offer(std::string(code, static_cast<std::size_t>(codeSize)));
        std::free(code);
    }

    running = new WebGame();
    WebGame& game = *running;
    FrameSystems::Of(game.engine);
    game.engine.resources().SetRoot(CREASE_DEFAULT_ASSETS);
    InstallPlatformServices(game.engine.resources().root());
    FitCanvas(game);
    FrameSystems::Of(game.engine).screenSize = glm::vec2(game.framebuffer);
    // The scene is read before WebGL is asked for: the page warms the browser's GPU side up
    // meanwhile (web/shell.html), and the first context of a visit keeps the page waiting until
    // that is done.
    if (!game.engine.LoadScene("SplashScene")) {
        Log::Error("cannot start: the scene \"SplashScene\" did not load");
        crease_web_show_problem("Crease cannot start: its first scene did not load.");
        return 1;
    }
    if (!OpenWebGL()) {
        Log::Error("cannot start: the browser gives no WebGL to draw with");
        crease_web_show_problem("Crease cannot start: this browser gives it no WebGL to draw with. "
                                "Turn on hardware acceleration in the browser's settings, or try another browser.");
        return 1;
    }
    std::string error;
    const std::string font = (game.engine.resources().root() / "Fonts" / "Quicksand-Medium.ttf").string();
    if (!game.renderer.Init(font, error)) {
        Log::Error("crease: cannot draw: " + error);
        crease_web_show_problem(("Crease cannot start: " + error).c_str());
        return 1;
    }
    crease_web_listen();
    crease_web_follow_address();
#ifdef CREASE_WEB_TEST
    InstallDebugHook();
#endif
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}

} // namespace

WebGame* WebGame::Running() { return running; }

} // namespace crease

extern "C" {

// From the page's pointer listeners: kind 0 press, 1 release, 2 cancel; the point in CSS pixels
// from the canvas's top-left corner, with the canvas's CSS size.
EMSCRIPTEN_KEEPALIVE void crease_web_pointer(int kind, int id, double x, double y, double width, double height)
{
    crease::WebGame* game = crease::WebGame::Running();
    if (game == nullptr || width <= 0 || height <= 0)
        return;
    game->engine.MakeCurrent();
    const glm::vec2 size(game->framebuffer);
    const glm::vec2 screen(static_cast<float>(x / width * size.x), static_cast<float>(size.y - y / height * size.y));
    crease::Input& input = crease::FrameSystems::Of(game->engine).input;
    if (kind == 0)
        input.PointerDown({id, screen});
    else if (kind == 1)
        input.PointerUp({id, screen});
    else
        // The pointer is gone without a release: let it go off the screen, where it presses nothing.
        input.PointerUp({id, glm::vec2(-1.0f)});
}

// From the page's hashchange: a new #level=CODE is offered to the game.
EMSCRIPTEN_KEEPALIVE void crease_web_address_changed()
{
    if (crease::WebGame::Running() == nullptr)
        return;
    int size = 0;
    if (char* code = crease_web_level_from_address(&size)) {
        crease::SharedLevel::Offer(std::string(code, static_cast<std::size_t>(size)));
        std::free(code);
    }
}

// From the page's visibilitychange: a hidden page is paused as a minimised window is.
EMSCRIPTEN_KEEPALIVE void crease_web_visibility(int hidden)
{
    crease::WebGame* game = crease::WebGame::Running();
    if (game == nullptr || game->paused == (hidden != 0))
        return;
    game->paused = hidden != 0;
    game->engine.MakeCurrent();
    crease::ApplicationPause::Notify(game->paused);
}

} // extern "C"

int main()
{
    return crease::Start();
}
