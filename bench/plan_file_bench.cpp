// A jaw's plan file: save, then read and regenerate, of a 300-stage, 60-node
// plan of 16 teeth; beside it one raw write of the same number of bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

struct FileCase {
  FileCase() {
    root = molvra::test::MakeTempDir("plan_file_bench");
    molvra::test::MovementCaseOptions options;
    for (ToothID id = 1; id <= 16; ++id) options.teeth.push_back(id);
    molvra::test::BuildMovementCase(data, root, "case_bench", options);
    mouth = data.GetMouthObject();
    plan = std::make_unique<TreatmentPlanObject>(kUpperArch);
    plan->SetData(&data, mouth);
    plan->SetIsLocal(true);
    plan->ResetPlan();
    // 59 intervals of 5 stages (1.25 mm at 0.25), then one of 5 more.
    CoordinateSystem* frame = mouth->GetToothObject(8)->GetCoordinateSystem();
    // Each placement is computed from this copy and not from the previous node, so the offsets are
    // exact multiples: 1.25 mm at node 1, 2.5 at node 2, 73.75 at node 59. Only tooth 8 travels;
    // the other 15 keep their frames.
    vtkNew<vtkMatrix4x4> start;
    start->DeepCopy(frame->GetMatrix());
    for (int node = 1; node < 60; ++node) {
      vtkNew<vtkMatrix4x4> m;
      m->DeepCopy(start);
      m->SetElement(0, 3, m->GetElement(0, 3) + 1.25 * node);
      frame->SetMatrix(m);
      plan->AddNode();
    }
    // The loop used the tooth's frame just to hand AddNode its placements, so the frame goes back
    // to the start before the stages are generated.
    frame->SetMatrix(start);
    plan->GenerateStages();
    plan->SetTreatmentName("bench");
  }
  // Members are destroyed only after this body has run, so the plan is released by hand to be gone
  // before its folder is deleted. The error code keeps a failed removal from throwing out of the
  // destructor.
  ~FileCase() {
    plan.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  std::unique_ptr<TreatmentPlanObject> plan;
};

FileCase& Case() {
  static FileCase c;
  return c;
}

void BM_PlanFileSaveReadGenerate(benchmark::State& state) {
  FileCase& c = Case();
  // The name has to match the one given to SetTreatmentName in the constructor, or the read would
  // look for another file than the one the save has just written.
  const std::string file = c.plan->GenerateTreatmentFileName("bench");
  for (auto _ : state) {
    if (!c.plan->SaveTreatment("", false, false)) state.SkipWithError("save failed");
    if (!c.plan->ReadTreatmentFromFile(file, true)) state.SkipWithError("read failed");
    c.plan->GenerateStages();
  }
  state.counters["stages"] = c.plan->GetStepNum();
  state.counters["nodes"] = c.plan->GetNodeNum();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(c.plan->GetTreatmentFolder() + file));
}
BENCHMARK(BM_PlanFileSaveReadGenerate)->Unit(benchmark::kMillisecond);

// Saves the plan first, so that the file whose size is taken exists even when a filter runs this
// benchmark alone. Only the length of the buffer matters, not its filler byte.
void BM_RawWriteOfTheSameBytes(benchmark::State& state) {
  FileCase& c = Case();
  c.plan->SaveTreatment("", false, false);
  const std::string path = c.plan->GetTreatmentFolder() + c.plan->GenerateTreatmentFileName("bench");
  const std::string bytes(std::filesystem::file_size(path), '\x5a');
  const std::string raw = c.plan->GetTreatmentFolder() + "raw.bin";
  for (auto _ : state) {
    // The stream is opened and destroyed within the iteration, so truncating, flushing and closing
    // are timed with the write. Nothing forces the data to disk, so the figure may be that of the
    // system's file cache.
    std::ofstream out(raw, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_RawWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
