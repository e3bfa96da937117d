// Automatic alignment on a two-jaw case of 28 crowns. In one run:
// - the neighbour contacts of every pair (one thread per pair, trees from the
//   shared cache) while every tooth moves by a small random step per frame,
//   beside the bare CGAL AABB closest-point query on prebuilt trees for the
//   same pairs (both directions, every vertex), with the ratio;
// - a whole alignment-parameter run (both jaws through the solver, fixed
//   teeth, bite heights, gaps) at about 5,000 and 20,000 triangles per
//   crown, and the solver alone per jaw, each also counted in neighbour
//   contact passes of the same case.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#include <benchmark/benchmark.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "arch/AlignTeethObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "tests/support/IdealArchCase.h"
#include "tests/support/TestOutput.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Triangle = Kernel::Triangle_3;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, std::vector<Triangle>::const_iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

// Filled by Record once a bench has finished and read back in main for the summary. A bench that
// was not selected leaves no key, so readers must test for the key first.
std::map<std::string, double> g_seconds;  // mean seconds per iteration, by bench

struct AlignCase {
  std::unique_ptr<MolvraData> data = std::make_unique<MolvraData>();
  std::vector<molvra::test::IdealArch> arches;
  std::vector<ToothID> ids;
  // Holds the polygon count of the last tooth found, not a sum or a mean, so it stands for the
  // others only while the crowns are built at one resolution.
  int triangles = 0;
};

// Perturbed jaws, one locked molar each (as a user case would have).
AlignCase& Case(int resolution) {
  // A case is built once per resolution and then shared: both benches at 80 get the same object,
  // including any tooth positions the earlier one left. That is why the benches call ResetTeeth
  // before they measure.
  static std::map<int, std::unique_ptr<AlignCase>> cases;
  // For a new resolution operator[] inserts a null pointer, so null means not built yet. The
  // reference stays valid because a std::map does not move its entries.
  auto& slot = cases[resolution];
  if (slot) return *slot;
  slot = std::make_unique<AlignCase>();
  for (int jaw : {0, 1}) {
    molvra::test::IdealArchOptions options;
    options.jaw = jaw;
    options.perturbed = true;
    options.resolution = resolution;
    options.height = jaw == 0 ? 0.0 : -1.0;
    options.fixed = {jaw == 0 ? 16 : 36};
    slot->arches.push_back(molvra::test::BuildIdealArch(options));
  }
  const std::string root = molvra::test::MakeTempDir("align-bench");
  molvra::test::BuildIdealArchCase(*slot->data, root, "case_bench_" + std::to_string(resolution),
                                   {&slot->arches[0], &slot->arches[1]});
  MouthObject* mouth = slot->data->GetMouthObject();
  // Tooth numbers with no object return null and are skipped, so ids lists just the teeth present,
  // in rising order. The random steps are drawn in that order, which keeps them repeatable.
  for (ToothID id = 1; id <= 32; ++id)
    if (ToothObject* tooth = mouth->GetToothObject(id)) {
      slot->ids.push_back(id);
      slot->triangles = static_cast<int>(tooth->GetToothPolyData()->GetNumberOfPolys());
    }
  return *slot;
}

// Puts back the frames of a shared case. The alignment benches need this before each run, or the
// second iteration would start from teeth the first had already aligned.
void ResetTeeth(AlignCase& c) {
  MouthObject* mouth = c.data->GetMouthObject();
  for (ToothID id : c.ids) {
    CoordinateSystem* frame = mouth->GetToothObject(id)->GetCoordinateSystem();
    frame->ResetTransform();
    frame->UpdateTransform();
  }
}

// Copies the arch's ids into the vector that the contact pass is called with. The copy is made
// inside the timed spans, where it is tiny beside the pass.
std::vector<int> JawList(int jaw) {
  const auto& list = GetToothIDsOfArch(jaw);
  return std::vector<int>(list.begin(), list.end());
}

// Takes the total over the whole loop, so it must be called after the loop, when iterations() is
// final. For example, 0.2 s over 40 iterations is stored as 0.005 and shown as 5 ms.
void Record(benchmark::State& state, const std::string& name, double seconds) {
  g_seconds[name] = seconds / static_cast<double>(state.iterations());
  state.counters["ms"] = g_seconds[name] * 1e3;
}

