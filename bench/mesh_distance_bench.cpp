// The signed mesh-to-mesh distance on two neighbouring crowns of about
// 10,000 triangles: the first call (trees built), repeated calls with moved
// placements (trees reused), and VTK's signed vtkDistancePolyDataFilter on the
// same placed pair as the peer, with the ratio, in one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>
#include <vtkDataArray.h>
#include <vtkDistancePolyDataFilter.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticTeeth.h"

namespace {

using Clock = std::chrono::steady_clock;

// Compares the library's mesh distance with VTK's filter on one pair of generated crowns. Crown a
// stays in place and only b gets a transform. Whether trees are built or reused depends on the
// mesh objects passed in: first-call timings use new copies, while repeated timings keep the
// shared crowns and make one untimed call beforehand. The last benchmark gathers all three timings
// and checks how far the two results differ.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Crowns {
  vtkSmartPointer<vtkPolyData> a, b;
  int trianglesA = 0, trianglesB = 0;
};

// Resolution 36 gives 10,368 triangles per crown.
const Crowns& TheCrowns() {
  static const Crowns crowns = [] {
    Crowns c;
    molvra::test::CrownShape shape;
    c.a = molvra::test::MakeSyntheticTooth(shape, 36).crown;
    // Changed only after crown a is made, so a keeps the default shape and b differs from it in
    // these two sizes.
    shape.halfWidth = 3.6;
    shape.facialDepth = 3.2;
    c.b = molvra::test::MakeSyntheticTooth(shape, 36).crown;
    c.trianglesA = molvra::test::CountTriangles(c.a);
    c.trianglesB = molvra::test::CountTriangles(c.b);
    return c;
  }();
  return crowns;
}

// Crown b beside crown a, as a drag moves it: gaps from 0.5 down to an
// overlap of 0.3, with a little turn.
std::vector<vtkSmartPointer<vtkTransform>> Placements(int count) {
  std::vector<vtkSmartPointer<vtkTransform>> placements;
  for (int i = 0; i < count; ++i) {
    // Runs from 0 at the first placement to 1 at the last. A count of 1 would divide by zero, so
    // it gets 0, the widest gap.
    const double s = count > 1 ? double(i) / (count - 1) : 0.0;
    auto t = vtkSmartPointer<vtkTransform>::New();
    // Each later step is applied after the earlier ones, so b turns about its own origin and is
    // then shifted. In the default order the shift would come first and the turns would swing b
    // away from its place.
    t->PostMultiply();
    t->RotateZ(-4.0 + 8.0 * s);
    t->RotateX(2.0 * s);
    // 4.0 + 3.6 is the nominal contact distance of the two half widths, 7.6. At s = 0 the shift is
    // 8.1, a gap of 0.5; at s = 0.5 it is 7.7, a gap of 0.1; at s = 1 it is 7.3, an overlap of
    // 0.3.
    t->Translate(4.0 + 3.6 + 0.5 - 0.8 * s, 0.2 * s, 0.1);
    t->Update();
    placements.push_back(t);
  }
  return placements;
}

// Gives a new mesh object with its own data, for which the trees have to be built again.
vtkSmartPointer<vtkPolyData> Copy(vtkPolyData* mesh) {
  auto copy = vtkSmartPointer<vtkPolyData>::New();
  copy->DeepCopy(mesh);
  return copy;
}

// Moves b into place with a filter, as the distance filter takes placed meshes, so that step is
// part of the peer's time. The result is the smallest signed value found at the points of either
// mesh.
double PeerDistance(vtkPolyData* a, vtkPolyData* b, vtkTransform* placeB) {
  vtkNew<vtkTransformPolyDataFilter> moved;
  moved->SetInputData(b);
  moved->SetTransform(placeB);
  vtkNew<vtkDistancePolyDataFilter> distance;
  distance->SetInputData(0, a);
  distance->SetInputConnection(1, moved->GetOutputPort());
  distance->SignedDistanceOn();
  // Adds the distances from b's points to a. Without them, a point of b that reaches into the
  // middle of a triangle of a could be missed.
  distance->ComputeSecondDistanceOn();
  distance->Update();
  double range0[2], range1[2];
  distance->GetOutput()->GetPointData()->GetScalars()->GetRange(range0);
  distance->GetSecondDistanceOutput()->GetPointData()->GetScalars()->GetRange(range1);
  return std::min(range0[0], range1[0]);
}

