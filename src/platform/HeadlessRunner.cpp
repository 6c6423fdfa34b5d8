/*
 * Runs the game without a window, from the command line to the exit code. HeadlessMain parses the
 * options, and RunHeadless prepares the data folder, types, assets and services before it loads
 * the scene. A HeadlessRunner then carries out the script and whatever remains of the requested
 * seconds. Frame moves simulated time one fixed step per call, so taps and presses between two
 * waits share the same moment. A scene that fails to load latches stopReported, which ends waits
 * and scripts and makes the exit code 1.
 */
#include "platform/HeadlessRunner.h"

#include "platform/DataFolder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "core/Format.h"
#include "core/Log.h"
#include "level/GameTypes.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/FieldCodec.h"
#include "engine/FrameSystems.h"
#include "engine/PressRegistry.h"
#include "engine/RenderTypes.h"
#include "engine/Resources.h"
#include "engine/SqliteKeyValueStore.h"
#include "engine/StateReporter.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "engine/UITypes.h"
#include "infra/AutoScaler.h"
#include "infra/ObjectPool.h"
#include "infra/PlaySound.h"
#include "infra/SoundManager.h"
#include "infra/SplashSceneController.h"
#include "infra/VibrationManager.h"
#include "platform/CannotGoOn.h"
#include "platform/FileDataSink.h"
#include "progress/SecureKeysManager.h"
#include "services/ServiceDataSink.h"
#include "services/ServiceTypes.h"
#include "services/Settings.h"
#include "editor/EditorPanel.h"

