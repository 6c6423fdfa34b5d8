// Drawing a level picture or a theme background from its SVG when it is loaded, against the peer
// it replaced: decoding the same drawing as the PNG that librsvg made of it (build/*/svg-reference,
// $CREASE_SVG_REFERENCE to point elsewhere). Run from the repository (or with $CREASE_ASSETS).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
