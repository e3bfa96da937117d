// Frame time of one pivot-rotation step of the 3-D view, as the workbench
// draws a segmented case: two generated jaws, each a translucent gum and its
// 14 opaque crowns, with depth peeling on (as the view has it) and off.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <vtkActor.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "tests/support/SyntheticTeeth.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/FunctionBlockManager.h"
#include "core/RenderWindowManager.h"

#if defined(MOLVRA_BENCH_X11)
#include <X11/Xlib.h>
#endif

namespace {

vtkSmartPointer<vtkActor> Actor(vtkPolyData* mesh, double lift, double opacity) {
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputData(mesh);
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->SetPosition(0, 0, lift);
  actor->GetProperty()->SetOpacity(opacity);
  return actor;
}

// Args: triangles of each generated jaw (teeth and gum), depth peeling on (1) or off (0).
void BM_RotateStep(benchmark::State& state) {
  const int jawTriangles = static_cast<int>(state.range(0));
  const bool peeling = state.range(1) != 0;

  vtkNew<vtkRenderWindow> window;
  window->SetSize(1280, 800);
  vtkNew<vtkRenderWindowInteractor> interactor;
  interactor->SetRenderWindow(window);
  RenderWindowManager manager;
  manager.Init(window);
  vtkRenderer* renderer = manager.GetRenderer();
  renderer->SetUseDepthPeeling(peeling ? 1 : 0);

  // The jaws are made with their crowns meeting at z = 0: the upper one is
  // lifted so that they bite without overlapping.
  double drawn = 0;
  int teeth = 0;
  for (int arch = 0; arch < 2; ++arch) {
    const molvra::test::SyntheticJaw jaw = molvra::test::MakeSyntheticJaw(jawTriangles, arch);
    const double lift = arch == 0 ? 10.0 : 0.0;
    renderer->AddActor(Actor(jaw.gum, lift, 0.6));
    drawn += jaw.gum->GetNumberOfCells();
    for (const auto& [id, tooth] : jaw.teeth) {
      renderer->AddActor(Actor(tooth.crown, lift, 1.0));
      drawn += tooth.crown->GetNumberOfCells();
      ++teeth;
    }
  }
  renderer->ResetCamera();
  manager.Render();

  int x = 640;
  interactor->SetEventInformation(x, 400, 0, 0);
  interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent, nullptr);
  for (auto _ : state) {
    x += 2;
    interactor->SetEventInformation(x, 400, 0, 0);
    interactor->InvokeEvent(vtkCommand::MouseMoveEvent, nullptr);  // rotates and renders
  }
  interactor->InvokeEvent(vtkCommand::LeftButtonReleaseEvent, nullptr);
  state.counters["jaw_triangles"] = jawTriangles;
  state.counters["drawn_triangles"] = drawn;
  state.counters["teeth"] = teeth;
  state.counters["depth_peeling"] = peeling ? 1 : 0;
  state.counters["peels_last_frame"] = renderer->GetLastRenderingUsedDepthPeeling() ? 1 : 0;
}

BENCHMARK(BM_RotateStep)
    ->ArgNames({"jaw_triangles", "peeling"})
    ->Args({30000, 1})
    ->Args({30000, 0})
    ->Args({300000, 1})
    ->Args({300000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// VTK's X render window crashes when it cannot reach a display, so look first.
bool DisplayReachable() {
#if defined(MOLVRA_BENCH_X11)
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
#endif
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayReachable()) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "render_rotate_bench needs a display (DISPLAY=%s cannot be opened); run it under Xvfb\n",
                 name && *name ? name : "<unset>");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
