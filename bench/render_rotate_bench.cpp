// Frame time of one pivot-rotation step of the 3-D view: two translucent jaws
// and 32 teeth under depth peeling, as the workbench draws a case.
#include <benchmark/benchmark.h>

#include <cmath>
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
#include <vtkSphereSource.h>

#include "core/CMvtkInteractorStyle.h"
#include "core/FunctionBlockManager.h"
#include "core/RenderWindowManager.h"

#if defined(MOLVRA_BENCH_X11)
#include <X11/Xlib.h>
#endif

namespace {

vtkSmartPointer<vtkActor> Ellipsoid(double cx, double cy, double cz, double sx, double sy, double sz, int resolution,
                                    double opacity) {
  vtkNew<vtkSphereSource> source;
  source->SetThetaResolution(resolution);
  source->SetPhiResolution(resolution);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(source->GetOutputPort());
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  actor->SetPosition(cx, cy, cz);
  actor->SetScale(sx, sy, sz);
  actor->GetProperty()->SetOpacity(opacity);
  return actor;
}

void BM_RotateStep(benchmark::State& state) {
  const int jawTriangles = static_cast<int>(state.range(0));
  // A sphere of resolution r has about 2 r^2 triangles.
  const int jawResolution = static_cast<int>(std::sqrt(jawTriangles / 2.0));

  vtkNew<vtkRenderWindow> window;
  window->SetSize(1280, 800);
  vtkNew<vtkRenderWindowInteractor> interactor;
  interactor->SetRenderWindow(window);
  RenderWindowManager manager;
  manager.Init(window);
  vtkRenderer* renderer = manager.GetRenderer();

  renderer->AddActor(Ellipsoid(0, 10, 0, 30, 8, 25, jawResolution, 0.6));
  renderer->AddActor(Ellipsoid(0, -10, 0, 30, 8, 25, jawResolution, 0.6));
  for (int i = 0; i < 32; ++i) {
    const double a = (i % 16) / 15.0 * 3.1416;
    const double y = i < 16 ? 14 : -14;
    renderer->AddActor(Ellipsoid(25 * std::cos(a), y, 20 * std::sin(a), 3, 4, 3, 40, 1.0));
  }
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
}

BENCHMARK(BM_RotateStep)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
