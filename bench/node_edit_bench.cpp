// A confirmed added key stage on each jaw of a 28-tooth case whose plans run
// 60 stages (insert, regenerate, save, show; no window to render), beside
// the regeneration of both jaws' stages alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/NodeStru.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

// Adds x and y to the translation column of a copy of the tooth's frame matrix and sets the copy
// back, leaving rotation and z alone. The offset is relative to the present frame, so calls add
// up: 14.9 twice along x gives 29.8.
void Shift(MouthObject* mouth, ToothID id, double x, double y) {
  CoordinateSystem* frame = mouth->GetToothObject(id)->GetCoordinateSystem();
  vtkNew<vtkMatrix4x4> m;
  m->DeepCopy(frame->GetMatrix());
  m->SetElement(0, 3, m->GetElement(0, 3) + x);
  m->SetElement(1, 3, m->GetElement(1, 3) + y);
  frame->SetMatrix(m);
}

struct EditCase {
  EditCase() {
    root = molvra::test::MakeTempDir("node_edit_bench");
    molvra::test::MovementCaseOptions options;
    for (ToothID id = 2; id <= 15; ++id) options.teeth.push_back(id);
    for (ToothID id = 18; id <= 31; ++id) options.teeth.push_back(id);
    molvra::test::BuildMovementCase(data, root, "case_bench", options);
    mouth = data.GetMouthObject();
    for (ToothID id : options.teeth) mouth->GetToothObject(id)->GetCoordinateSystem()->ResetTransform();
    block = new TreatmentPlanFB;
    manager.RegisterGenerator(block);
    block->SetFunctionBlockManager(&manager);
    block->SetMolvraData(&data);
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    block->SetTreatmentPlaneName("bench");
    // Every tooth 14.9 mm away: 60 stages at 0.25 mm.
    for (ToothID id : options.teeth) Shift(mouth, id, 14.9, 0.0);
    // The final state is taken from the shifted frames, so this has to come after the Shift calls.
    // The resulting nodes are kept in base, indexed by the arch value, before a benchmark edits
    // the plan.
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      block->CreateFinalStateTp(arch);
      block->GetTreatmentPlanObject(arch)->GetNodes(base[arch]);
    }
  }
  ~EditCase() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // The two-node plan again, a stage in the middle on view and one tooth
  // moved in an open add.
  void OpenAdd(ArchType arch) {
    TreatmentPlanObject* plan = block->GetTreatmentPlanObject(arch);
    // Deep copies go into the plan, so the edit that follows works on them and base stays the
    // starting point for the next call. Without this reset each iteration would add one more node
    // to an ever longer plan.
    std::vector<NodeStru> nodes;
    for (const NodeStru& node : base[arch]) {
      nodes.emplace_back();
      nodes.back().DeepCopy(node);
    }
    plan->SetNodes(nodes);
    plan->GenerateStages();
    // Stage 30 goes on view before the tooth is shifted, because Shift adds to whatever frame the
    // tooth has at that moment. The 0.5 is along y while the plan travels along x, so the new node
    // bends the path.
    block->RecoveryStage(arch, 30, false);
    block->StartAddNode(arch, 30);
    const ToothID tooth = arch == kUpperArch ? 8 : 24;
    Shift(mouth, tooth, 0.0, 0.5);
    block->OnTeethMove({tooth});
  }
  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  FunctionBlockManager manager;
  TreatmentPlanFB* block = nullptr;
  std::vector<NodeStru> base[2];
};

EditCase& Case() {
  static EditCase* c = new EditCase;  // the manager keeps the block to the end
  return *c;
}

void BM_ConfirmAddedNodeOnBothJaws(benchmark::State& state) {
  EditCase& c = Case();
  int stages = 0;
  for (auto _ : state) {
    for (ArchType arch : {kUpperArch, kLowerArch}) {
      state.PauseTiming();
      c.OpenAdd(arch);
      state.ResumeTiming();
      stages = c.block->OnConfirmButtonDown(arch, false, 0.25, 3.0);
      if (stages <= 0) state.SkipWithError("the node was not added");
    }
  }
  state.counters["stages"] = c.block->GetPlanStepNum(kUpperArch);
  state.counters["nodes"] = c.block->GetTreatmentPlanObject(kUpperArch)->GetNodeNum();
}
BENCHMARK(BM_ConfirmAddedNodeOnBothJaws)->Unit(benchmark::kMillisecond);

// Works on the plans as the shared case holds them: after the benchmark above they still contain
// the added node, while a filter that picks this one alone gets the plans straight from the
// constructor.
void BM_GenerateStagesOfBothJaws(benchmark::State& state) {
  EditCase& c = Case();
  for (auto _ : state)
    for (ArchType arch : {kUpperArch, kLowerArch}) c.block->GetTreatmentPlanObject(arch)->GenerateStages();
  state.counters["stages"] = c.block->GetPlanStepNum(kUpperArch);
}
BENCHMARK(BM_GenerateStagesOfBothJaws)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
