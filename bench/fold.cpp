// A whole fold and a whole unfold on sheets of 4, 16 and 64 pieces per layer, against a peer
// that only cuts the same pieces by the fold's half-plane with Clipper; and 1,000 fold/unfold
// cycles, with what they leave behind as counters.
//
// Sections: 1. the sheet  2. peer  3. ours

#include "core/Log.h"
#include "level/BaseLevel.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <polyclipping/clipper.hpp>

#include <memory>
#include <string>
#include <vector>

namespace crease {
namespace {

// ---- 1. the sheet ------------------------------------------------------------------------------

// Strips 1 wide and 2 high side by side, n per layer, in the three layers of a level. A cutting
// sheet has its fold line through the middle of strip n/2 and cuts before folding (each fold
// first cuts that strip in every layer); a pre-cut sheet folds on the edge between two strips,
// as a level authored with its pieces cut does. Either way the left half of the sheet turns.
struct Sheet {
    Engine engine;
    FrameSystems& frame = FrameSystems::Of(engine);
    BaseLevel* level = nullptr;
    int pieces;
    bool cutting = true;

    // The tap and judgement lines are not what is measured.
    Log::Sink previousSink = Log::SetSink([](LogLevel, LogId, std::string_view) {});

    explicit Sheet(int n, bool cut = true) : pieces(n), cutting(cut) {}
    ~Sheet() { Log::SetSink(previousSink); }

    static Ref<Polygon2D> Strip(int k)
    {
        Ref<Polygon2D> p = Polygon2D::New();
        for (auto [x, y] : {std::pair{k, 0}, {k, 2}, {k + 1, 2}, {k + 1, 0}})
            p->pointsList.push_back(Vector2D::New(x, y));
        return p;
    }
    template <typename T>
    T* Layer(GameObject* root, const char* name, float z)
    {
        T* layer = engine.CreateGameObject(name, root->transform())->template AddComponent<T>();
        for (int k = 0; k < pieces; ++k) {
            Ref<Polygon2D> outline = Strip(k);
            layer->pieceCache.push_back(layer->CreatePiece(*outline, {0, 0, z}, glm::quat(1, 0, 0, 0),
                                                           std::string(name) + std::to_string(k), {}, {}, {}));
            layer->polygonCache.push_back(outline);
        }
        return layer;
    }
    void Build()
    {
        // The old sheet's memory is freed at the end of a frame, and the new one's components
        // start in their first frame: both happen here, not in the measured turn.
        if (level != nullptr) {
            DestroyImmediate(level->gameObject());
            frame.RunFrame(0.0f);
        }
        GameObject* root = engine.CreateGameObject("Level");
        MeshFolder2D* folder = root->AddComponent<MeshFolder2D>();
        const float x = static_cast<float>(pieces / 2) + (cutting ? 0.5f : 0.0f);
        FoldLines2D line;
        line.line = Pair2D(glm::vec2(x, -1), glm::vec2(x, 3));
        folder->foldLines.push_back(line);
        LevelData* data = root->AddComponent<LevelData>();
        level = root->AddComponent<BaseLevel>();
        level->_meshFolder = folder;
        level->levelData = data;
        level->ignoreSliceValue = cutting;
        level->paperPieceCreator = Layer<BasePieceCreator>(root, "Paper", 0.0f);
        TexturePieceCreator* picture = Layer<TexturePieceCreator>(root, "Picture", 0.005f);
        for (int k = 0; k < pieces; ++k) {
            picture->listUVMesh.emplace_back(std::vector<glm::vec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}});
            data->mainTextureList.push_back(std::make_shared<Texture2D>(2, 2));
        }
        level->texturePieceCreator = picture;
        level->paperBackCreator = Layer<BasePieceCreator>(root, "Back", 0.001f);
        level->GenerateLevelInPlaying();
        frame.RunFrame(0.0f);
    }
    // One frame long enough to end any turn: its completion runs inside it.
    void FinishTurn() { frame.RunFrame(1.0f); }
    void Fold()
    {
        level->DoActionForLineIndex(0);
        FinishTurn();
    }
    void Unfold()
    {
        level->DoActionForLineIndex(0);
        FinishTurn();
    }
};

