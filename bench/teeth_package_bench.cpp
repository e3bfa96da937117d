// The teeth package for the AI service: 32 teeth of about 14,400 triangles
// each through the triangle filter and the 0.5 decimation, written as binary
// STL with their frames and zipped. Peer, in the same run: vtkQuadricDecimation
// alone on the same meshes. Run: build/bench/teeth_package_bench
#include <benchmark/benchmark.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkQuadricDecimation.h>

#include <string>
#include <vector>

#include "ai/AIProcessFB.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

// The case must exist before its tooth objects can take the meshes, and the block is registered
// last, once all 32 teeth carry one. The meshes vector keeps its own reference to each solid, so
// the peer benchmark decimates the same geometry that the teeth were given.
struct PackageCase {
  PackageCase() : scene("teeth_package_bench") {
    molvra::test::SyntheticCaseOptions options;
    for (ToothID id = 1; id <= 32; ++id) options.teeth.push_back(id);
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_bench", options);
    for (ToothID id = 1; id <= 32; ++id) {
      vtkSmartPointer<vtkPolyData> solid =
          molvra::test::MakeSyntheticTooth(molvra::test::CrownShapeOfTooth(id), 30).solid;
      scene.data.GetMouthObject()->GetToothObject(id)->SetToothPolyData(solid);
      meshes.push_back(solid);
      // This sums over the whole case, so the reported counter is a total, about 32 x 14,400 =
      // 460,800, not a figure per tooth.
      triangles += solid->GetNumberOfCells();
    }
    block = scene.Register(new AIProcessFB);
  }
  molvra::test::BlockScene scene;
  AIProcessFB* block = nullptr;
  std::vector<vtkSmartPointer<vtkPolyData>> meshes;
  vtkIdType triangles = 0;
};

// Built on the first call, before that benchmark's timed loop starts, and then shared by both
// benchmarks until the process exits.
PackageCase& Case() {
  static PackageCase c;
  return c;
}

void BM_TeethPackage(benchmark::State& state) {
  PackageCase& c = Case();
  for (auto _ : state) {
    const std::string zip = c.block->SaveTeethInfoForAIAlign();
    // An empty string counts as failure, so the run is reported as an error instead of a time.
    if (zip.empty()) state.SkipWithError("no package");
    benchmark::DoNotOptimize(zip);
  }
  state.counters["triangles"] = double(c.triangles);
}
BENCHMARK(BM_TeethPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuadricDecimationAlone(benchmark::State& state) {
  PackageCase& c = Case();
  for (auto _ : state)
    for (vtkPolyData* mesh : c.meshes) {
      // A new filter for each mesh makes every Update execute; a kept VTK filter with unchanged
      // input would return without working.
      vtkNew<vtkQuadricDecimation> decimation;
      decimation->SetInputData(mesh);
      decimation->SetTargetReduction(0.5);
      decimation->Update();
      benchmark::DoNotOptimize(decimation->GetOutput()->GetNumberOfCells());
    }
  state.counters["triangles"] = double(c.triangles);
}
BENCHMARK(BM_QuadricDecimationAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
