// First render of the design stage's scene after shading: 32 tooth actors in
// the main renderer, the same 32 in the side renderer and the two gums, from
// two generated jaws of 300,000 triangles, each iteration in a fresh window
// (so the shader programs are compiled again). Peer in the same run: the
// first render of the same scene without shading.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "platform/PlatformPaths.h"
#include "tests/support/SyntheticTeeth.h"
#include "wizard/ActorShading.h"

namespace {

// The meshes once: 14 crowns a jaw (with point normals, as the program's
// teeth have them), padded to 32 by repeating crowns, and the two gums.
struct Scene {
  std::vector<vtkSmartPointer<vtkPolyData>> teeth;
  std::vector<vtkSmartPointer<vtkPolyData>> gums;
};

vtkSmartPointer<vtkPolyData> WithNormals(vtkPolyData* mesh) {
  vtkNew<vtkPolyDataNormals> normals;
  normals->SetInputData(mesh);
  normals->SplittingOff();
  normals->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(normals->GetOutput());
  return out;
}

const Scene& TheScene() {
  static const Scene scene = [] {
    Scene s;
    for (int arch : {0, 1}) {
      const molvra::test::SyntheticJaw jaw = molvra::test::MakeSyntheticJaw(300000, arch);
      for (const auto& entry : jaw.teeth) s.teeth.push_back(WithNormals(entry.second.solid));
      s.gums.push_back(WithNormals(jaw.gum));
    }
    for (std::size_t i = 0; s.teeth.size() < 32; ++i) s.teeth.push_back(s.teeth[i]);
    return s;
  }();
  return scene;
}

vtkSmartPointer<vtkActor> Actor(vtkPolyData* mesh) {
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputData(mesh);
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  return actor;
}

void FirstRender(benchmark::State& state, bool shaded) {
  const Scene& scene = TheScene();
  const std::string texture = EnvironmentTexturePath(molvra::platform::GetExePath());
  for (auto _ : state) {
    state.PauseTiming();
    vtkNew<vtkRenderWindow> window;
    window->SetSize(1280, 800);
    window->SetOffScreenRendering(1);
    vtkNew<vtkRenderer> main;
    vtkNew<vtkRenderer> side;
    main->SetViewport(0, 0, 0.75, 1);
    side->SetViewport(0.75, 0, 1, 1);
    window->AddRenderer(main);
    window->AddRenderer(side);
    std::vector<vtkSmartPointer<vtkActor>> actors;
    for (vtkRenderer* renderer : {main.Get(), side.Get()})
      for (const auto& tooth : scene.teeth) {
        actors.push_back(Actor(tooth));
        renderer->AddActor(actors.back());
      }
    for (const auto& gum : scene.gums) {
      actors.push_back(Actor(gum));
      main->AddActor(actors.back());
    }
    main->ResetCamera();
    side->ResetCamera();
    state.ResumeTiming();
    if (shaded)
      for (std::size_t i = 0; i < actors.size(); ++i) ShadeActor(actors[i], texture, i < 64);
    window->Render();
    state.PauseTiming();
    actors.clear();
    state.ResumeTiming();
  }
  state.counters["actors"] = 66;
}

void BM_FirstRenderShaded(benchmark::State& state) { FirstRender(state, true); }
void BM_FirstRenderUnshaded(benchmark::State& state) { FirstRender(state, false); }

BENCHMARK(BM_FirstRenderUnshaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstRenderShaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "shading_first_render_bench needs a display; run it under Xvfb\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
