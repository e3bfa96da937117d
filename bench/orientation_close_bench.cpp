// Closing the orientation step on two jaws of about 300,000 triangles each:
// the placement baked into both meshes, cleaned, written as binary STL
// through the safe writer, and the mouth frame saved; beside it the plain
// vtkSTLWriter on the same meshes. Needs a display (the step opens in the
// 3-D view); the scene is emptied before each close so no drawing is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSTLWriter.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "prepare/OrientationFB.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

struct BenchCase {
  std::string root = molvra::test::MakeTempDir("orientation-bench");
  std::string folder = root + "/bench_case/";
  MolvraData data;
  vtkNew<vtkRenderWindow> window;
  RenderWindowManager renderWindowManager;
  FunctionBlockManager manager;
  OrientationFB* block = new OrientationFB;

  BenchCase() {
    std::filesystem::create_directories(folder);
    molvra::test::SyntheticCaseOptions options;
    options.teeth = {8};
    options.jawTriangles = 300000;
    molvra::test::BuildSyntheticCase(data, folder, "bench_case", options);
    window->SetSize(200, 200);
    window->SetOffScreenRendering(1);
    renderWindowManager.Init(window);
    manager.RegisterGenerator(block);
    manager.SetRenderWindowManager(&renderWindowManager);
    manager.SetMolvraData(&data);
    block->SetRenderWindowManager(&renderWindowManager);
  }
  ~BenchCase() { std::filesystem::remove_all(root); }
};

BenchCase& Case() {
  static BenchCase c;
  return c;
}

void BM_OrientationClose(benchmark::State& state) {
  BenchCase& c = Case();
  for (auto _ : state) {
    state.PauseTiming();
    c.manager.OpenFunctionBlcok(FB_ORIENTATION);
    c.renderWindowManager.GetRenderer()->RemoveAllViewProps();
    c.renderWindowManager.GetMaskRenderer()->RemoveAllViewProps();
    state.ResumeTiming();
    c.manager.CloseFunctionBlock(FB_ORIENTATION);
  }
  state.counters["triangles"] =
      static_cast<double>(c.data.GetMouthObject()->GetArchObject(kUpperArch)->GetArchPolyData()->GetNumberOfCells() +
                          c.data.GetMouthObject()->GetArchObject(kLowerArch)->GetArchPolyData()->GetNumberOfCells());
}
BENCHMARK(BM_OrientationClose)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StlWriterAlone(benchmark::State& state) {
  BenchCase& c = Case();
  for (auto _ : state) {
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      vtkNew<vtkSTLWriter> writer;
      writer->SetInputData(c.data.GetMouthObject()->GetArchObject(arch)->GetArchPolyData());
      writer->SetFileTypeToBinary();
      writer->SetFileName((c.folder + (arch == kUpperArch ? "plain_s0.stl" : "plain_x0.stl")).c_str());
      writer->Write();
    }
  }
}
BENCHMARK(BM_StlWriterAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "orientation_close_bench needs a display (run it under xvfb-run)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
