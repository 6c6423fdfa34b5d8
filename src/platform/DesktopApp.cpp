/*
 * Parses the command line of the window, screenshot and profile modes and runs the game in the
 * chosen one. RunDesktop opens a window for its GL context while other threads bake the typeface
 * and open the saved data, then builds a Session and a Renderer. Both go to RunWindow, which loops
 * over events and frames, or to RunOffscreen, which plays a script into an offscreen target and
 * then writes a PNG or prints timings. GL work needs the open window, and the scene loads only
 * after its component types are registered and the asset root is set. The exit code is 0 for
 * success, 1 for a failed run, 2 for a bad command line and 3 without a display or window.
 */
#include "platform/DesktopApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <thread>

#include "core/Log.h"
#include "level/GameTypes.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/KeyValueStore.h"
#include "engine/RenderTypes.h"
#include "engine/Resources.h"
#include "engine/SqliteKeyValueStore.h"
#include "engine/UITypes.h"
#include "infra/AutoScaler.h"
#include "infra/ObjectPool.h"
#include "infra/PlaySound.h"
#include "infra/SoundManager.h"
#include "infra/SplashSceneController.h"
#include "infra/VibrationManager.h"
#include "platform/FrameLoop.h"
#include "platform/GL.h"
#include "platform/HeadlessRunner.h"
#include "platform/OpenALAudio.h"
#include "platform/Renderer.h"
#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "progress/SecureKeysManager.h"
#include "services/ApplicationPause.h"
#include "services/ServiceTypes.h"
#include "services/Settings.h"
#include "editor/EditorPanel.h"

namespace crease {

namespace {

using Clock = std::chrono::steady_clock;

// The seven spaces match the width of "usage: ", so the second and third lines sit under the
// first.
const std::string USAGE = std::string("usage: ") + Usage::WINDOW + "\n       " + Usage::SCREENSHOT + "\n       " +
                          Usage::PROFILE + "\n";

// Keeps the fraction, so short steps are not rounded away: 250 microseconds gives 0.25.
double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Counts only time the calling thread spends on a CPU, so it stands still while the thread sleeps
// or waits. Only the difference of two readings taken on the same thread is meaningful. A reading
// of 2 s and 500000 ns gives 2000.5.
double ThreadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The scene files' component types.
void RegisterSceneTypes()
{
    RegisterGameTypes();
    editor::RegisterEditorTypes();
}

// $CREASE_ASSETS wins; else ./assets, else the source tree's.
std::filesystem::path AssetsRoot()
{
    const char* assets = std::getenv("CREASE_ASSETS");
    // An empty variable counts as not set.
    if (assets != nullptr && *assets != 0) return assets;
    // The test looks for the scenes folder inside it, relative to the working directory, so an
    // unrelated folder named assets is passed over.
    return std::filesystem::is_directory("assets/scenes") ? std::filesystem::path("assets")
                                                          : std::filesystem::path(CREASE_DEFAULT_ASSETS);
}

std::string FontFile(const std::filesystem::path& assets)
{
    return (assets / "Fonts" / "Quicksand-Medium.ttf").string();
}

// The engine with its assets, scene and script, the same way a headless run sets them up.
struct Session {
    // Declared before the runner, which is built from it: members are constructed in this order
    // and destroyed in reverse.
    Engine engine;
    HeadlessRunner runner{engine};

    // Sets the root first, because the path of settings.json is then read back from it. RunDesktop
    // calls this before Start, which loads the scene from those assets.
    const std::filesystem::path& UseAssets()
    {
        engine.resources().SetRoot(AssetsRoot());
        Settings::SetCurrent(Settings::Load(engine.resources().root() / "settings.json", std::getenv));
        return engine.resources().root();
    }

