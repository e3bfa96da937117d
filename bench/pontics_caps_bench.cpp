// Pontics and eruption caps at the moments they cost time:
// - UpdatePonticTeeth for an upper jaw with three gaps, after the pontics
//   are built once (placement with contact and seating, as during playback
//   of a plan); beside it one distance_mesh_2_mesh call of a pontic and its
//   neighbour, to show how many calls a placement costs;
// - the environment save with four caps, each moved a little since the last
//   save (bake and write, as at every handle release); beside it the same
//   save without caps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <vtkTransform.h>

#include "anatomy/PonticTeethObject.h"
#include "anatomy/SproutHatObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/PonticJaws.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace {

struct PonticScene {
  PonticScene() {
    root = molvra::test::MakeTempDir("pontics_bench");
    molvra::test::PonticJawsOptions options;
    for (ToothID id = 1; id <= 32; ++id)
      if (id != 3 && id != 5 && id != 12) options.teeth.push_back(id);
    options.bite = 1.5;  // the opposing jaw reaches into the gaps: seating runs
    molvra::test::BuildPonticJaws(data, root, options);
    upper = data.GetPonticTeethObject(kUpperArch);
    upper->SetIsShowPonticTeeth(true);  // builds the three pontics
  }
  ~PonticScene() { std::filesystem::remove_all(root); }
  std::string root;
  MolvraData data;
  PonticTeethObject* upper = nullptr;
};

void BM_UpdatePonticTeethThreeGaps(benchmark::State& state) {
  PonticScene scene;
  for (auto _ : state) scene.upper->UpdatePonticTeeth();
  state.counters["pontics"] = (scene.upper->GetPonticTooth(3) != nullptr) +
                              (scene.upper->GetPonticTooth(5) != nullptr) +
                              (scene.upper->GetPonticTooth(12) != nullptr);
}
BENCHMARK(BM_UpdatePonticTeethThreeGaps)->Unit(benchmark::kMillisecond);

void BM_PonticNeighbourDistance(benchmark::State& state) {
  PonticScene scene;
  ToothObject* pontic = scene.upper->GetPonticTooth(5);
  ToothObject* neighbour = scene.data.GetMouthObject()->GetToothObject(6);
  for (auto _ : state)
    benchmark::DoNotOptimize(CPolydataMethods::distance_mesh_2_mesh(
        neighbour->GetCrownPolyData(), neighbour->GetCoordinateSystem()->GetTransform(), pontic->GetCrownPolyData(),
        pontic->GetCoordinateSystem()->GetTransform()));
}
BENCHMARK(BM_PonticNeighbourDistance)->Unit(benchmark::kMillisecond);

struct CapScene {
  explicit CapScene(bool withCaps) {
    root = molvra::test::MakeTempDir("caps_bench");
    molvra::test::BuildSyntheticCase(data, root, "case_caps");
    mouth = data.GetMouthObject();
    if (!withCaps) return;
    SproutHatObject* caps = data.GetSproutHatObject();
    // Three one-tooth caps and one over a gap of two teeth.
    const std::vector<std::pair<ToothID, std::vector<ToothID>>> wanted = {
        {4, {4}}, {13, {13}}, {21, {21}}, {9, {8, 10}}};
    for (const auto& [key, covered] : wanted) {
      if (!caps->AddSproutHat(key, covered) || !caps->PlaceSproutHat(key, vtkSmartPointer<vtkTransform>::New()))
        continue;
      placed.push_back(caps->GetSproutHatTooth(key));
    }
  }
  ~CapScene() { std::filesystem::remove_all(root); }
  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  std::vector<ToothObject*> placed;
};

void RunSave(benchmark::State& state, bool withCaps) {
  CapScene scene(withCaps);
  for (auto _ : state) {
    // What a drag leaves: every cap a little off where the last bake put it.
    for (ToothObject* cap : scene.placed) {
      auto shift = vtkSmartPointer<vtkTransform>::New();
      shift->Translate(0.01, 0.0, 0.0);
      cap->GetCoordinateSystem()->Concatenate(shift);
      cap->GetCoordinateSystem()->UpdateTransform();
    }
    benchmark::DoNotOptimize(scene.mouth->SaveEnvironmentStateBeforeClose());
  }
  state.counters["caps"] = static_cast<double>(scene.placed.size());
}

void BM_EnvironmentSaveFourCaps(benchmark::State& state) { RunSave(state, true); }
void BM_EnvironmentSaveNoCaps(benchmark::State& state) { RunSave(state, false); }
BENCHMARK(BM_EnvironmentSaveFourCaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvironmentSaveNoCaps)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The pontics and caps read the standard teeth beside the program; the
  // benchmarks live apart from the program, so they get the generated set.
  const std::string exe = MouthObject::GetExePath(false);
  if (!std::filesystem::exists(exe + "StandardTooth/features.json")) molvra::test::WriteStandardTeeth(exe);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
