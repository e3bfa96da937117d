// The plan block over whole plans:
// - the contact depths of a 28-tooth two-jaw plan of 50 stages, the slowest
//   step of a submission; peer: the same number of per-vertex mesh distances
//   on the same decimated crowns and placements;
// - one playback tick, RecoveryStage(2, s, true) with the gingiva block open
//   (the gum rebuilt for the moved teeth); peer: the two plans' own stage
//   display alone; the p95 over the run is a counter;
// - a submission of 2 x 50 stages, with the shares of the depths and of the
//   gum files (one rebuild and one OpenCTM write per stage);
// - the hollow print gum (wall 2.0) of each jaw's generated gum, the
//   synthetic jaw of the export bench (270,000 triangles), with the gum's
//   and the shell's cells as counters.
// Needs a display (run under xvfb-run).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <vtkDoubleArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include "anatomy/GingivaFB.h"
#include "arch/OcclusalInterferenceObject.h"
#include "attachment/SetIprFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/GingivaShell.h"
#include "korvel/GingivaSimulation.h"
#include "movement/MoveToothFB.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/OcclusalContactCase.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Node 0 at the identity, node 1 at the frames with the shifts added.
void MakePlan(TreatmentPlanObject* plan, MouthObject* mouth, const std::map<ToothID, CVector3d>& shifts) {
  plan->ResetPlan();
  plan->AddNode();
  // The frames as they were, copied before the shifts. The first AddNode has to run before the
  // frames change and the second after all of them have, so that the whole movement lands in one
  // node.
  std::map<ToothID, vtkSmartPointer<vtkMatrix4x4>> kept;
  for (const auto& [id, shift] : shifts) {
    CoordinateSystem* frame = mouth->GetToothObject(id)->GetCoordinateSystem();
    kept[id] = vtkSmartPointer<vtkMatrix4x4>::New();
    kept[id]->DeepCopy(frame->GetMatrix());
    vtkNew<vtkMatrix4x4> moved;
    moved->DeepCopy(kept[id]);
    for (int k = 0; k < 3; ++k) moved->SetElement(k, 3, moved->GetElement(k, 3) + shift[k]);
    frame->SetMatrix(moved);
  }
  plan->AddNode();
  // Puts the teeth back, so that building a plan leaves the mouth as it was found and a later plan
  // starts from the same frames.
  for (const auto& [id, matrix] : kept) mouth->GetToothObject(id)->GetCoordinateSystem()->SetMatrix(matrix);
  plan->GenerateStages();
}

// 28 crowns of about 1,500 vertices facing each other; the lower jaw rises
// into contact over the first stages while one tooth per jaw travels 12.3 mm
// along the arch, so each plan has 50 stages.
struct DepthCase {
  DepthCase() : scene("plan_depths_bench") {
    block = scene.Register(new TreatmentPlanFB);
    molvra::test::OcclusalCaseOptions options;
    for (ToothID id = 2; id <= 31; ++id)
      if (id != 16 && id != 17) options.teeth.push_back(id);
    // 27 rings of 56 points and the pole give 27 x 56 + 1 = 1513 vertices per crown.
    options.rings = 27;
    options.segments = 56;
    molvra::test::BuildOcclusalCase(scene.data, scene.folder, "case_bench", options);
    MouthObject* mouth = scene.data.GetMouthObject();
    // Asking for the reduced meshes waits for the worker threads that make them, so that this work
    // does not run beside the timed loops.
    for (ToothID id : options.teeth) mouth->GetToothObject(id)->GetReducedToothPolyData();
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    // At 0.25 mm per stage 12.3 mm is 49.2 steps, hence 50 stages. Teeth 19 to 31 rise by the gap
    // between the jaws plus 0.3, so they end 0.3 mm past first touch; tooth 18 only travels along
    // z.
    std::map<ToothID, CVector3d> lower{{18, CVector3d(0, 0, 12.3)}};
    for (ToothID id = 19; id <= 31; ++id) lower[id] = CVector3d(0, options.gap + 0.3, 0);
    MakePlan(block->GetTreatmentPlanObject(kUpperArch), mouth, {{2, CVector3d(0, 0, 12.3)}});
    MakePlan(block->GetTreatmentPlanObject(kLowerArch), mouth, lower);
  }
  molvra::test::BlockScene scene;
  TreatmentPlanFB* block = nullptr;
};

