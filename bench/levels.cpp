// Loading a compiled level as the level controller does: the template read from its file (with
// the picture and materials it names), copied into the scene and generated for play. The peer
// is parsing the same file's JSON alone, the floor of any loader of this format. Run from the
// repository (or with $CREASE_ASSETS set) after a build has compiled the levels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Instantiate.h"
#include "engine/Resources.h"
#include "infra/DataManager.h"
#include "level/BaseLevel.h"
#include "level/FoldlineManager.h"
#include "level/GameTypes.h"
#include "level/LineRenderComponent.h"

namespace crease {
namespace {

namespace fs = std::filesystem;

struct Quiet {
    Log::Sink previous = Log::SetSink([](LogLevel, LogId, std::string_view) {});
    ~Quiet() { Log::SetSink(previous); }
};

fs::path AssetsRoot()
{
    const char* env = std::getenv("CREASE_ASSETS");
    return env && *env ? fs::path(env) : fs::path("assets");
}

// The compiled level with the most pieces: the one that costs most to load.
std::string LargestLevel(std::size_t& pieces)
{
    std::string best;
    pieces = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(AssetsRoot() / "Levels", ec)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded())
            continue;
        const std::size_t n = doc["objects"][0]["children"][0]["children"].size();
        if (n > pieces)
            pieces = n, best = entry.path().stem().string();
    }
    return best;
}

// One level loaded and generated. `cold` first drops every asset nothing holds, so the level's
// file, its picture and its materials are read again; the configuration stays loaded, as it is
// in the game from start-up on.
void LoadLevel(benchmark::State& state, bool cold)
{
    RegisterGameTypes();
    Quiet quiet;
    std::size_t pieces = 0;
    const std::string name = LargestLevel(pieces);
    if (name.empty()) {
        state.SkipWithError("no compiled level under assets/Levels: build first, run from the repository");
        return;
    }
    Engine engine;
    engine.resources().SetRoot(AssetsRoot());
    engine.CreateGameObject("FoldlineManager")->AddComponent<FoldlineManager>();
    FrameSystems& frame = FrameSystems::Of(engine);
    if (DataManager::Instance() == nullptr) {
        state.SkipWithError("no DataManager under the assets folder");
        return;
    }
    double dropped = 0.0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            dropped += static_cast<double>(engine.resources().UnloadUnusedAssets());
            state.ResumeTiming();
        }
        GameObject* original = engine.resources().LoadTemplate("Levels/" + name);
        GameObject* copy = original ? Instantiate(original) : nullptr;
        BaseLevel* level = copy ? copy->GetComponent<BaseLevel>() : nullptr;
        if (!level) {
            state.SkipWithError("the level does not load");
            return;
        }
        level->GenerateLevelInPlaying();
        benchmark::DoNotOptimize(level->paperPieceCreator->pieceCache.data());
        state.PauseTiming();
        if (level->lineRenderComponent)
            level->lineRenderComponent->ReturnLineToPool();
        engine.DestroyImmediate(copy);
        frame.RunFrame(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.SetLabel(name + ", " + std::to_string(pieces) + " pieces a layer");
    // What each cold load had to read again: the template, its picture, its materials.
    state.counters["assets_reloaded"] = benchmark::Counter(dropped, benchmark::Counter::kAvgIterations);
}

void BM_LevelLoad_Cold(benchmark::State& state) { LoadLevel(state, true); }
BENCHMARK(BM_LevelLoad_Cold)->Unit(benchmark::kMillisecond);

void BM_LevelLoad_TemplateCached(benchmark::State& state) { LoadLevel(state, false); }
BENCHMARK(BM_LevelLoad_TemplateCached)->Unit(benchmark::kMillisecond);

void BM_LevelLoadPeer_ParseJson(benchmark::State& state)
{
    std::size_t pieces = 0;
    const std::string name = LargestLevel(pieces);
    std::ifstream in(AssetsRoot() / "Levels" / (name + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    if (json.empty()) {
        state.SkipWithError("no compiled level under assets/Levels");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(json));
    state.SetLabel(name);
}
BENCHMARK(BM_LevelLoadPeer_ParseJson)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace crease
BENCHMARK_MAIN();
