// Building a piece's mesh: the ear-clipping triangulation on its own and the whole mesh (local
// space, triangles, texture coordinates), from 4 points up to 104, the most that the ear search's
// 101 rounds can finish for a convex ring.

#include "geometry/MeshCreator.h"
#include "geometry/Polygon2D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// Convex: points on a circle. Star: alternating radii, so every second vertex is reflex and the
// ear search has to pass over it. Both clockwise, radius 10, far from any grid collision.
crease::Ref<crease::Polygon2D> Ring(int n, bool star)
{
    auto polygon = crease::Polygon2D::New();
    for (int i = 0; i < n; ++i) {
        const double angle = -2.0 * M_PI * (i + 0.25) / n;
        const double r = star && i % 2 == 1 ? 6.0 : 10.0;
        polygon->AddPoint(crease::Vector2D::New(r * std::cos(angle), r * std::sin(angle)), -1);
    }
    return polygon;
}

void Triangulate(benchmark::State& state, bool star)
{
    const int n = static_cast<int>(state.range(0));
    const auto polygon = Ring(n, star);
    crease::MeshData mesh;
    for (const auto& p : polygon->pointsList)
        mesh.vertices.push_back(p->ToVector3(0.0f));
    for (auto _ : state) {
        mesh.triangles.clear();
        crease::MeshCreator::SetTrianglesWithPoints(mesh);
        benchmark::DoNotOptimize(mesh.triangles.data());
    }
    state.counters["points"] = n;
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size() / 3);
}

void GenerateMesh(benchmark::State& state, bool star)
{
    const int n = static_cast<int>(state.range(0));
    const auto polygon = Ring(n, star);
    const glm::mat4 identity(1.0f);
    std::size_t triangles = 0;
    for (auto _ : state) {
        crease::MeshData mesh = crease::MeshCreator::GenerateMesh(*polygon, identity);
        triangles = mesh.triangles.size() / 3;
        benchmark::DoNotOptimize(mesh.triangles.data());
    }
    state.counters["points"] = n;
    state.counters["triangles"] = static_cast<double>(triangles);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {4, 8, 16, 32, 64, 104})
        b->Arg(n);
}

} // namespace

BENCHMARK_CAPTURE(Triangulate, convex, false)->Apply(Sizes);
BENCHMARK_CAPTURE(Triangulate, star, true)->Apply(Sizes);
BENCHMARK_CAPTURE(GenerateMesh, convex, false)->Apply(Sizes);
BENCHMARK_CAPTURE(GenerateMesh, star, true)->Apply(Sizes);

BENCHMARK_MAIN();