DepthCase& Depths() {
  static DepthCase c;
  return c;
}

void BM_PlanContactDepths(benchmark::State& state) {
  DepthCase& c = Depths();
  std::size_t points = 0;
  for (auto _ : state) {
    c.block->CalcPointsDeepthInfoForTreatment();
    // Reset in each iteration, so the counter shows the contact points of one run and not the sum
    // over the runs.
    points = 0;
    for (const auto& [stage, teeth] : c.block->GetDepthInfoForSunmit())
      for (const auto& [id, map] : teeth) points += map.size();
  }
  state.counters["stages"] = c.block->GetTreatmentMaxStepNum() + 1;
  state.counters["contact_points"] = static_cast<double>(points);
}
BENCHMARK(BM_PlanContactDepths)->Unit(benchmark::kMillisecond)->Iterations(3);

// Collects the tooth pairs and placements of every stage before the timed loop, so that only the
// mesh distances are measured. The pairs come from the block itself, which keeps the two
// benchmarks on the same work.
void BM_PlanContactDepthsPeer(benchmark::State& state) {
  DepthCase& c = Depths();
  MouthObject* mouth = c.scene.data.GetMouthObject();
  struct Call {
    ToothID a, b;
    vtkSmartPointer<vtkTransform> ta, tb;
  };
  std::vector<Call> calls;
  // Stages run from 0 to the maximum inclusive, which is why the stage counters add one.
  for (int s = 0; s <= c.block->GetTreatmentMaxStepNum(); ++s) {
    std::vector<IntersectionPoints> pairs;
    c.block->CalcToothIdsMapForDeepthInfo(s, pairs);
    for (const IntersectionPoints& p : pairs) {
      // Each tooth's matrix is looked up in the plan of its own jaw, since a pair can join an
      // upper and a lower tooth. SetMatrix copies the values into a transform of its own, so a
      // call stays valid whatever stage is looked up next.
      auto place = [&](ToothID id) {
        auto t = vtkSmartPointer<vtkTransform>::New();
        t->SetMatrix(c.block->GetTreatmentPlanObject(GetArchTypeOfTooth(id))->GetToothStageMatrix(id, s));
        return t;
      };
      calls.push_back({p.toothA, p.toothB, place(p.toothA), place(p.toothB)});
    }
  }
  for (auto _ : state)
    for (const Call& call : calls) {
      auto va = vtkSmartPointer<vtkDoubleArray>::New();
      auto vb = vtkSmartPointer<vtkDoubleArray>::New();
      // The direction points from the first tooth towards the second. Upper teeth have the smaller
      // ids and lie above, so 8 against 25 looks along -y and 25 against 8 along +y.
      const ToothCollision r =
          CPolydataMethods::distance_mesh_2_mesh(mouth->GetToothObject(call.a)->GetDecimatedToothPolyData(), call.ta,
                                                 mouth->GetToothObject(call.b)->GetDecimatedToothPolyData(), call.tb,
                                                 call.a < call.b ? CVector3d(0, -1, 0) : CVector3d(0, 1, 0), va, vb);
      benchmark::DoNotOptimize(r.m_Distance);
    }
  state.counters["distance_calls"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_PlanContactDepthsPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The synthetic two-jaw case with its gum, both plans of 50 stages.
struct PlaybackCase {
  PlaybackCase() : scene("plan_playback_bench") {
    ipr = scene.Register(new SetIprFB);
    gum = scene.Register(new GingivaFB);
    move = scene.Register(new MoveToothFB);
    block = scene.Register(new TreatmentPlanFB);
    scene.manager.SetMolvraData(&scene.data);
    scene.manager.SetRenderWindowManager(&scene.view);
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_bench");
    scene.data.SetVisbleArch(kBothArch);
    MouthObject* mouth = scene.data.GetMouthObject();
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    MakePlan(block->GetTreatmentPlanObject(kUpperArch), mouth, {{8, CVector3d(9.6, 0, 0)}});
    MakePlan(block->GetTreatmentPlanObject(kLowerArch), mouth, {{24, CVector3d(9.6, 0, 0)}});
    block->SetTreatmentName(kUpperArch, "bench");
    block->SetTreatmentName(kLowerArch, "bench");
    block->SaveTreatment(kUpperArch, "", false, false);
    block->SaveTreatment(kLowerArch, "", false, false);
    // Left open for the playback benchmarks, whose ticks are meant to include the gum.
    // BM_SubmitPlan closes it, so it has to stay registered after them.
    scene.manager.OpenFunctionBlcok(FB_GINGIVA);
  }
  // The step count of the longer plan. Stage 0 comes on top of it, so a full round shows Stages()
  // + 1 stages.
  int Stages() const {
    return std::max(block->GetTreatmentPlanObject(kUpperArch)->GetStepNum(),
                    block->GetTreatmentPlanObject(kLowerArch)->GetStepNum());
  }
  molvra::test::BlockScene scene;
  SetIprFB* ipr = nullptr;
  GingivaFB* gum = nullptr;
  MoveToothFB* move = nullptr;
  TreatmentPlanFB* block = nullptr;
};

PlaybackCase& Playback() {
  static PlaybackCase c;
  return c;
}

// Sorts the caller's samples in place and takes the value at 0.95 x (n - 1), rounded down: 102
// samples give 95.95, so index 95, the 96th smallest. An empty list has to return first, because n
// - 1 would wrap around and back() would have no element.
void ReportP95(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["p95_ms"] = ms[static_cast<std::size_t>(0.95 * (ms.size() - 1))];
  state.counters["max_ms"] = ms.back();
}

void BM_PlaybackTick(benchmark::State& state) {
  PlaybackCase& c = Playback();
  const int stages = c.Stages();
  int s = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    c.block->RecoveryStage(kBothArch, s, true);
    ms.push_back(Ms(Clock::now() - start));
    // Wraps to stage 0 after the last one: with 50 steps, stage 50 is followed by 0. That tick
    // takes the teeth all the way back in one go, so it can stand out in max_ms.
    s = (s + 1) % (stages + 1);
  }
  state.counters["stages"] = stages + 1;
  ReportP95(state, ms);
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMillisecond)->Iterations(102);

void BM_PlaybackTickPeer(benchmark::State& state) {
  PlaybackCase& c = Playback();
  const int stages = c.Stages();
  int s = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    // A fresh list per tick, which both plans receive in turn; kept across ticks it could grow and
    // add to the times. Calling the plans directly goes round the block, so the gum is left out.
    std::vector<ToothID> shown;
    c.block->GetTreatmentPlanObject(kUpperArch)->RecoveryStage(s, &shown);
    c.block->GetTreatmentPlanObject(kLowerArch)->RecoveryStage(s, &shown);
    ms.push_back(Ms(Clock::now() - start));
    s = (s + 1) % (stages + 1);
  }
  ReportP95(state, ms);
}
BENCHMARK(BM_PlaybackTickPeer)->Unit(benchmark::kMillisecond)->Iterations(102);

