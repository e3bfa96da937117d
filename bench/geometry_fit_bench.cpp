// Standard-tooth fit of a whole case (32 teeth) and the other per-tooth work
// done once per case: width, decimation and print models.
#include <map>
#include <memory>

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <vtkTransform.h>

#include "core/CoordinateSystem.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "tests/support/SyntheticTeeth.h"

using namespace molvra::test;

namespace {

// Times the per-tooth work over a full set of 32 teeth: one benchmark for the fit, one for the
// derived meshes. The generated meshes are built once and shared as constant data. Each pass then
// makes new ToothObject instances from them with the timer paused, so a result kept in a tooth
// cannot shorten the next pass.
struct Case {
  std::map<int, SyntheticTooth> standard;  // a few hundred triangles each
  std::map<int, SyntheticTooth> crowns;    // the patient's crowns
};

const Case& TheCase() {
  // Built on the first call and kept for the whole run; both benchmarks call this before their
  // loop, so mesh generation stays out of the timings.
  static const Case c = [] {
    Case out;
    const SyntheticJaw upper = MakeSyntheticJaw(120000, 0);
    const SyntheticJaw lower = MakeSyntheticJaw(120000, 1);
    for (int id = 1; id <= 32; ++id) {
      out.standard.emplace(id, MakeSyntheticTooth(CrownShapeOfTooth(id), 6));
      // Ids 1 to 16 come from the upper jaw and 17 to 32 from the lower one.
      const auto& jaw = id <= 16 ? upper : lower;
      auto it = jaw.teeth.find(id);
      // Third molars are not in the synthetic jaws: use a posed copy.
      if (it != jaw.teeth.end()) {
        out.crowns.emplace(id, it->second);
      } else {
        ToothPose pose;
        pose.rotation = Eigen::AngleAxisd(0.1, Eigen::Vector3d::UnitZ()).toRotationMatrix();
        // The id doubles as the offset along x, so a missing tooth 16 lands at x = 16.
        pose.translation = Eigen::Vector3d(id, 0, 0);
        out.crowns.emplace(id, MakeSyntheticTooth(CrownShapeOfTooth(id), 25, pose));
      }
    }
    return out;
  }();
  return c;
}

// The patient's tooth gives the meshes, boundary line and frame. The standard mesh and the three
// points must come from the same standard tooth, since the points lie in that mesh's coordinates.
std::unique_ptr<ToothObject> Tooth(int id, const SyntheticTooth& crown, const SyntheticTooth& standard) {
  auto tooth = std::make_unique<ToothObject>(id, vtkSmartPointer<vtkTransform>::New());
  tooth->SetCrownPolyData(crown.crown);
  tooth->SetToothPolyData(crown.solid);
  tooth->SetBoundaryLine(crown.boundary);
  tooth->GetCoordinateSystem()->SetFrame(crown.origin, crown.axis1, crown.axis2, crown.axis3);
  tooth->SetStandardToothPolyData(standard.crown);
  ToothFeatureObject* record = tooth->GetToothFeatureObject();
  record->SetReferencePoint(standard.faPoint);
  record->SetStandardFAUpPoint(standard.faUpPoint);
  record->SetStandardRootPoint(standard.rootApex);
  return tooth;
}

std::vector<std::unique_ptr<ToothObject>> AllTeeth(const Case& c) {
  std::vector<std::unique_ptr<ToothObject>> teeth;
  // at() throws on a missing id, so both maps must hold all of 1 to 32, as TheCase fills them.
  for (int id = 1; id <= 32; ++id) teeth.push_back(Tooth(id, c.crowns.at(id), c.standard.at(id)));
  return teeth;
}

void BM_FitStandardTooth32(benchmark::State& state) {
  const Case& c = TheCase();
  for (auto _ : state) {
    state.PauseTiming();
    auto teeth = AllTeeth(c);
    state.ResumeTiming();
    for (auto& tooth : teeth) tooth->FitStandardTooth();
    benchmark::DoNotOptimize(teeth.back()->GetToothFeatureObject()->GetReferencePoint());
  }
  state.counters["teeth"] = 32;
}
BENCHMARK(BM_FitStandardTooth32)->Unit(benchmark::kMillisecond);

// Width, decimated mesh and print model of every tooth, each made once.
void BM_DerivedMeshes32(benchmark::State& state) {
  const Case& c = TheCase();
  for (auto _ : state) {
    state.PauseTiming();
    auto teeth = AllTeeth(c);
    state.ResumeTiming();
    for (auto& tooth : teeth) {
      benchmark::DoNotOptimize(tooth->GetToothWidth());
      benchmark::DoNotOptimize(tooth->GetDecimatedToothPolyData());
      tooth->PreparePrintModelData();
    }
  }
}
BENCHMARK(BM_DerivedMeshes32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
