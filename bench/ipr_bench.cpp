// IPR on one jaw of 16 teeth (15 adjacent pairs, crowns of about 20,000
// triangles), the plan's last stage moving each tooth a little: the overlap
// work the block does on open and on every jaw-visibility refresh (alone,
// and the whole refresh), its peer the bare mesh distances on the same
// placed pairs (trees built once for both), and one click on an up triangle
// that stores a value, the plan write included, reported as p50 and p95.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>
#include <vtkActor2D.h>
#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "attachment/IprObject.h"
#include "attachment/SetIprFB.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "plan/NodeStru.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

struct Case {
  Case() {
    root = molvra::test::MakeTempDir("ipr_bench");
    molvra::test::MovementCaseOptions options;
    for (ToothID id = 1; id <= 16; ++id) options.teeth.push_back(id);
    options.lower = false;
    options.toothResolution = 50;
    molvra::test::BuildMovementCase(data, root, "case_bench", options);
    mouth = data.GetMouthObject();
    window->SetSize(800, 600);
    window->OffScreenRenderingOn();
    interactor->SetRenderWindow(window);
    view.Init(window);
    for (ToothID id = 1; id <= 16; ++id) view.GetRenderer()->AddActor(mouth->GetToothObject(id)->GetToothActor());
    manager.SetRenderWindowManager(&view);
    manager.SetMolvraData(&data);
    for (AbstractFunctionBlock* b :
         {static_cast<AbstractFunctionBlock*>(block), static_cast<AbstractFunctionBlock*>(plan)}) {
      manager.RegisterGenerator(b);
      b->SetRenderWindowManager(&view);
      b->SetFunctionBlockManager(&manager);
      b->SetMolvraData(&data);
    }
    data.SetVisbleArch(kUpperArch);
    PlanTheEnd();
    view.GetRenderer()->ResetCamera();
    window->Render();
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    for (ToothID id = 1; id <= 15; ++id) {
      ToothObject* a = mouth->GetToothObject(id);
      ToothObject* b = mouth->GetToothObject(id + 1);
      pairs.push_back({a->GetToothPolyData(), b->GetToothPolyData(), Last(id), Last(id + 1)});
    }
  }
  ~Case() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // A two-node plan: at the end each tooth has moved 0.3 mm towards the next.
  void PlanTheEnd() {
    TreatmentPlanObject* upper = plan->GetTreatmentPlanObject(kUpperArch);
    upper->SetData(&data, mouth);
    upper->ResetPlan();
    NodeStru start, end;
    for (ToothID id : upper->GetTeeth()) {
      ToothNodeInfo a, b;
      a.toothId = b.toothId = id;
      a.transform->SetMatrix(mouth->GetToothObject(id)->GetCoordinateSystem()->GetTransform()->GetMatrix());
      b.transform->SetMatrix(a.transform->GetMatrix());
      b.transform->Translate(0.3 * (id % 2 ? 1 : -1), 0, 0);
      start.teeth[id] = a;
      end.teeth[id] = b;
    }
    upper->SetNodes({start, end});
    upper->GenerateStages();
    plan->RecoveryStage(kUpperArch, 1, false);
  }

  // The tooth's placement at the plan's last stage.
  vtkSmartPointer<vtkTransform> Last(ToothID id) {
    TreatmentPlanObject* upper = plan->GetTreatmentPlanObject(kUpperArch);
    return upper->GetToothStepTransforms(id)[upper->GetStepNum()];
  }

  struct Pair {
    vtkPolyData* a;
    vtkPolyData* b;
    vtkSmartPointer<vtkTransform> ta, tb;
  };

  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderWindowInteractor> interactor;
  RenderWindowManager view;
  FunctionBlockManager manager;
  SetIprFB* block = new SetIprFB;
  TreatmentPlanFB* plan = new TreatmentPlanFB;
  std::vector<Pair> pairs;
};

Case& TheCase() {
  static Case c;
  return c;
}

void BM_JawOverlaps(benchmark::State& state) {
  Case& c = TheCase();
  for (auto _ : state) {
    c.block->ComputeCollisionSumValueWhenModuleIsOpened(kUpperArch);
    benchmark::DoNotOptimize(c.block->GetCollisionSums(kUpperArch).size());
  }
  state.counters["pairs"] = static_cast<double>(c.pairs.size());
  state.counters["overlaps"] = static_cast<double>(c.block->GetCollisionSums(kUpperArch).size());
}
BENCHMARK(BM_JawOverlaps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole refresh a jaw-visibility change makes while the block is open:
// the overlaps again, the step's labels, re-placement and a render.
void BM_ArchVisibleRefresh(benchmark::State& state) {
  Case& c = TheCase();
  for (auto _ : state) c.block->OnArchVisible(kUpperArch);
}
BENCHMARK(BM_ArchVisibleRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerBareDistances(benchmark::State& state) {
  Case& c = TheCase();
  for (auto _ : state)
    for (const Case::Pair& p : c.pairs)
      benchmark::DoNotOptimize(CPolydataMethods::distance_mesh_2_mesh(p.a, p.ta, p.b, p.tb).m_Distance);
}
BENCHMARK(BM_PeerBareDistances)->Unit(benchmark::kMillisecond)->UseRealTime();

// The up triangle of the pair keyed 8, clicked at its centre; the value goes
// back to 0.3 between clicks so that the arrow is never refused.
void BM_ClickThatStores(benchmark::State& state) {
  Case& c = TheCase();
  c.block->ChangeTheReductionValue(8, 0.3, true);
  c.block->PlaySingleStep(kUpperArch, 1, false);
  c.window->Render();
  c.block->UpdateAllObjects();
  IprObject* label = c.block->GetIprObjects().at(8);
  const double* p = label->GetUpTriangleActor()->GetPosition();
  const int x = static_cast<int>(p[0] + label->GetUpTriangleSize()[0] / 2.0);
  const int y = static_cast<int>(p[1] + label->GetUpTriangleSize()[1] / 3.0);
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    c.block->ChangeTheReductionValue(8, 0.3, true);
    c.interactor->SetEventPosition(x, y);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(c.block->MouseRelease(MOUSE_LEFT));
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
  }
}
BENCHMARK(BM_ClickThatStores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