    // Stores the screen size before loading, so that whatever reads it during the load finds the
    // real one. On false the error line is already written and RunDesktop keeps its result of 1.
    bool Start(const DesktopOptions& options, const glm::ivec2& screen)
    {
        FrameSystems::Of(engine).screenSize = glm::vec2(screen);
        if (!engine.LoadScene(options.scene)) {
            Log::Error("cannot start: the scene \"" + options.scene + "\" did not load");
            return false;
        }
        return true;
    }
};

// Names the mode twice, so that the suggested xvfb-run command repeats what the player asked for.
int NoDisplay(const DesktopOptions& options)
{
    const char* mode = options.mode == DesktopOptions::Mode::Window ? "--window" : options.mode == DesktopOptions::Mode::Screenshot ? "--screenshot" : "--profile";
    std::fprintf(stderr,
                 "crease %s: there is no display to draw on ($DISPLAY is not set).\n"
                 "  Without a screen the game runs headless: crease --headless --scene %s [--script FILE]\n"
                 "  For pictures without a screen start a virtual one: xvfb-run -a crease %s ...\n",
                 mode, options.scene.c_str(), mode);
    return 3;
}

// Loops until the window is closed or the frames asked for are drawn; the result is 1 if the game
// stopped on an error it could not pass. The callbacks hold references to this function's locals,
// so events may be polled only while it runs.
int RunWindow(const DesktopOptions& options, Window& window, Renderer& renderer, Session& session)
{
    Input& input = FrameSystems::Of(session.engine).input;
    window.OnPointer([&](bool down, const glm::vec2& p) {
        session.engine.MakeCurrent();
        if (down)
            input.PointerDown({0, p});
        else
            input.PointerUp({0, p});
    });
    // Written by the pause callback and handed to each Step, which decides what a paused frame
    // does.
    bool paused = false;
    window.OnPause([&](bool now) {
        paused = now;
        session.engine.MakeCurrent();
        ApplicationPause::Notify(now);
    });
    // The sound device opens after the first frame is on screen and off this thread: opening it
    // loads the system's sound libraries and waits on the sound server, which would hold up the
    // launch scene's frames. That scene plays nothing before then.
    struct OpenedAudio {
        std::shared_ptr<AudioBackend> device;
        std::string reason;
    };
    // Empty until the first frame is drawn, and empty again after get(), so the valid() test below
    // lets the result be installed once. Its destructor waits for a running open, so leaving this
    // function early still joins that work.
    std::future<OpenedAudio> audio;
    FrameLoop loop(session.engine, renderer);
    while (!window.shouldClose()) {
        window.PollEvents();
        // A wait of zero seconds only asks whether the result is there, so the loop does not block
        // on the sound device.
        if (audio.valid() && audio.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            OpenedAudio opened = audio.get();
            // OpenOrSilent takes a function that opens a device; this one just passes on the
            // finished result and its reason, so no opening is done on this thread.
            AudioBackend::SetCurrent(AudioBackend::OpenOrSilent([&](std::string& reason) {
                reason = opened.reason;
                return opened.device;
            }));
        }
        switch (loop.Step(window.framebufferSize(), paused)) {
        case FrameLoop::Result::Skipped:
            // Without a buffer swap nothing paces the loop, so the sleep of 16 ms holds it to
            // about 60 rounds a second instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            break;
        case FrameLoop::Result::Stepped:
            break;
        case FrameLoop::Result::Drawn:
            window.SwapBuffers();
            // glFinish waits for the GPU before the clock is read, so the time covers the drawing
            // itself, and fflush gets the line out at once even when stdout is a pipe.
            if (options.framesGiven && loop.framesDrawn() == 1) {
                // On the monotonic clock, which a measuring script can read before it starts us.
                glFinish();
                std::printf("first frame: %.6f\n", std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
                std::fflush(stdout);
            }
            if (loop.framesDrawn() == 1) {
                // The launch policy is needed: with the default one the work could be deferred
                // until get(), and the zero wait above would then never report it ready.
                audio = std::async(std::launch::async, [] {
                    OpenedAudio opened;
                    opened.device = OpenALAudio::Open(opened.reason);
                    return opened;
                });
            }
            // Counts drawn frames, not skipped or merely stepped ones. The default of 600 frames
            // is ignored here unless --frames was given, so a normal game runs until its window is
            // closed.
            if (options.framesGiven && loop.framesDrawn() >= static_cast<std::uint64_t>(options.frames))
                return loop.stopped() ? 1 : 0;
            break;
        }
    }
    return loop.stopped() ? 1 : 0;
}

// Runs the script, then one more frame, and from there either saves that frame or goes on to time
// options.frames further ones. `started` is used only for the profile's start-up figure.
int RunOffscreen(const DesktopOptions& options, Renderer& renderer, Session& session, Clock::time_point started)
{
    OffscreenTarget target;
    std::string error;
    if (!target.Create(options.size, error)) {
        Log::Error("crease: " + error);
        return 1;
    }
    std::string script;
    if (!ReadScript(options.scriptPath, script)) return 1;
    // --profile draws every frame of the script too and times its own CPU work (step and
    // submission), so a slow frame anywhere in a played session shows.
    struct ScriptFrame {
        // Counted from 1 in played order, so a frame can still be named after the list is sorted
        // by cost.
        std::size_t index;
        double time, step, submit;
    };
    std::vector<ScriptFrame> scriptFrames;
    // The main thread's own CPU time: what the game spends, not what a busy machine or the GPU's
    // threads add while it waits.
    double lastFinished = ThreadCpuMilliseconds();
    if (options.mode == DesktopOptions::Mode::Profile) {
        // Step is the CPU time since the previous call ended, and submit is that of Render alone.
        // Reading the clock again after glFinish keeps the finish out of both: with readings of
        // 10, 12, 13.5 and 14 ms the step is 2, the submission 1.5, and the next step counts from
        // 14.
        session.runner.afterFrame = [&] {
            target.Bind();
            const double stepped = ThreadCpuMilliseconds();
            renderer.Render(session.engine, options.size);
            const double submitted = ThreadCpuMilliseconds();
            glFinish();
            scriptFrames.push_back({scriptFrames.size() + 1, session.runner.time(), stepped - lastFinished, submitted - stepped});
            lastFinished = ThreadCpuMilliseconds();
        };
    }
    // A script that fails ends the run with 1, unless the runner has stopped: then the frame below
    // is still drawn and the 1 is returned later.
    bool quit = false;
    // A game that cannot go on is still drawn: the picture shows what the player would see.
    if (!options.scriptPath.empty() && !session.runner.RunScript(script, options.scriptPath, quit) &&
        !session.runner.stopped())
        return 1;
    // Without this the frames below would be drawn a second time by the hook and added to the
    // script's figures.
    session.runner.afterFrame = nullptr;

    // The frame after the script: its Starts and Updates run, then it is drawn.
    const Clock::time_point frameStart = Clock::now();
    session.runner.Frame();
    const Clock::time_point stepped = Clock::now();
    // In a screenshot run no hook has bound the target yet. The timed frames further down do not
    // bind it again and draw into this same binding.
    target.Bind();
    renderer.Render(session.engine, options.size);
    glFinish();
    const Clock::time_point drawn = Clock::now();

    if (options.mode == DesktopOptions::Mode::Screenshot) {
        const std::vector<std::uint8_t> pixels = ReadPixels(options.size);
        if (!WritePNG(options.output, options.size, pixels, error)) {
            Log::Error("crease: " + error);
            return 1;
        }
        Log::Info("screenshot: " + options.output + " (" + std::to_string(options.size.x) + " x " +
                  std::to_string(options.size.y) + ")");
        // The picture of a stopped game is written, but the exit code still tells the caller that
        // the game failed.
        return session.runner.stopped() ? 1 : 0;
    }

    if (session.runner.stopped()) return 1;
    // --profile: the start, then frames timed on the CPU, each part alone.
    const Renderer::Stats first = renderer.lastFrame();
    double stepTotal = 0, submitTotal = 0, finishTotal = 0, stepMax = 0, submitMax = 0;
    // These are wall-clock times, unlike the script's CPU times. Finishing inside each round keeps
    // one frame's GPU work from spilling into the next frame's step or submission.
    for (int i = 0; i < options.frames; ++i) {
        const Clock::time_point a = Clock::now();
        session.runner.Frame();
        const Clock::time_point b = Clock::now();
        renderer.Render(session.engine, options.size);
        const Clock::time_point c = Clock::now();
        glFinish();
        const Clock::time_point d = Clock::now();
        stepTotal += Milliseconds(b - a);
        submitTotal += Milliseconds(c - b);
        finishTotal += Milliseconds(d - c);
        stepMax = std::max(stepMax, Milliseconds(b - a));
        submitMax = std::max(submitMax, Milliseconds(c - b));
    }
    // At least 1, so the means stay defined if the options were filled in with no frames.
    const double n = std::max(options.frames, 1);
    // glGetString can return null, which must not reach printf's %s.
    const char* renderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("profile: scene %s, %d x %d, GL renderer %s\n", options.scene.c_str(), options.size.x, options.size.y,
                renderer_ != nullptr ? renderer_ : "?");
    // The first figure runs from the entry of RunDesktop, so it also holds the window, the scene
    // load and the whole script, and is larger than the two parts in brackets.
    std::printf("profile: start to first frame drawn %.2f ms (engine step %.2f ms, draw and finish %.2f ms)\n",
                Milliseconds(drawn - started), Milliseconds(stepped - frameStart), Milliseconds(drawn - stepped));
    std::printf("profile: first frame drew %zu meshes (%zu see-through, %zu shadows), %zu line dashes, %zu particles, %zu ui items in %zu draw calls\n",
                first.meshes, first.transparent, first.shadows, first.lineSegments, first.particles, first.uiItems,
                first.drawCalls);
    std::printf("profile: %d frames: engine step %.4f ms mean (max %.4f), draw submission %.4f ms mean (max %.4f), GPU finish %.4f ms mean\n",
                options.frames, stepTotal / n, stepMax, submitTotal / n, submitMax, finishTotal / n);
    if (!scriptFrames.empty()) {
        // Milliseconds of step plus submission allowed per frame; a frame of exactly 4 is not
        // counted as over.
        constexpr double BUDGET = 4.0;
        double total = 0;
        std::size_t over = 0;
        for (const ScriptFrame& f : scriptFrames) {
            total += f.step + f.submit;
            over += f.step + f.submit > BUDGET ? 1 : 0;
        }
        std::printf("profile: the script's %zu frames drawn: engine step plus draw submission (thread CPU time) %.4f ms mean, %zu over %.0f ms\n",
                    scriptFrames.size(), total / static_cast<double>(scriptFrames.size()), over, BUDGET);
        std::sort(scriptFrames.begin(), scriptFrames.end(),
                  [](const ScriptFrame& a, const ScriptFrame& b) { return a.step + a.submit > b.step + b.submit; });
        // Lists every frame over the budget but at least five, as far as there are that many: 8
        // over of 300 gives 8 lines, 2 over gives 5, and a script of 3 frames gives 3.
        for (std::size_t i = 0; i < std::min<std::size_t>(std::max<std::size_t>(5, over), scriptFrames.size()); ++i) {
            const ScriptFrame& f = scriptFrames[i];
            std::printf("profile:   slowest %zu: frame %zu at %.3f s: %.3f ms (step %.3f, submission %.3f)\n", i + 1,
                        f.index, f.time, f.step + f.submit, f.step, f.submit);
        }
    }
    std::printf("profile: uploads: %zu textures, %zu meshes over the whole run\n", renderer.textureCache().uploads(),
                renderer.meshCache().uploads());
    return 0;
}

} // namespace

// The fourth conversion is there to fail: "540x960" converts three items and passes, "540x960p"
// converts four and "540" only one. `size` is left alone on false.
bool ParseSize(const std::string& text, glm::ivec2& size)
{
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x') return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    size = {w, h};
    return true;
}

// The first word picks the mode and the rest goes to ReadRunOptions, with a callback for the
// options that only these modes have. On false `options` may already be partly filled.
bool ParseDesktopOptions(const std::vector<std::string>& args, DesktopOptions& options, std::string& error)
{
    if (args.empty()) {
        error = "no mode given";
        return false;
    }
    // Index of the first word after the mode: 1, or 2 when --screenshot has taken its file name.
    std::size_t i = 1;
    if (args[0] == "--window") {
        options.mode = DesktopOptions::Mode::Window;
    } else if (args[0] == "--screenshot") {
        options.mode = DesktopOptions::Mode::Screenshot;
        // A word starting with "--" is taken as the next option, so "--screenshot --size 540x960"
        // reports the missing file instead of writing one named --size.
        if (args.size() < 2 || args[1].empty() || args[1].rfind("--", 0) == 0) {
            error = "--screenshot needs the PNG file to write";
            return false;
        }
        options.output = args[1];
        i = 2;
    } else if (args[0] == "--profile") {
        options.mode = DesktopOptions::Mode::Profile;
    } else {
        error = "unknown mode \"" + args[0] + "\"";
        return false;
    }
    const bool frames = options.mode != DesktopOptions::Mode::Screenshot;
    // The callback returns whether it knows the option; a known option with a bad value still
    // returns true and leaves its message in `bad`. For a screenshot --frames counts as unknown.
    return ReadRunOptions(args, i, options, [&](const std::string& option, const std::string& value, std::string& bad) {
        if (option == "--size") {
            if (!ParseSize(value, options.size))
                bad = "--size needs WIDTHxHEIGHT in pixels (16 to 8192 each), not \"" + value + "\"";
            return true;
        }
        if (option == "--frames" && frames) {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // Refuses a value without digits, one with text after them such as "60x", and one out
            // of range; strtol clamps a number too large for a long, so that fails the upper limit
            // too.
            if (end == value.c_str() || *end != 0 || n < 1 || n > 1000000) {
                bad = "--frames needs a whole number of frames, not \"" + value + "\"";
            } else {
                options.frames = static_cast<int>(n);
                options.framesGiven = true;
            }
            return true;
        }
        return false;
    }, error);
}

// Checks the display and settles the data folder before starting any thread, so those two failures
// return with nothing to wait for.
int RunDesktop(const DesktopOptions& options)
{
    const Clock::time_point started = Clock::now();
    if (!Window::DisplayAvailable()) return NoDisplay(options);
    if (!UseDataDir(options.dataDir)) return 1;

    // The typeface is baked and the saved data opened while the window and its GL context are
    // made. The played game keeps its progress and analytics; pictures and profiles keep nothing
    // unless given a data folder of their own, whose saved progress they then start from.
    std::future<FontAtlas::Baked> font = std::async(std::launch::async, &FontAtlas::BakeFile, FontFile(AssetsRoot()));
    // Stays empty for pictures and profiles without a data folder, and the valid() test below then
    // skips the wait.
    std::future<void> services;
    if (options.mode == DesktopOptions::Mode::Window || !options.dataDir.empty())
        services = std::async(std::launch::async, &InstallPlatformServices, AssetsRoot());
    Window window;
    Window::Options windowOptions;
    windowOptions.size = options.size;
    // Pictures and profiles draw offscreen; their window only carries the context.
    windowOptions.visible = options.mode == DesktopOptions::Mode::Window;
    if (options.mode != DesktopOptions::Mode::Window) windowOptions.size = {64, 64};
    // Only the played window swaps buffers, so only there does the display's refresh set the pace.
    windowOptions.vsync = options.mode == DesktopOptions::Mode::Window;
    std::string error;
    if (!window.Open(windowOptions, error)) {
        std::fprintf(stderr, "crease: %s\n  Without a window the game runs headless: crease --headless\n", error.c_str());
        return 3;
    }
    // Waits here so that the services are in place before any scene loads; get() also rethrows an
    // exception from that thread.
    if (services.valid()) services.get();

    RegisterSceneTypes();
    InstallSharedLevels(options);
    // The editor's Share prints the code where the player who started the game can copy it.
    editor::EditorPanel::SetShareSink([](const std::string& code) {
        std::printf("Level code: %s\n  play it with: crease --level %s\n", code.c_str(), code.c_str());
        std::fflush(stdout);
        Log::Info("Level code: " + code);
        return std::string("The level's code is printed in the terminal.");
    });
    // Stays 1 unless the scene loads and one of the two runs replaces it.
    int result = 1;
    {
        // The inner scope destroys the renderer and then the session while the window and its GL
        // context still exist.
        Session session;
        // A window's framebuffer can differ in pixels from the size asked for, so it is measured.
        // The offscreen modes have only a 64 x 64 window and must use the option.
        const glm::ivec2 screen = options.mode == DesktopOptions::Mode::Window ? window.framebufferSize() : options.size;
        session.UseAssets();
        Renderer renderer;
        // Init gets a function, so the wait for the bake happens when it asks for the font. A
        // future gives its value once, so the function must not be called twice.
        if (!renderer.Init([&] { return font.get(); }, error)) {
            Log::Error("crease: cannot draw: " + error);
            return 1;
        }
        if (session.Start(options, screen))
            result = options.mode == DesktopOptions::Mode::Window ? RunWindow(options, window, renderer, session)
                                                                  : RunOffscreen(options, renderer, session, started);
    }
    // Comes after the session is gone, so the scene's objects are destroyed before the sound
    // backend is let go.
    AudioBackend::SetCurrent(nullptr);
    return result;
}

int DesktopMain(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    DesktopOptions options;
    std::string error;
    if (!ParseDesktopOptions(args, options, error)) {
        std::fprintf(stderr, "crease: %s\n%s", error.c_str(), USAGE.c_str());
        return 2;
    }
    return RunDesktop(options);
}

} // namespace crease
