// Contact values between neighbours while teeth move: every frame each tooth
// of a 28-tooth case takes a small random step, so nothing can be reused, and
// the collision object refreshes all 26 neighbour pairs; then the 2 pairs of
// one dragged tooth and a 16-id jaw-jump frame. The peer, in the same run, is
// the bare mesh distance on the same placed pairs.
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include <Eigen/Core>
#include <benchmark/benchmark.h>
#include <vtkActor.h>
#include <vtkPolyData.h>

#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "movement/CollisionObject.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"

namespace {

// 28 teeth (no third molars), crowns of about 12,800 triangles.
struct Case {
  Case() {
    root = molvra::test::MakeTempDir("contact_bench");
    molvra::test::MovementCaseOptions options;
    for (ToothID id = 2; id <= 31; ++id)
      if (id != 16 && id != 17) options.teeth.push_back(id);
    options.toothResolution = 40;
    molvra::test::BuildMovementCase(data, root, "case_bench", options);
    mouth = data.GetMouthObject();
    ids = options.teeth;
    object.Init(&data);
    object.GetCollisionMap(kUpperArch);
    object.GetCollisionMap(kLowerArch);
  }
  ~Case() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Jitter(const std::vector<ToothID>& teeth) {
    // Each tooth stands a fresh small step from where the case put it, so
    // that the bite does not drift over the iterations.
    std::uniform_real_distribution<double> step(-0.01, 0.01);
    for (ToothID id : teeth) {
      const Eigen::Vector3d next(step(random), step(random), step(random));
      // Eigen leaves a new vector unset: a tooth's first step starts from zero.
      Eigen::Vector3d& offset = offsets.try_emplace(id, Eigen::Vector3d::Zero()).first->second;
      const Eigen::Vector3d move = next - offset;
      offset = next;
      CoordinateSystem* cs = mouth->GetToothObject(id)->GetCoordinateSystem();
      cs->GetTransform()->Translate(move[0], move[1], move[2]);
      cs->UpdateTransform();
    }
  }
  std::map<ToothID, Eigen::Vector3d> offsets;  // each tooth's present step
  double Pair(ToothID a, ToothID b) {
    ToothObject* x = mouth->GetToothObject(a);
    ToothObject* y = mouth->GetToothObject(b);
    return CPolydataMethods::distance_mesh_2_mesh(x->GetToothPolyData(), x->GetToothActor()->GetUserTransform(),
                                                  y->GetToothPolyData(), y->GetToothActor()->GetUserTransform())
        .m_Distance;
  }

  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  std::vector<ToothID> ids;
  CollisionObject object;
  std::mt19937 random{7};
};

Case& TheCase() {
  static Case c;
  return c;
}

void BM_AllPairsEveryToothMoved(benchmark::State& state) {
  Case& c = TheCase();
  for (auto _ : state) {
    c.Jitter(c.ids);
    c.object.UpdateTeethCollision(c.ids);
  }
  state.counters["pairs"] = 26;
}
BENCHMARK(BM_AllPairsEveryToothMoved)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerBareDistanceAllPairs(benchmark::State& state) {
  Case& c = TheCase();
  for (auto _ : state) {
    c.Jitter(c.ids);
    for (std::size_t k = 0; k + 1 < c.ids.size(); ++k)
      if (GetArchTypeOfTooth(c.ids[k]) == GetArchTypeOfTooth(c.ids[k + 1]))
        benchmark::DoNotOptimize(c.Pair(c.ids[k], c.ids[k + 1]));
  }
}
BENCHMARK(BM_PeerBareDistanceAllPairs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneDraggedTooth(benchmark::State& state) {
  Case& c = TheCase();
  for (auto _ : state) {
    c.Jitter({8});
    c.object.UpdateTeethCollision({8});
  }
}
BENCHMARK(BM_OneDraggedTooth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JawJumpFrame(benchmark::State& state) {
  Case& c = TheCase();
  std::vector<ToothID> upper;
  for (ToothID id : c.ids)
    if (id <= 16) upper.push_back(id);
  for (auto _ : state) {
    c.Jitter(upper);
    c.object.UpdateTeethCollision(GetToothIDsOfArch(kUpperArch));
  }
}
BENCHMARK(BM_JawJumpFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