// ---- 2. peer -------------------------------------------------------------------------------------

// Clipper cutting every piece of the three layers by the half-plane left of the fold line: the
// bare geometry of a fold's cut, with no pieces, meshes or objects.
void BM_PeerClipperHalfPlane(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const ClipperLib::cInt scale = 1000;
    std::vector<ClipperLib::Path> strips;
    for (int layer = 0; layer < 3; ++layer)
        for (int k = 0; k < n; ++k)
            strips.push_back({{k * scale, 0}, {k * scale, 2 * scale}, {(k + 1) * scale, 2 * scale}, {(k + 1) * scale, 0}});
    const ClipperLib::cInt x = (n / 2) * scale + scale / 2;
    const ClipperLib::Path left = {{-100 * scale, -100 * scale}, {-100 * scale, 100 * scale}, {x, 100 * scale}, {x, -100 * scale}};
    for (auto _ : state) {
        for (const ClipperLib::Path& strip : strips) {
            ClipperLib::Clipper clipper;
            clipper.AddPath(strip, ClipperLib::ptSubject, true);
            clipper.AddPath(left, ClipperLib::ptClip, true);
            ClipperLib::Paths inside, outside;
            clipper.Execute(ClipperLib::ctIntersection, inside);
            clipper.Execute(ClipperLib::ctDifference, outside);
            benchmark::DoNotOptimize(inside.data());
            benchmark::DoNotOptimize(outside.data());
        }
    }
}
BENCHMARK(BM_PeerClipperHalfPlane)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// ---- 3. ours -------------------------------------------------------------------------------------

// Cut of the three layers, the hand-over to the pivot, the turn's frame and its completion (the
// pieces back in their layers with their outlines refreshed, the judgement).
void BM_Fold(benchmark::State& state)
{
    Sheet sheet(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        sheet.Build();
        state.ResumeTiming();
        sheet.Fold();
    }
    state.counters["pieces"] = static_cast<double>(sheet.level->paperPieceCreator->pieceCache.size());
}
BENCHMARK(BM_Fold)->ArgsProduct({{4, 16, 64}, {1, 0}})->ArgNames({"pieces", "cut"})->Unit(benchmark::kMicrosecond);

// The unfold of that fold: the hand-over, the turn back and its completion.
void BM_Unfold(benchmark::State& state)
{
    Sheet sheet(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        sheet.Build();
        sheet.Fold();
        state.ResumeTiming();
        sheet.Unfold();
    }
}
BENCHMARK(BM_Unfold)->ArgsProduct({{4, 16, 64}, {1, 0}})->ArgNames({"pieces", "cut"})->Unit(benchmark::kMicrosecond);

// Fold/unfold cycles on one sheet; the counters are what the cycles leave behind: live objects
// and heap bytes in use, against the sheet after its first cycle (which makes the cut). A cutting
// sheet finds its turning pieces by geometry at every fold and records the line in them each
// time, so its pieces' lists grow by a few bytes a cycle; a pre-cut sheet records nothing more.
void BM_Cycles(benchmark::State& state)
{
    Sheet sheet(64, state.range(1) != 0);
    sheet.Build();
    sheet.Fold();
    sheet.Unfold();
    sheet.FinishTurn();
    const auto objects = static_cast<double>(ObjectSlots::LiveCount());
    const auto bytes = static_cast<double>(mallinfo2().uordblks);
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i) {
            sheet.Fold();
            sheet.Unfold();
        }
    sheet.FinishTurn();
    state.counters["objectsLeft"] = static_cast<double>(ObjectSlots::LiveCount()) - objects;
    state.counters["bytesLeft"] = static_cast<double>(mallinfo2().uordblks) - bytes;
}
BENCHMARK(BM_Cycles)->ArgsProduct({{1000, 3000}, {1, 0}})->ArgNames({"cycles", "cut"})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace crease

BENCHMARK_MAIN();
