// A hint for the sheet as it is: HintSolver::Next on the shipped level with the most fold lines,
// over every sheet a player can reach in it (each named by its folds in order, with their
// judgements as the rules record them). The peer searches the same rules the plain way, trying
// orders of the remaining folds depth first until one wins; both must agree that a win is
// reachable before anything is timed. Run from the repository (or with $CREASE_ASSETS set) after
// a build has compiled the levels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "level/GameTypes.h"
#include "level/HintSolver.h"
#include "level/MeshFolder2D.h"

namespace crease {
namespace {

namespace fs = std::filesystem;

struct Sheet {
    std::vector<int> folded;
    std::map<int, bool> judged;
};

struct Subject {
    std::string name;
    std::vector<FoldLines2D> lines;
    std::vector<Sheet> sheets;
};

bool Has(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

void Reach(const std::vector<FoldLines2D>& lines, Sheet& sheet, std::vector<Sheet>& out)
{
    out.push_back(sheet);
    if (sheet.folded.size() + 1 >= lines.size())
        return;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (Has(sheet.folded, i) || !lines[static_cast<std::size_t>(i)].CheckShouldShowLine(sheet.folded, false))
            continue;
        sheet.judged[i] = lines[static_cast<std::size_t>(i)].CheckFoldRight(sheet.folded);
        sheet.folded.push_back(i);
        Reach(lines, sheet, out);
        sheet.folded.pop_back();
        sheet.judged.erase(i);
    }
}

// The compiled level with the most fold lines, and every sheet reachable in it.
const Subject& Largest()
{
    static const Subject subject = [] {
        Subject best;
        RegisterGameTypes();
        const Log::Sink previous = Log::SetSink([](LogLevel, LogId, std::string_view) {});
        Engine engine;
        const char* env = std::getenv("CREASE_ASSETS");
        const fs::path root = env && *env ? fs::path(env) : fs::path("assets");
        engine.resources().SetRoot(root);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root / "Levels", ec)) {
            if (entry.path().extension() != ".json")
                continue;
            GameObject* original = engine.resources().LoadTemplate("Levels/" + entry.path().stem().string());
            MeshFolder2D* folder = original ? original->GetComponent<MeshFolder2D>() : nullptr;
            if (folder && folder->foldLines.size() > best.lines.size())
                best = {entry.path().stem().string(), folder->foldLines, {}};
        }
        Log::SetSink(previous);
        Sheet start;
        Reach(best.lines, start, best.sheets);
        return best;
    }();
    return subject;
}

// The peer: depth first over the orders of the folds still to make, each fold undone to the
// earliest wrong one first, until an order wins.
bool SearchOrders(const std::vector<FoldLines2D>& lines, std::vector<int>& folded)
{
    if (folded.size() == lines.size())
        return true;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (!HintSolver::IsReady(lines, folded, i))
            continue;
        folded.push_back(i);
        const bool won = SearchOrders(lines, folded);
        folded.pop_back();
        if (won)
            return true;
    }
    return false;
}

Hint PeerNext(const std::vector<FoldLines2D>& lines, const Sheet& sheet)
{
    const auto wrong = std::find_if(sheet.folded.begin(), sheet.folded.end(), [&](int line) { return !sheet.judged.at(line); });
    std::vector<int> kept(sheet.folded.begin(), wrong);
    if (!SearchOrders(lines, kept))
        return {};
    if (wrong != sheet.folded.end())
        return {HintKind::Unfold, *wrong};
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (HintSolver::IsReady(lines, sheet.folded, i)) {
            std::vector<int> next = sheet.folded;
            next.push_back(i);
            if (SearchOrders(lines, next))
                return {HintKind::Fold, i};
        }
    return {};
}

template <typename Solve>
void EverySheet(benchmark::State& state, Solve solve)
{
    const Subject& subject = Largest();
    if (subject.lines.empty()) {
        state.SkipWithError("no compiled level under assets/Levels: build first, run from the repository");
        return;
    }
    for (const Sheet& sheet : subject.sheets)
        if (HintSolver::Next(subject.lines, sheet.folded, sheet.judged).kind == HintKind::None ||
            PeerNext(subject.lines, sheet).kind == HintKind::None) {
            state.SkipWithError("a reachable sheet without a hint");
            return;
        }
    std::size_t i = 0;
    for (auto _ : state) {
        const Sheet& sheet = subject.sheets[i];
        benchmark::DoNotOptimize(solve(subject.lines, sheet));
        i = i + 1 == subject.sheets.size() ? 0 : i + 1;
    }
    state.SetLabel(subject.name + ", " + std::to_string(subject.lines.size()) + " lines, " +
                   std::to_string(subject.sheets.size()) + " sheets");
}

void BM_Hint_EveryReachableSheet(benchmark::State& state)
{
    EverySheet(state, [](const std::vector<FoldLines2D>& lines, const Sheet& sheet) {
        return HintSolver::Next(lines, sheet.folded, sheet.judged);
    });
}
BENCHMARK(BM_Hint_EveryReachableSheet)->Unit(benchmark::kMicrosecond);

void BM_HintPeer_SearchOrders(benchmark::State& state) { EverySheet(state, PeerNext); }
BENCHMARK(BM_HintPeer_SearchOrders)->Unit(benchmark::kMicrosecond);

// The costliest sheet for the hint: the fresh one, where every line is still to be placed.
void BM_Hint_FreshSheet(benchmark::State& state)
{
    const Subject& subject = Largest();
    if (subject.lines.empty()) {
        state.SkipWithError("no compiled level under assets/Levels");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(HintSolver::Next(subject.lines, {}, {}));
    state.SetLabel(subject.name);
}
BENCHMARK(BM_Hint_FreshSheet)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace crease
BENCHMARK_MAIN();