void BM_SubmitPlan(benchmark::State& state) {
  PlaybackCase& c = Playback();
  // Every submission starts with the gingiva block closed: here for the first one, and at the end
  // of the paused part for the next.
  c.scene.manager.CloseFunctionBlock(FB_GINGIVA);
  double depths = 0, gums = 0, total = 0;
  for (auto _ : state) {
    int up = 0, low = 0;
    const auto start = Clock::now();
    c.block->SaveTreatmentForSubmit("bench", up, low);
    total += Ms(Clock::now() - start);
    // The parts on their own, outside the timed submission.
    state.PauseTiming();
    auto t0 = Clock::now();
    c.block->CalcPointsDeepthInfoForTreatment();
    depths += Ms(Clock::now() - t0);
    c.scene.manager.OpenFunctionBlcok(FB_GINGIVA);
    // The clock starts again once the gingiva block is open, so opening it does not count towards
    // the gum files.
    t0 = Clock::now();
    c.block->GetTreatmentPlanObject(kUpperArch)->SaveGumToCTMFile("treatmentplan0");
    c.block->GetTreatmentPlanObject(kLowerArch)->SaveGumToCTMFile("treatmentplan0");
    gums += Ms(Clock::now() - t0);
    c.scene.manager.CloseFunctionBlock(FB_GINGIVA);
    state.ResumeTiming();
  }
  state.counters["stages"] = c.Stages() + 1;
  // Both sums run over the same iterations, so their number cancels out: 300 ms of depths beside
  // 1000 ms of submission gives 0.3. The parts are timed in separate runs and not inside the
  // submission, so the shares are estimates.
  state.counters["depth_share"] = depths / total;
  state.counters["gum_share"] = gums / total;
}
BENCHMARK(BM_SubmitPlan)->Unit(benchmark::kMillisecond)->Iterations(2);

