// Drawing a level picture or a theme background from its SVG when it is loaded, against the peer
// it replaced: decoding the same drawing as the PNG that librsvg made of it (build/*/svg-reference,
// $CREASE_SVG_REFERENCE to point elsewhere). Run from the repository (or with $CREASE_ASSETS).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/SvgDrawing.h"
#include "engine/Texture2D.h"

namespace crease {
namespace {

namespace fs = std::filesystem;

fs::path FromEnv(const char* name, const char* fallback)
{
    const char* env = std::getenv(name);
    return env && *env ? fs::path(env) : fs::path(fallback);
}

std::vector<unsigned char> Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The drawings: the level picture with the most to draw, a plain one, and the background with
// the most shapes (about 500 translucent dots).
const char* const kDrawings[] = {"Pictures/Level29", "Pictures/Level1", "Themes/Paper/background"};

void BM_DrawSvg(benchmark::State& state)
{
    const std::string name = kDrawings[state.range(0)];
    const auto bytes = Bytes(FromEnv("CREASE_ASSETS", "assets") / (name + ".svg"));
    std::string error;
    for (auto _ : state) {
        auto t = Texture2D::DecodeSVG(bytes, name, error);
        if (!t) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel(name + ".svg, " + std::to_string(bytes.size()) + " bytes");
}
BENCHMARK(BM_DrawSvg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same drawing in one band, the whole canvas in floating point at once (as it was drawn
// before bands): what the bands cost in all. The counter "slowest band" is the longest single
// Step of the banded drawing, the most that one frame spends on it.
void BM_DrawSvgOneBand(benchmark::State& state)
{
    const std::string name = kDrawings[state.range(0)];
    const auto bytes = Bytes(FromEnv("CREASE_ASSETS", "assets") / (name + ".svg"));
    std::string error;
    for (auto _ : state) {
        auto d = SvgDrawing::Begin(bytes, name, error, 1 << 20);
        auto t = d ? d->Finish(error) : nullptr;
        if (!t) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel(name + ".svg");
}
BENCHMARK(BM_DrawSvgOneBand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_DrawSvgSlowestBand(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::string name = kDrawings[state.range(0)];
    const auto bytes = Bytes(FromEnv("CREASE_ASSETS", "assets") / (name + ".svg"));
    std::string error;
    double slowest = 0, bands = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        auto d = SvgDrawing::Begin(bytes, name, error);
        if (!d) {
            state.SkipWithError(error.c_str());
            return;
        }
        double mine = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        int count = 1;
        while (!d->done()) {
            start = Clock::now();
            d->Step();
            mine = std::max(mine, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++count;
        }
        benchmark::DoNotOptimize(d->Finish(error));
        slowest = std::max(slowest, mine);
        bands = count;
    }
    state.counters["slowest band ms"] = slowest;
    state.counters["bands"] = bands;
    state.SetLabel(name + ".svg");
}
BENCHMARK(BM_DrawSvgSlowestBand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PeerDecodePng(benchmark::State& state)
{
    const std::string name = kDrawings[state.range(0)];
    const fs::path file = FromEnv("CREASE_SVG_REFERENCE", "build/release/svg-reference") / (name + ".png");
    const auto bytes = Bytes(file);
    std::string error;
    for (auto _ : state) {
        auto t = Texture2D::DecodePNG(bytes, name, error);
        if (!t) {
            state.SkipWithError((file.string() + ": " + error).c_str());
            return;
        }
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel(name + ".png, " + std::to_string(bytes.size()) + " bytes");
}
BENCHMARK(BM_PeerDecodePng)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace crease

BENCHMARK_MAIN();
