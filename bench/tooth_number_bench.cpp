// Opening the tooth numbers rebuilds the label of every tooth: per tooth a
// section of the crown at the FA height, a clip to its facial half and two
// more cuts, and the text geometry. The peer is the single section per tooth
// that any placement on the crown needs.
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>
#include <vtkCutter.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>

#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "prepare/ToothNumberFB.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

// A 32-tooth synthetic case (crowns of a few hundred triangles each).
struct Case32 {
  Case32() {
    folder = molvra::test::MakeTempDir("tooth_number_bench") + "/case_3200/";
    std::filesystem::create_directories(folder);
    molvra::test::SyntheticCaseOptions options;
    for (ToothID id = 1; id <= 32; ++id) options.teeth.push_back(id);
    options.toothResolution = 8;
    molvra::test::BuildSyntheticCase(data, folder, "case_3200", options);
  }
  ~Case32() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path().parent_path(), ec);
  }
  std::string folder;
  MolvraData data;
};

Case32& TheCase() {
  static Case32 c;
  return c;
}

void BM_ToothNumberOpen(benchmark::State& state) {
  Case32& c = TheCase();
  RenderWindowManager view;  // no window: nothing is drawn
  FunctionBlockManager manager;
  ToothNumberFB* block = new ToothNumberFB;
  manager.RegisterGenerator(block);
  block->SetRenderWindowManager(&view);
  block->SetFunctionBlockManager(&manager);
  block->SetMolvraData(&c.data);
  for (auto _ : state) {
    block->OpenFunctionBlock();
    block->CloseFunctionBlock();
  }
  state.counters["teeth"] = 32;
}
BENCHMARK(BM_ToothNumberOpen)->Unit(benchmark::kMillisecond);

void BM_CutterSectionsOfTheSameCrowns(benchmark::State& state) {
  Case32& c = TheCase();
  MouthObject* mouth = c.data.GetMouthObject();
  for (auto _ : state) {
    for (ToothID id = 1; id <= 32; ++id) {
      ToothObject* tooth = mouth->GetToothObject(id);
      ToothFeatureObject* feature = tooth->GetToothFeatureObject();
      vtkNew<vtkPlane> plane;
      plane->SetOrigin(feature->GetFAPoint().Data());
      plane->SetNormal(feature->GetToothFACCDirection().Data());
      vtkNew<vtkCutter> cutter;
      cutter->SetInputData(tooth->GetCrownPolyData());
      cutter->SetCutFunction(plane);
      cutter->Update();
      benchmark::DoNotOptimize(cutter->GetOutput()->GetNumberOfPoints());
    }
  }
  state.counters["teeth"] = 32;
}
BENCHMARK(BM_CutterSectionsOfTheSameCrowns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