// Arg: the jaw (0 upper, 1 lower).
void BM_GingivaShell(benchmark::State& state) {
  const int arch = static_cast<int>(state.range(0));
  const molvra::test::SyntheticJaw jaw = molvra::test::MakeSyntheticJaw(270000, arch);
  // The simulation is given the address of this environment, so it is declared first and outlives
  // it.
  GumCreationEnvironment env;
  for (const auto& [id, tooth] : jaw.teeth) {
    env.m_ToothIDs.push_back(id);
    // A new transform is the identity, so the meshes stay where the synthetic jaw has them.
    env.m_ToothTransform[id] = vtkSmartPointer<vtkTransform>::New();
    env.m_ToothPolyData[id] = tooth.solid;
    env.m_GumCreationPolyData[id] = tooth.boundary;
    env.m_Origin[id] = tooth.origin;
    env.m_Axis1[id] = tooth.axis1;
    env.m_Axis2[id] = tooth.axis2;
    env.m_Axis3[id] = tooth.axis3;
    env.m_FeatureDistance[id] = -1;
  }
  GingivaSimulation sim(arch);
  sim.SetGumCreationEnvironment(&env);
  // The gum is generated once, before the timed loop; without it there is nothing to build a shell
  // on, so the benchmark ends here.
  if (!sim.Run()) {
    state.SkipWithError("no gum");
    return;
  }
  std::vector<CVector3d> line1, line2, baseLine, between;
  sim.GetDeformControlPoints(line1, line2, baseLine, between);
  vtkIdType cells = 0;
  for (auto _ : state) {
    // A new shell in each iteration, so that no result is carried over. The cell count is copied
    // out because the shell and its output go at the end of the iteration.
    GingivaShell shell(arch);
    shell.SetGingivalThickness(2.0);
    shell.SetBasePlane(sim.GetBasePlane());
    shell.SetTopControlPoints(line1, line2);
    shell.SetBaseControlPoints(baseLine, {});
    shell.SetOuterGingivaPolyData(sim.GetOutputPolyData(false));
    shell.SetInlayerGingivaPolyData(sim.GetOutputPolyData(true));
    if (!shell.Update()) {
      state.SkipWithError("no shell");
      return;
    }
    cells = shell.GetOutput()->GetNumberOfCells();
  }
  state.counters["gum_cells"] = static_cast<double>(sim.GetOutputPolyData(false)->GetNumberOfCells());
  state.counters["shell_cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_GingivaShell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