// The CPU time of every thread of the process: the pass runs on one thread
// per pair, so the CPU column (this thread's) leaves the work out.
double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Shifts the teeth, then times one contact pass over both jaws. The shifts lie outside the
// steady_clock span but inside the benchmark loop, so the "ms" counter leaves them out while the
// library's own time column includes them.
void BM_NeighbourCollisions(benchmark::State& state) {
  AlignCase& c = Case(80);
  ResetTeeth(c);
  AlignTeethObject* align = c.data->GetAlignTeethObject();
  MouthObject* mouth = c.data->GetMouthObject();
  // The fixed seed repeats the same sequence of steps on each run, so timings of two builds
  // compare like with like.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> step(-0.02, 0.02);
  align->CalcNeighbourCollisions(JawList(0));  // trees built once per geometry
  align->CalcNeighbourCollisions(JawList(1));
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    for (ToothID id : c.ids) {
      vtkTransform* t = mouth->GetToothObject(id)->GetCoordinateSystem()->GetTransform();
      // With PostMultiply the shift is applied after the existing transform, so it runs along the
      // outer axes and not along the tooth's own rotated ones.
      t->PostMultiply();
      t->Translate(step(random), step(random), step(random));
      t->Update();
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessSeconds();
    align->CalcNeighbourCollisions(JawList(0));
    align->CalcNeighbourCollisions(JawList(1));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ProcessSeconds() - cpuStart;
  }
  state.counters["triangles per crown"] = c.triangles;
  state.counters["allThreadsCpuMs"] = 1e3 * cpu / static_cast<double>(state.iterations());
  Record(state, "collisions", seconds);
}
// The steps add up from frame to frame. With the count fixed at 40 a tooth drifts at most 40 x
// 0.02 = 0.8 along an axis, which a count chosen by the library would not bound.
BENCHMARK(BM_NeighbourCollisions)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same pairs through CGAL's own closest-point query, trees prebuilt:
// every vertex of each crown of a pair against the other crown's tree.
void BM_BareCgalQuery(benchmark::State& state) {
  AlignCase& c = Case(80);
  ResetTeeth(c);
  MouthObject* mouth = c.data->GetMouthObject();
  // The tree keeps iterators into triangles, so that vector must not grow or be reallocated once
  // the tree exists. The tree is declared last and is therefore destroyed first.
  struct Crown {
    std::vector<Triangle> triangles;
    std::vector<Kernel::Point_3> vertices;
    std::unique_ptr<Tree> tree;
  };
  std::map<ToothID, Crown> crowns;
  for (ToothID id : c.ids) {
    vtkPolyData* mesh = mouth->GetToothObject(id)->GetToothPolyData();
    Crown& crown = crowns[id];
    for (vtkIdType p = 0; p < mesh->GetNumberOfPoints(); ++p) {
      // GetPoint returns a pointer to a buffer that the next call may overwrite, so the
      // coordinates are copied at once.
      const double* x = mesh->GetPoint(p);
      crown.vertices.emplace_back(x[0], x[1], x[2]);
    }
    vtkNew<vtkIdList> cell;
    for (vtkIdType k = 0; k < mesh->GetNumberOfCells(); ++k) {
      mesh->GetCellPoints(k, cell);
      // The index k runs over all cells of the mesh, which may include vertices, lines or larger
      // polygons. Those have no place in a triangle tree.
      if (cell->GetNumberOfIds() != 3) continue;
      crown.triangles.emplace_back(crown.vertices[cell->GetId(0)], crown.vertices[cell->GetId(1)],
                                   crown.vertices[cell->GetId(2)]);
    }
    crown.tree = std::make_unique<Tree>(crown.triangles.begin(), crown.triangles.end());
    // Asks CGAL for the extra search structure that gives a closest-point query a near starting
    // guess. It is requested here, ahead of the timed loop.
    crown.tree->accelerate_distance_queries();
  }
  std::vector<std::pair<ToothID, ToothID>> pairs;
  // Where there is no next tooth the pointer is null and no pair is added, so a neighbouring pair
  // is entered from one side and the loop below covers both directions.
  for (ToothID id : c.ids)
    if (ToothObject* next = mouth->GetNextTooth(id, true)) pairs.emplace_back(id, next->GetToothID());
  double seconds = 0, sink = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& pair : pairs)
      for (int side = 0; side < 2; ++side) {
        // Side 0 queries the first crown's vertices against the second's tree, and side 1 swaps
        // them.
        const Crown& from = crowns[side ? pair.second : pair.first];
        const Crown& to = crowns[side ? pair.first : pair.second];
        for (const auto& v : from.vertices) sink += to.tree->squared_distance(v);
      }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Without this use of the sum the compiler could drop the queries as dead work.
  benchmark::DoNotOptimize(sink);
  Record(state, "bare", seconds);
}
BENCHMARK(BM_BareCgalQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

// Calling order 4 of the alignment-parameter block on both jaws.
void RunOrderFour(AlignCase& c) {
  AlignTeethObject* align = c.data->GetAlignTeethObject();
  align->ResetMoveRecord();
  align->AlignTeethInThreads(2, false);
  // Runs after the solver has moved the teeth: a jaw with a fixed tooth is shifted as a whole by
  // the offset written into t, and a jaw without one is left where it is. The contact and gap
  // steps then work on the shifted arches.
  for (int jaw : {0, 1})
    if (align->HasFixedTooth(jaw)) {
      // A new transform starts as the identity, so nothing carries over from the other jaw.
      auto t = vtkSmartPointer<vtkTransform>::New();
      align->CalcFixedTeethOffset(jaw, t);
      align->TransformDentalArch(jaw, t, 3);
    }
  align->AdjustTeethContacts(2, false);
  align->CloseGaps(2);
}

void BM_OrderFour(benchmark::State& state) {
  AlignCase& c = Case(static_cast<int>(state.range(0)));
  AlignTeethObject* align = c.data->GetAlignTeethObject();
  double seconds = 0, peer = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetTeeth(c);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    RunOrderFour(c);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The contact passes are timed on the teeth as the run left them, in the same iteration, so
    // both figures come from the same machine state.
    start = std::chrono::steady_clock::now();
    align->CalcNeighbourCollisions(JawList(0));
    align->CalcNeighbourCollisions(JawList(1));
    peer += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["triangles per crown"] = c.triangles;
  // Both totals cover the same iterations, so the count cancels out: 3 s of runs against 0.03 s of
  // passes gives 100.
  state.counters["contact passes per run"] = seconds / peer;
  Record(state, "order4/" + std::to_string(state.range(0)), seconds);
}
// The argument is the crown resolution. Doubling it from 50 to 100 gives about four times the
// triangles.
BENCHMARK(BM_OrderFour)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// Solves jaw 0 alone, while the contact pass it is compared with covers both jaws. The counter is
// thus one jaw's solve in passes of the whole case.
void BM_SolverPerJaw(benchmark::State& state) {
  AlignCase& c = Case(static_cast<int>(state.range(0)));
  AlignTeethObject* align = c.data->GetAlignTeethObject();
  double seconds = 0, peer = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetTeeth(c);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    align->AlignArchTeeth(0, false);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    align->CalcNeighbourCollisions(JawList(0));
    align->CalcNeighbourCollisions(JawList(1));
    peer += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["triangles per crown"] = c.triangles;
  state.counters["contact passes per run"] = seconds / peer;
  Record(state, "solver/" + std::to_string(state.range(0)), seconds);
}
BENCHMARK(BM_SolverPerJaw)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // A filter on the command line can leave out either bench. Reading a missing key with operator[]
  // would insert a zero and spoil the ratio. A ratio below 1 means the contact pass took less time
  // than the bare queries.
  if (g_seconds.count("collisions") && g_seconds.count("bare"))
    std::printf("neighbour contacts %.2f ms per frame (target 5 ms); bare CGAL query %.2f ms; ratio %.3f\n",
                g_seconds["collisions"] * 1e3, g_seconds["bare"] * 1e3, g_seconds["collisions"] / g_seconds["bare"]);
  benchmark::Shutdown();
  return 0;
}