namespace crease {

// ---- the demonstration scene's component ---------------------------------------------------

namespace {

std::string Seconds(double value)
{
    char text[32];
    // snprintf cuts a longer text at 31 characters rather than overrun the buffer; 0.25 comes out
    // as "0.250".
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Shows the frame loop at work: it writes a line when it wakes, starts, every `logEvery`
// updates, when its timed sequence has waited and when its tween ends, and where a tap lands
// on the paper.
class HeadlessDemo : public Component, public StateReporter {
public:
    float tweenSeconds = 0.5f;
    float waitSeconds = 0.25f;
    int logEvery = 30;
    glm::vec3 moveTo{0.0f, 1.0f, 0.0f};

    static void DescribeFields(FieldList& f)
    {
        f.Add("tweenSeconds", &HeadlessDemo::tweenSeconds).Optional();
        f.Add("waitSeconds", &HeadlessDemo::waitSeconds).Optional();
        f.Add("logEvery", &HeadlessDemo::logEvery).Optional();
        f.Add("moveTo", &HeadlessDemo::moveTo).Optional();
    }

    void ReportState(nlohmann::json& out) const override
    {
        out["updates"] = updates;
        out["tweenDone"] = tweenDone;
        out["taps"] = taps;
    }

protected:
    void Awake() override { Say("awake"); }

    void Start() override
    {
        Say("start");
        Tweens().Move(transform(), moveTo, tweenSeconds).OnComplete([this] {
            tweenDone = true;
            Say("tween done");
        });
        StartSequence(this, Pause());
        Input& input = FrameSystems::Of(*engine()).input;
        // The handler captures this, so its id is kept for OnDestroy to remove it before the
        // component goes.
        tapHandler = input.AddPointerDownHandler([this](const PointerEvent& e) { OnTap(e); });
    }

    void Update() override
    {
        ++updates;
        // The first update is reported whatever logEvery is; with logEvery at 30 the next are 30,
        // 60 and 90. Testing logEvery > 0 first keeps a zero out of the modulo.
        if (updates == 1 || (logEvery > 0 && updates % logEvery == 0)) Say("update " + std::to_string(updates));
    }

    void OnDestroy() override
    {
        // An id still at 0 means Start has registered nothing, so there is nothing to take back.
        if (tapHandler != 0 && engine() != nullptr) FrameSystems::Of(*engine()).input.RemovePointerDownHandler(tapHandler);
    }

private:
    TimedSequence Pause()
    {
        // The coroutine is suspended here, and the line below is written when the wait has
        // elapsed.
        co_await WaitForSeconds(waitSeconds);
        Say("waited " + Seconds(waitSeconds) + " s");
    }

    void OnTap(const PointerEvent& event)
    {
        ++taps;
        Camera* camera = Camera::main();
        if (camera == nullptr) {
            Log::Warning("HeadlessDemo: a tap, but there is no main camera");
            return;
        }
        float enter = 0.0f;
        const Ray ray = camera->ScreenPointToRay(event.position);
        glm::vec3 hit(0.0f);
        // Meets the ray with the plane z = 0, the one TapWorld aims at. A miss leaves hit at the
        // origin.
        if (Plane({0, 0, -1}, {0, 0, 0}).Raycast(ray, enter)) hit = ray.GetPoint(enter);
        Log::Info("HeadlessDemo: tap on the paper at (" + Seconds(hit.x) + ", " + Seconds(hit.y) + ")");
    }

    void Say(const std::string& what) const
    {
        // Dereferences engine() without a test, so call this only while the component belongs to
        // an engine.
        const Time& time = FrameSystems::Of(*engine()).time;
        Log::Info("HeadlessDemo: " + what + " at " + Seconds(time.time()) + " s (frame " +
                  std::to_string(time.frameCount()) + ")");
    }

    int updates = 0;
    int taps = 0;
    bool tweenDone = false;
    Input::HandlerId tapHandler = 0;
};

void RegisterHeadlessTypes()
{
    RegisterGameTypes();
    editor::RegisterEditorTypes();
    TypeRegistry::RegisterComponent<HeadlessDemo>("HeadlessDemo");
}

// Accepts a word only if from_chars consumes all of it: "1.5" passes, "1.5x" fails because the
// scan stops at the x. from_chars also reads "inf" and "nan", which isfinite turns away. A failed
// call may still have written to `out`, so use it only after true.
bool ParseNumber(const std::string& word, double& out)
{
    const char* begin = word.data();
    const char* end = begin + word.size();
    auto [rest, status] = std::from_chars(begin, end, out);
    return status == std::errc() && rest == end && std::isfinite(out);
}

// Splits on whitespace, which includes a carriage return, so scripts with Windows line endings
// give the same words.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string ComponentTypeName(const Component& component)
{
    // typeid on a reference yields the object's dynamic type, so the registered name of the
    // derived component is found; an unregistered type falls back to TypeNameOf.
    if (const TypeInfo* info = TypeRegistry::Find(std::type_index(typeid(component)))) return info->name;
    return TypeNameOf(std::type_index(typeid(component)));
}

// Climbs from the object to its root and puts each parent's name in front: C under B under A gives
// "A/B/C".
std::string PathOf(const GameObject* object)
{
    std::string path = object->name;
    for (Transform* t = object->transform()->parent(); t != nullptr; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

nlohmann::json Vector(const glm::vec3& v)
{
    return nlohmann::json::array({v.x, v.y, v.z});
}

} // namespace

#ifndef __EMSCRIPTEN__
// What the game keeps lives in the data folder (--data-dir has set CREASE_DATA_DIR): the saved
// progress, and the analytics and crash-reporter lines. The settings come with the assets.
// The browser's version is in web/WebServices.cpp.
void InstallPlatformServices(const std::filesystem::path& assetsRoot)
{
    const std::filesystem::path dataFolder = SqliteKeyValueStore::DefaultDirectory(std::getenv);
    // This comes before the store and the sink are set up on the same folder. With no data folder,
    // this step is passed over and the current ServiceDataSink stays in place.
    if (!dataFolder.empty())
        MakeDataFolderPrivate(dataFolder);
    KeyValueStore::SetCurrent(SqliteKeyValueStore::OpenDefault(std::getenv));
    if (!dataFolder.empty())
        ServiceDataSink::SetCurrent(std::make_shared<FileDataSink>(dataFolder));
    Settings::SetCurrent(Settings::Load(assetsRoot / "settings.json", std::getenv));
}
#endif

// ---- the runner ----------------------------------------------------------------------------

HeadlessRunner::HeadlessRunner(Engine& e) : engine(e)
{
    FrameSystems::Of(engine);
}

void HeadlessRunner::Frame()
{
    if (stopReported) return;
    FrameSystems::Of(engine).RunFrame(static_cast<float>(Time::FIXED_STEP));
    // Placed before the failure check, so the callback also runs for the frame in which a scene
    // failed to load.
    if (afterFrame)
        afterFrame();
    if (!engine.failedScene().empty()) {
        stopReported = true;
        ShowCannotGoOn(engine);
    }
}

void HeadlessRunner::Wait(double seconds)
{
    // Rounds to the nearest whole frame: at 1/60 s a step, 1 second is 60 frames, 0.02 s (1.2
    // steps) is one, and 0.005 s (0.3 steps) is none. The loop tests stopReported each time round,
    // so a failed scene ends the wait early.
    const long long frames = std::llround(seconds / Time::FIXED_STEP);
    for (long long i = 0; i < frames && !stopReported; ++i) Frame();
}

double HeadlessRunner::time() const
{
    return FrameSystems::Of(engine).time.time();
}

void HeadlessRunner::TapScreen(const glm::vec2& screen)
{
    Input& input = FrameSystems::Of(engine).input;
    // No frame runs between press and release; whatever the game does in its updates shows after
    // the next wait.
    input.PointerDown({0, screen});
    input.PointerUp({0, screen});
}

bool HeadlessRunner::TapWorld(const glm::vec2& world)
{
    // Camera::main() is told no engine, so this one has to be made current before the lookup.
    engine.MakeCurrent();
    Camera* camera = Camera::main();
    if (camera == nullptr) return false;
    const glm::vec3 screen = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
    TapScreen({screen.x, screen.y});
    return true;
}

nlohmann::json HeadlessRunner::State() const
{
    const Time& clock = FrameSystems::Of(engine).time;
    nlohmann::json state;
    state["scene"] = engine.activeScene().name();
    // Rounded to the microsecond: sums of 1/60 carry noise in the last digits.
    state["time"] = std::round(clock.time() * 1e6) / 1e6;
    state["frame"] = clock.frameCount();
    nlohmann::json objects = nlohmann::json::array();
    for (GameObject* object : engine.AllObjects(true)) {
        nlohmann::json o;
        o["name"] = object->name;
        o["path"] = PathOf(object);
        o["active"] = object->activeInHierarchy();
        o["position"] = Vector(object->transform()->position());
        nlohmann::json components = nlohmann::json::array();
        for (Component* component : object->GetAllComponents()) {
            // The transform is left out because its position is already given on the object
            // itself.
            if (component == object->transform()) continue;
            nlohmann::json c;
            c["type"] = ComponentTypeName(*component);
            // Written only when false, so a reader must take a missing "enabled" as true.
            if (!component->enabled()) c["enabled"] = false;
            // The reporter writes into the object that already holds "type" and perhaps "enabled";
            // a reporter using those keys would replace them.
            if (const auto* reporter = dynamic_cast<const StateReporter*>(component)) reporter->ReportState(c);
            components.push_back(std::move(c));
        }
        o["components"] = std::move(components);
        objects.push_back(std::move(o));
    }
    state["objects"] = std::move(objects);
    return state;
}

bool HeadlessRunner::Execute(const std::string& line, const std::string& where, bool& quit)
{
    const std::vector<std::string> words = Words(line);
    // Blank lines and lines whose first word begins with # succeed without doing anything.
    if (words.empty() || words[0][0] == '#') return true;
    const std::string& command = words[0];
    // Returns false after logging, so a command can report and leave in one return statement.
    auto fail = [&](const std::string& message) {
        Log::Error(where + ": " + message);
        return false;
    };
    auto numbers = [&](std::size_t count, std::vector<double>& out, const char* usage) {
        // The command itself is words[0], hence the extra one: "tap 1 2" has three words for a
        // count of 2. Too many arguments are refused as well as too few.
        if (words.size() != count + 1) return fail(command + " takes " + usage);
        out.clear();
        for (std::size_t i = 1; i <= count; ++i) {
            double value = 0.0;
            if (!ParseNumber(words[i], value)) return fail(command + ": " + QuoteForLog(words[i]) + " is not a number");
            out.push_back(value);
        }
        return true;
    };
    std::vector<double> args;
    if (command == "wait") {
        if (!numbers(1, args, "one number of seconds")) return false;
        if (args[0] < 0.0) return fail("wait: the seconds cannot be negative");
        Wait(args[0]);
        return true;
    }
    if (command == "tap") {
        if (!numbers(2, args, "a world point X Y")) return false;
        if (!TapWorld({static_cast<float>(args[0]), static_cast<float>(args[1])}))
            return fail("tap: the scene has no main camera to aim through");
        return true;
    }
    if (command == "tap-screen") {
        if (!numbers(2, args, "a screen point PX PY in pixels")) return false;
        TapScreen({static_cast<float>(args[0]), static_cast<float>(args[1])});
        return true;
    }
    if (command == "press") {
        // The name is cut from the raw line, not from `words`, so spaces inside it survive: "press
        // Play  Again" keeps both. Only whitespace can precede the command, so the first "press"
        // found is the command, and 5 is its length.
        const std::size_t at = line.find("press");
        std::string name = line.substr(at + 5);
        name.erase(0, name.find_first_not_of(" \t"));
        // If nothing but blanks is left, find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // the whole text is erased and the empty test below catches it.
        name.erase(name.find_last_not_of(" \t\r") + 1);
        if (name.empty()) return fail("press takes the name of a button or operation");
        engine.MakeCurrent();
        std::string why;
        // An empty `why` after a refusal is reported as an unknown name; otherwise its text is the
        // reason given.
        if (!PressRegistry::Press(engine, name, &why))
            return fail(why.empty() ? "press: nothing named " + QuoteForLog(name) + " can be pressed" : "press: " + why);
        return true;
    }
    if (command == "state") {
        if (words.size() != 1) return fail("state takes nothing after it");
        std::fflush(stdout);
        // dump() without an indent puts the state on a single line, so each state command yields
        // one line of JSON.
        std::printf("%s\n", State().dump().c_str());
        // Flushed at once so that a program reading through a pipe has the state before the next
        // command runs.
        std::fflush(stdout);
        return true;
    }
    if (command == "quit") {
        if (words.size() != 1) return fail("quit takes nothing after it");
        quit = true;
        return true;
    }
    return fail("unknown command " + QuoteForLog(command) + " (the commands are wait, tap, tap-screen, press, state, quit)");
}

bool HeadlessRunner::RunScript(const std::string& text, const std::string& fileName, bool& quit)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    quit = false;
    while (!quit && std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the script.
        ++number;
        // A wait returns true even when the scene failed during it, so stopReported is tested
        // separately; without that the script would go on against a stopped game.
        if (!Execute(line, fileName + ":" + std::to_string(number), quit) || stopReported) return false;
    }
    return true;
}

// ---- the command line ----------------------------------------------------------------------

bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& options, std::string& error)
{
    // The callback's return value says whether the option was its own, not whether the value was
    // good: a bad number still returns true, with the message in `bad`.
    return ReadRunOptions(args, 0, options, [&](const std::string& option, const std::string& value, std::string& bad) {
        if (option != "--seconds")
            return false;
        double seconds = 0.0;
        if (!ParseNumber(value, seconds) || seconds < 0.0)
            bad = "--seconds needs a number of seconds, not \"" + value + "\"";
        else
            options.seconds = seconds;
        return true;
    }, error);
}

int RunHeadless(const HeadlessOptions& options)
{
    if (!UseDataDir(options.dataDir)) return 1;
    std::string script;
    // Read before any setup, so an unreadable script ends the run before a scene is loaded.
    if (!ReadScript(options.scriptPath, script)) return 1;

    RegisterHeadlessTypes();
    InstallSharedLevels(options);
    Engine engine;
    // $CREASE_ASSETS wins (the resources read it); else ./assets, else the source tree's.
    const char* assets = std::getenv("CREASE_ASSETS");
    // An empty CREASE_ASSETS counts as not set.
    if ((assets == nullptr || *assets == 0) && !std::filesystem::is_directory("assets/scenes"))
        engine.resources().SetRoot(CREASE_DEFAULT_ASSETS);
    // Must follow SetRoot, since settings.json is read from the root chosen above, and precede
    // LoadScene, so that the scene starts with the services installed.
    InstallPlatformServices(engine.resources().root());
    HeadlessRunner runner(engine);
    if (!engine.LoadScene(options.scene)) {
        Log::Error("cannot start: the scene \"" + options.scene + "\" did not load");
        return 1;
    }
    bool quit = false;
    if (!options.scriptPath.empty() && !runner.RunScript(script, options.scriptPath, quit)) return 1;
    // --seconds is the total simulated time, script included: after a script that took 2 s,
    // --seconds 5 waits 3 more. The default of -1 never exceeds the clock, so it adds nothing, and
    // a script's quit skips this wait.
    if (!quit && options.seconds > runner.time()) runner.Wait(options.seconds - runner.time());
    return runner.stopped() ? 1 : 0;
}

int HeadlessMain(int argc, char** argv)
{
    // Skips the program name and "--headless", so argc must be at least 2.
    std::vector<std::string> args(argv + 2, argv + argc);
    HeadlessOptions options;
    std::string error;
    if (!ParseHeadlessOptions(args, options, error)) {
        std::fprintf(stderr, "crease: %s\nusage: %s\n", error.c_str(), Usage::HEADLESS);
        // 2 marks a bad command line, apart from the 1 of a failed run.
        return 2;
    }
    return RunHeadless(options);
}

} // namespace crease
