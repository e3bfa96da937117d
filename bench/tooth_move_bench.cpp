// One committed move of a key tooth in a 32-tooth case: TranslateTooth
// through OnTeethMove (both jaws' move info with angle frames, the key
// tooth's info and messages), with the occlusion block open and the
// eruption-cap block listening (it hears moves while closed), no render; beside it one render of the same scene, and
// the history push plus the state save that follow a committed move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkCamera.h>
#include <vtkRenderer.h>

#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Scene {
  Scene() {
    root = molvra::test::MakeTempDir("tooth_move_bench");
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 40;  // crowns of about 12,800 triangles
    molvra::test::BuildMovementCase(data, root, "case_bench", options);
    manager = FunctionBlockManager::GetInstance();
    manager->SetMolvraData(&data);
    manager->SetRenderWindowManager(&quiet);
    manager->SetOperateStep(16);
    block = dynamic_cast<MoveToothFB*>(manager->GetFunctionBlock(FB_MOVE_TOOTH));
    block->SetRenderWindowManager(&quiet);
    block->InitFunctionBlock();
    // The eruption-cap block hears every move while closed (opening it would
    // close this block).
    for (FunctionBlockType type : {FB_MOVE_TOOTH, FB_OCCLUSAL_INTERFERENCE}) manager->OpenFunctionBlcok(type);
    key = data.GetMouthObject()->GetToothObject(FDIToToothID(11));
    block->SelectSingleTooth(key->GetToothActor());
  }
  ~Scene() {
    for (FunctionBlockType type : {FB_MOVE_TOOTH, FB_OCCLUSAL_INTERFERENCE}) manager->CloseFunctionBlock(type);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
  MolvraData data;
  RenderWindowManager quiet;  // never initialised: its Render does nothing
  FunctionBlockManager* manager = nullptr;
  MoveToothFB* block = nullptr;
  ToothObject* key = nullptr;
};

void BM_CommittedKeyToothMove(benchmark::State& state) {
  Scene scene;
  const CVector3d axis = scene.key->GetCoordinateSystem()->GetAxis1();
  std::vector<double> moves, renders, commits;
  for (auto _ : state) {
    moves.clear();
    for (int k = 0; k < 1000; ++k) {
      const auto start = Clock::now();
      scene.block->TranslateTooth(axis, k % 2 ? -0.01 : 0.01);
      moves.push_back(Ms(Clock::now() - start));
    }
  }
  // The peer: one render of the same teeth in an offscreen window (llvmpipe).
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(1280, 800);
  RenderWindowManager shown;
  shown.Init(window);
  for (ToothID id = 1; id <= 32; ++id)
    shown.GetRenderer()->AddActor(scene.data.GetMouthObject()->GetToothObject(id)->GetToothActor());
  shown.GetRenderer()->ResetCamera();
  shown.Render();
  for (int k = 0; k < 30; ++k) {
    const auto start = Clock::now();
    shown.GetRenderer()->GetActiveCamera();
    scene.key->GetToothActor()->Modified();
    shown.Render();
    renders.push_back(Ms(Clock::now() - start));
  }
  for (int k = 0; k < 100; ++k) {
    const auto start = Clock::now();
    scene.data.GetMouthObject()->PushMovementInfo();
    scene.data.GetMouthObject()->SaveEnvironmentStateBeforeClose();
    commits.push_back(Ms(Clock::now() - start));
  }
  state.counters["move_p50_ms"] = Percentile(moves, 0.5);
  state.counters["move_p95_ms"] = Percentile(moves, 0.95);
  state.counters["render_p50_ms"] = Percentile(renders, 0.5);
  state.counters["move_to_render"] = Percentile(moves, 0.5) / Percentile(renders, 0.5);
  state.counters["push_and_save_p50_ms"] = Percentile(commits, 0.5);
  state.counters["push_and_save_p95_ms"] = Percentile(commits, 0.95);
  for (ToothID id = 1; id <= 32; ++id)
    shown.GetRenderer()->RemoveActor(scene.data.GetMouthObject()->GetToothObject(id)->GetToothActor());
}
BENCHMARK(BM_CommittedKeyToothMove)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
