// The engine's frame, object churn and template copies, per object. The peer of the frame is a
// flat array of the same components called through the same virtual Update: the floor that an
// object tree with handles, lifecycle checks, clocks and tweens is measured against.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Instantiate.h"
#include "engine/MeshRenderer.h"
#include "engine/RenderTypes.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace crease {
namespace {

// The same simulated step goes into each engine.Update here, so a frame's simulated time does not
// depend on how long an iteration really takes.
constexpr float STEP = 1.0f / 60.0f;

// A little work per frame, like a game component that checks a flag and moves a value.
class Spinner : public Component {
public:
    float angle = 0.0f;
    Handle<Transform> anchor;
    // The names given here are the JSON keys: WriteTemplate writes "anchor" on each Spinner and
    // leaves "angle" out, so renaming a key means changing both places.
    static void DescribeFields(FieldList& f)
    {
        f.Add("angle", &Spinner::angle).Optional();
        f.Add("anchor", &Spinner::anchor).Optional();
    }

protected:
    void Update() override { angle += 0.5f; }
};

// Its Update must do the same work as Spinner's, or the difference between the two frame
// benchmarks stops being the engine's cost.
struct PlainSpinner {
    virtual ~PlainSpinner() = default;
    virtual void Update() { angle += 0.5f; }
    float angle = 0.0f;
};

void RegisterBenchTypes()
{
    // A static local is initialised once per process, so the types are registered a single time
    // although several benchmarks call this and the library may run each of them more than once.
    static const bool registered = [] {
        RegisterRenderTypes();
        TypeRegistry::RegisterComponent<Spinner>("Spinner");
        return true;
    }();
    (void)registered;
}

// Quiet engines: the benchmarks measure work, not log lines.
struct Quiet {
    // SetSink hands back the sink it replaces; it is kept here so that the destructor can put it
    // back.
    Log::Sink previous = Log::SetSink([](LogLevel, LogId, std::string_view) {});
    ~Quiet() { Log::SetSink(previous); }
};

void BM_Frame_2000Objects_50Tweens(benchmark::State& state)
{
    RegisterBenchTypes();
    // Declared before the engine and therefore destroyed after it, so lines logged while the
    // engine is torn down are swallowed too.
    Quiet quiet;
    Engine engine;
    FrameSystems& systems = FrameSystems::Of(engine);
    std::vector<Transform*> objects;
    for (int i = 0; i < 2000; ++i) {
        // Groups of 20: a root and 19 children. For i = 47, 47 % 20 is 7, so the parent is
        // objects[40]; a parent's index is always lower than its child's, so it is already in the
        // vector.
        GameObject* o = engine.CreateGameObject("piece" + std::to_string(i), i % 20 == 0 ? nullptr : objects[i - i % 20]);
        o->AddComponent<Spinner>();
        o->AddComponent<MeshFilter>();
        o->AddComponent<MeshRenderer>();
        objects.push_back(o->transform());
    }
    // Tweens long enough to run through the whole measurement.
    for (int i = 0; i < 50; ++i) systems.tweens.Move(objects[static_cast<size_t>(i * 40)], {1, 2, 3}, 1e6f);
    // One frame outside the timed loop, so that work done only in the first frame after creation
    // is not counted.
    engine.Update(STEP);
    for (auto _ : state) engine.Update(STEP);
    // The tweens sit on objects 0, 40, ... 1960, all of them group roots. At 1/60 s a frame, 1e6
    // seconds last about 60 million frames; a lower count here would mean that some frames did
    // less work than the name promises.
    if (systems.tweens.ActiveCount() != 50) state.SkipWithError("the tweens ended during the measurement");
    state.SetItemsProcessed(state.iterations() * 2000);
    // kIsRate divides the object count by the elapsed time and kInvert turns that into time per
    // object: 10 iterations in 1 ms are 20,000 objects, 2e7 per second, inverted 5e-8 s or 50 ns.
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame_2000Objects_50Tweens)->Unit(benchmark::kMicrosecond);

void BM_FramePeer_FlatArray2000(benchmark::State& state)
{
    // The vector holds pointers and each spinner is its own allocation, so the loop pays for a
    // pointer load and a virtual call per object.
    std::vector<std::unique_ptr<PlainSpinner>> spinners;
    for (int i = 0; i < 2000; ++i) spinners.push_back(std::make_unique<PlainSpinner>());
    for (auto _ : state) {
        for (auto& s : spinners) s->Update();
        // Makes the compiler treat the written angles as observed, so it cannot drop or merge the
        // additions across iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramePeer_FlatArray2000)->Unit(benchmark::kMicrosecond);

// 1,000 objects with two components made and destroyed at the end of a frame.
void BM_CreateDestroy_1000Objects(benchmark::State& state)
{
    RegisterBenchTypes();
    Quiet quiet;
    Engine engine;
    FrameSystems::Of(engine);
    std::vector<GameObject*> made;
    made.reserve(1000);
    for (auto _ : state) {
        // The pointers of the last round refer to destroyed objects. clear() keeps the reserved
        // capacity, so the vector itself does not allocate in the timed loop.
        made.clear();
        for (int i = 0; i < 1000; ++i) {
            GameObject* o = engine.CreateGameObject("temp");
            o->AddComponent<Spinner>();
            o->AddComponent<MeshRenderer>();
            made.push_back(o);
        }
        for (GameObject* o : made) engine.Destroy(o);
        // Destroy leaves the removal to the end of the frame, so this frame belongs to the
        // measured work; without it the objects would pile up from round to round.
        engine.Update(STEP);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateDestroy_1000Objects)->Unit(benchmark::kMicrosecond);

// A level-shaped template: a root, three layers of 99 pieces (300 objects), each piece with a
// mesh, a renderer and a component whose reference points at its layer.
std::filesystem::path WriteTemplate()
{
    const auto root = std::filesystem::temp_directory_path() / "crease-bench-engine";
    std::filesystem::create_directories(root / "Levels");
    nlohmann::json layers = nlohmann::json::array();
    // Id 1 is kept for the root. A layer takes one id and each of its 99 pieces two, so the layers
    // get 2, 201 and 400.
    std::int64_t id = 2;
    for (int layer = 0; layer < 3; ++layer) {
        const std::int64_t layerId = id++;
        nlohmann::json pieces = nlohmann::json::array();
        for (int piece = 0; piece < 99; ++piece) {
            // Braced lists are evaluated left to right, so a piece takes its own id before its
            // Spinner does: 3 and 4 for the first piece, whose anchor is 2, its layer.
            pieces.push_back({{"id", id++},
                              {"name", "piece" + std::to_string(piece)},
                              {"transform", {{"position", {piece * 0.1, layer * 0.1, 0}}}},
                              {"components",
                               {{{"type", "MeshFilter"}},
                                {{"type", "MeshRenderer"}, {"castShadows", false}},
                                {{"type", "Spinner"}, {"id", id++}, {"anchor", layerId}}}}});
        }
        layers.push_back({{"id", layerId}, {"name", "layer" + std::to_string(layer)}, {"children", pieces}});
    }
    nlohmann::json doc = {{"objects", {{{"id", 1}, {"name", "Level"}, {"children", layers}}}}};
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the path is returned. The directory must exist by then, as a stream does not
    // create it.
    std::ofstream(root / "Levels" / "Level300.json") << doc.dump();
    return root;
}

void BM_LoadTemplate_300Objects(benchmark::State& state)
{
    RegisterBenchTypes();
    Quiet quiet;
    Engine engine;
    engine.resources().SetRoot(WriteTemplate());
    for (auto _ : state) {
        // Emptied each round so that the template is built from its file again; the cost of
        // clearing is part of the measured time.
        engine.resources().Clear();
        GameObject* level = engine.resources().LoadTemplate("Levels/Level300");
        // SkipWithError only marks the run as failed and does not leave the loop, hence the break.
        if (level == nullptr) {
            state.SkipWithError("the template did not load");
            break;
        }
        benchmark::DoNotOptimize(level);
    }
    state.SetItemsProcessed(state.iterations() * 300);
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 300, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadTemplate_300Objects)->Unit(benchmark::kMicrosecond);

void BM_CopyTemplate_300Objects(benchmark::State& state)
{
    RegisterBenchTypes();
    Quiet quiet;
    Engine engine;
    engine.resources().SetRoot(WriteTemplate());
    // Loaded once before timing, so reading and parsing the file stay out of the copy's figure.
    GameObject* level = engine.resources().LoadTemplate("Levels/Level300");
    if (level == nullptr) {
        state.SkipWithError("the template did not load");
        return;
    }
    for (auto _ : state) {
        GameObject* copy = Instantiate(level);
        if (copy == nullptr) {
            state.SkipWithError("the copy failed");
            break;
        }
        // The removal and the frame after it are timed along with the copy, so the figure per
        // object covers all three.
        engine.DestroyImmediate(copy);
        engine.Update(STEP); // frees the destroyed copy
    }
    state.SetItemsProcessed(state.iterations() * 300);
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 300, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyTemplate_300Objects)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace crease

// Defines the global main that runs the benchmarks registered above, so it has to stand outside
// the namespaces.
BENCHMARK_MAIN();