void BM_DistanceFirstCall(benchmark::State& state) {
  const Crowns& crowns = TheCrowns();
  auto place = Placements(1)[0];
  for (auto _ : state) {
    // Copying the meshes is setup and is kept out of the time; building the trees happens inside
    // the call and is counted.
    state.PauseTiming();
    auto a = Copy(crowns.a);
    auto b = Copy(crowns.b);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CPolydataMethods::distance_mesh_2_mesh(a, nullptr, b, place));
  }
  state.counters["triangles"] = crowns.trianglesA + crowns.trianglesB;
}
BENCHMARK(BM_DistanceFirstCall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DistanceRepeatedMoved(benchmark::State& state) {
  const Crowns& crowns = TheCrowns();
  const auto placements = Placements(64);
  // Builds the trees before the timed loop, so that the loop measures reuse alone.
  CPolydataMethods::distance_mesh_2_mesh(crowns.a, nullptr, crowns.b, placements[0]);
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        CPolydataMethods::distance_mesh_2_mesh(crowns.a, nullptr, crowns.b, placements[i++ % placements.size()]));
}
BENCHMARK(BM_DistanceRepeatedMoved)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PeerVtkDistancePolyDataFilter(benchmark::State& state) {
  const Crowns& crowns = TheCrowns();
  const auto placements = Placements(8);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(PeerDistance(crowns.a, crowns.b, placements[i++ % placements.size()]));
}
BENCHMARK(BM_PeerVtkDistancePolyDataFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// One run that prints all three on the same poses, the two results side by
// side, and the ratios.
void BM_DistanceReport(benchmark::State& state) {
  const Crowns& crowns = TheCrowns();
  const auto placements = Placements(16);
  for (auto _ : state) {
    // Starts above any real time; the best of five calls is kept, to damp disturbance from other
    // work on the machine.
    double first = 1e9;
    for (int k = 0; k < 5; ++k) {
      auto a = Copy(crowns.a);
      auto b = Copy(crowns.b);
      const auto at = Clock::now();
      benchmark::DoNotOptimize(CPolydataMethods::distance_mesh_2_mesh(a, nullptr, b, placements[0]));
      first = std::min(first, Seconds(at));
    }
    // The five calls above used copies, so the shared crowns need their own untimed call here.
    CPolydataMethods::distance_mesh_2_mesh(crowns.a, nullptr, crowns.b, placements[0]);
    const int rounds = 20;
    double worstGap = 0.0;
    auto at = Clock::now();
    for (int r = 0; r < rounds; ++r)
      for (const auto& p : placements)
        benchmark::DoNotOptimize(CPolydataMethods::distance_mesh_2_mesh(crowns.a, nullptr, crowns.b, p));
    // Mean over 20 rounds of 16 placements, 320 calls.
    const double repeated = Seconds(at) / (rounds * placements.size());
    at = Clock::now();
    std::vector<double> peer;
    for (const auto& p : placements) peer.push_back(PeerDistance(crowns.a, crowns.b, p));
    // Taken before the comparison below, so that the extra distance calls do not count towards the
    // peer.
    const double peerTime = Seconds(at) / placements.size();
    for (std::size_t i = 0; i < placements.size(); ++i)
      worstGap = std::max(
          worstGap,
          std::abs(peer[i] -
                   CPolydataMethods::distance_mesh_2_mesh(crowns.a, nullptr, crowns.b, placements[i]).m_Distance));
    for (std::size_t i = 0; i < placements.size(); ++i)
      std::printf("  placement %2zu: %8.4f (this library) %8.4f (peer)\n", i,
                  CPolydataMethods::distance_mesh_2_mesh(crowns.a, nullptr, crowns.b, placements[i]).m_Distance,
                  peer[i]);
    std::printf("two crowns of %d and %d triangles, %zu placements from a gap of 0.5 to an overlap of 0.3\n",
                crowns.trianglesA, crowns.trianglesB, placements.size());
    std::printf("  distance_mesh_2_mesh, first call (trees built) %9.3f ms\n", first * 1e3);
    std::printf("  distance_mesh_2_mesh, repeated, moved          %9.3f ms\n", repeated * 1e3);
    std::printf("  vtkDistancePolyDataFilter (signed, both ways)  %9.3f ms\n", peerTime * 1e3);
    // The peer has no rule for open rims: on overlaps the points of one crown
    // beneath the other's open gum line count as inside, so it reads deeper.
    std::printf("  peer / first = %.1f, peer / repeated = %.1f; largest difference of the two results %.4f mm\n",
                peerTime / first, peerTime / repeated, worstGap);
    state.counters["first_ms"] = first * 1e3;
    state.counters["repeated_ms"] = repeated * 1e3;
    state.counters["peer_ms"] = peerTime * 1e3;
    state.counters["peer_over_repeated"] = peerTime / repeated;
  }
}
// The body does its own repeating and averaging, so one iteration is enough and the report is
// printed once per run of the loop.
BENCHMARK(BM_DistanceReport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
