// ReMesh (flips, tangential smoothing, projection through the k-d tree) on a
// noisy surface of about 200k and 1M faces.
#include "tessmend/IRepair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

TessmendMesh NoisySurface(int n, float spacing) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
  TessmendMesh mesh;
  std::vector<TessmendMesh::VertexHandle> v;
  v.reserve(static_cast<size_t>(n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = i * spacing + noise(rng), y = j * spacing + noise(rng);
      const float z = 0.5f * std::sin(x * 0.3f) * std::cos(y * 0.2f) + noise(rng);
      v.push_back(mesh.add_vertex(OpenMesh::Vec3f(x, y, z)));
    }
  auto at = [&](int i, int j) { return v[j * (n + 1) + i]; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      mesh.add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      // The two faces run along the shared diagonal in opposite directions, as the half-edge mesh
      // requires of neighbouring faces.
      mesh.add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return mesh;
}

void BM_ReMesh(benchmark::State& state) {
  const TessmendMesh source = NoisySurface(static_cast<int>(state.range(0)), 0.08f);
  for (auto _ : state) {
    state.PauseTiming();
    // ReMesh changes the mesh in place, so each iteration starts from an untouched copy, made
    // while the clock is paused.
    TessmendMesh mesh = source;
    state.ResumeTiming();
    IRepair::ReMesh(mesh, 0.0f, 0.0f);
    benchmark::DoNotOptimize(mesh.n_faces());
  }
  state.counters["faces"] = static_cast<double>(source.n_faces());
}

}  // namespace

// 316 * 316 cells: 199712 faces; 707 * 707 cells: 999698 faces.
BENCHMARK(BM_ReMesh)->Arg(316)->Arg(707)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
