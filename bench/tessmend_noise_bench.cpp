// Noise removal on a noisy surface of about 200k faces with 0, 50 and 500
// injected spikes: every step of both stages, and the whole mesh entry. The
// surface's cell diagonals alternate, or all run the same way, as in scans
// triangulated row by row; "faces_out" is what the measured step leaves.
#include "tessmend/IRepair.h"
#include "tessmend/MeshProperties.h"
#include "tessmend/NoiseSettings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <random>
#include <sstream>

namespace {

constexpr int kCells = 316;  // 199712 faces

TessmendMesh NoisySurface(int n, float spacing, int spikes, bool sameDiagonals) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> noise(-0.004f, 0.004f);
  TessmendMesh mesh;
  std::vector<TessmendMesh::VertexHandle> v;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = i * spacing, y = j * spacing;
      const float z = 0.5f * std::sin(x * 0.3f) * std::cos(y * 0.2f) + noise(rng);
      v.push_back(mesh.add_vertex(OpenMesh::Vec3f(x, y, z)));
    }
  auto at = [&](int i, int j) { return v[j * (n + 1) + i]; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (!sameDiagonals && (i + j) % 2 == 1) {
        mesh.add_face(at(i, j), at(i + 1, j), at(i, j + 1));
        mesh.add_face(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      } else {
        mesh.add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        mesh.add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    }
  // A spike: one vertex pulled far out of the surface.
  std::uniform_int_distribution<int> cell(5, n - 5);
  for (int s = 0; s < spikes; ++s) mesh.point(at(cell(rng), cell(rng)))[2] += 0.6f;
  return mesh;
}

// The stages print progress lines; keep them out of the benchmark output.
struct QuietStdout {
  QuietStdout() : previous(std::cout.rdbuf(sink.rdbuf())) {}
  ~QuietStdout() { std::cout.rdbuf(previous); }
  std::ostringstream sink;
  std::streambuf* previous;
};

enum Step { kCutSpikes, kSmoothSpikes, kCleanBoundary, kSmallComponents, kSharpEdges, kWholeEntry };

void BM_NoiseStep(benchmark::State& state) {
  const Step step = static_cast<Step>(state.range(0));
  const int spikes = static_cast<int>(state.range(1));
  const bool sameDiagonals = state.range(2) != 0;
  TessmendMesh source = NoisySurface(kCells, 0.08f, spikes, sameDiagonals);
  tessmend::RequestAllProperties(source);
  QuietStdout quiet;
  // Bring the mesh to the state the measured step starts from.
  if (step > kCutSpikes && step != kWholeEntry) {
    tessmend::SpikeRemover spikesStage(source);
    tessmend::ApplyEntrySettings(spikesStage);
    spikesStage.CutSpikes();
    if (step > kSmoothSpikes) spikesStage.SmoothSpikes();
    if (step > kCleanBoundary) spikesStage.CleanBoundary();
    if (step > kSmallComponents) {
      tessmend::SharpEdgeRemover sharp(source);
      tessmend::ApplyEntrySettings(sharp);
      sharp.RemoveSmallComponents(tessmend::kSmallPieceShare);
    }
  }
  size_t facesOut = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TessmendMesh mesh = source;
    tessmend::SpikeRemover stage1(mesh);
    tessmend::ApplyEntrySettings(stage1);
    tessmend::SharpEdgeRemover stage2(mesh);
    tessmend::ApplyEntrySettings(stage2);
    state.ResumeTiming();
    switch (step) {
      case kCutSpikes:
        stage1.CutSpikes();
        break;
      case kSmoothSpikes:
        stage1.SmoothSpikes();
        break;
      case kCleanBoundary:
        stage1.CleanBoundary();
        break;
      case kSmallComponents:
        stage2.RemoveSmallComponents(tessmend::kSmallPieceShare);
        break;
      case kSharpEdges:
        stage2.ComputeEdgeAngles();
        stage2.RemoveSharpEdges();
        break;
      case kWholeEntry:
        IRepair::RemoveNoise(mesh, 0.0f);
        break;
    }
    facesOut = 0;
    for (auto f : mesh.faces()) {
      (void)f;
      ++facesOut;
    }
    benchmark::DoNotOptimize(facesOut);
  }
  state.counters["faces"] = static_cast<double>(source.n_faces());
  state.counters["faces_out"] = static_cast<double>(facesOut);
}

void Steps(benchmark::internal::Benchmark* b) {
  for (int same : {0, 1})
    for (int step = kCutSpikes; step <= kWholeEntry; ++step)
      for (int spikes : {0, 50, 500}) b->Args({step, spikes, same});
}

}  // namespace

// Args: step (0 CutSpikes, 1 SmoothSpikes, 2 CleanBoundary, 3 RemoveSmallComponents,
// 4 ComputeEdgeAngles + RemoveSharpEdges, 5 IRepair::RemoveNoise), injected spikes,
// same-way diagonals (0 alternating, 1 all the same way).
BENCHMARK(BM_NoiseStep)->Apply(Steps)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
