// Occlusal contact depths while teeth move: a 28-tooth two-jaw case whose
// crowns meet, every tooth taking a small random step each frame, then the
// full update of all facing pairs (the search trees stay, nothing else is
// kept); the one-tooth update (its three pairs); the tree build of one crown;
// and the plan's per-pair call on decimated meshes. The peer, in the same
// run, is CGAL's bare AABB closest_point on the same candidate vertices (those
// inside the other crown's box), on the same number of threads.
//
// Two bites (second argument): 0, every facing pair 0.3 deep on crowns whose
// rings all have the same point count, so that thousands of points crowd at
// the touching poles among a fan of slivers; 1, a bite as scans show it:
// points spread evenly over the crowns and contacts 0.05 to 0.2 deep.
#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "arch/OcclusalInterferenceObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/OcclusalContactCase.h"
#include "tests/support/TestOutput.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Triangles = std::vector<Kernel::Triangle_3>;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, Triangles::const_iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

// Rings x segments + 1 points per crown.
std::pair<int, int> DomeSize(int vertices) {
  const int rings = static_cast<int>(std::sqrt(vertices / 2.0));
  return {rings, vertices / rings};
}

Eigen::Affine3d PlacementOf(ToothObject* tooth) {
  Eigen::Affine3d placement = Eigen::Affine3d::Identity();
  vtkMatrix4x4* m = vtkLinearTransform::SafeDownCast(tooth->GetToothActor()->GetUserTransform())->GetMatrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) placement.matrix()(i, j) = m->GetElement(i, j);
  return placement;
}

// Rings and rim points for about `vertices` points spread evenly (spacing
// along the rim as between rings).
std::pair<int, int> EvenDomeSize(int vertices) {
  const int rings = static_cast<int>(std::sqrt(vertices / 2.3));
  const int segments = static_cast<int>(vertices / (rings * 2 / M_PI));
  return {rings, segments};
}

struct Case {
  Case(int vertices, bool realistic) {
    root = molvra::test::MakeTempDir("occlusal_contacts_bench");
    molvra::test::OcclusalCaseOptions options;
    for (ToothID id = 2; id <= 31; ++id)
      if (id != 16 && id != 17) options.teeth.push_back(id);
    std::tie(options.rings, options.segments) = realistic ? EvenDomeSize(vertices) : DomeSize(vertices);
    options.segments += options.segments % 2;
    options.evenSpacing = realistic;
    const double depths[4] = {0.05, 0.1, 0.15, 0.2};
    for (ToothID id = 2; id <= 15; ++id) options.contactDepths[id] = realistic ? depths[id % 4] : 0.3;
    molvra::test::BuildOcclusalCase(data, root, "case_bench", options);
    mouth = data.GetMouthObject();
    ids = options.teeth;
    // The reduced copies are made on worker threads when the meshes are set:
    // waited for here, so that they do not run beside the timed loops.
    for (ToothID id : ids) mouth->GetToothObject(id)->GetReducedToothPolyData();
    contacts = mouth->GetOcclusalInterferenceObject();
    contacts->Update(true);  // the trees
  }
  ~Case() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Jitter() {
    // Each tooth stands a fresh small step from where the case put it, so
    // that the bite does not drift over the iterations.
    std::uniform_real_distribution<double> step(-0.01, 0.01);
    for (ToothID id : ids) {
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

  std::string root;
  MolvraData data;
  MouthObject* mouth = nullptr;
  OcclusalInterferenceObject* contacts = nullptr;
  std::vector<ToothID> ids;
  std::mt19937 random{35};
};

std::map<std::pair<int, bool>, std::unique_ptr<Case>>& Cases() {
  static std::map<std::pair<int, bool>, std::unique_ptr<Case>> cases;
  return cases;
}

// One case at a time: the trees of all six together would pass the tree
// cache's budget, and the timed loops would rebuild trees. The benchmarks of
// one case run one after the other (see main).
Case& CaseOf(const benchmark::State& state) {
  const std::pair<int, bool> key(static_cast<int>(state.range(0)), state.range(1) != 0);
  std::map<std::pair<int, bool>, std::unique_ptr<Case>>& cases = Cases();
  if (!cases.count(key)) {
    cases.clear();
    cases[key] = std::make_unique<Case>(key.first, key.second);
  }
  return *cases[key];
}

// Points behind the other crown over all pairs, and the points of one crown.
void CountPoints(benchmark::State& state, Case& c) {
  double behind = 0;
  for (const IntersectionPoints& pair : c.contacts->GetIntersectionPoints())
    behind += static_cast<double>(pair.pointDepthsA.size() + pair.pointDepthsB.size());
  state.counters["behind"] = behind;
  state.counters["crownPoints"] =
      static_cast<double>(c.mouth->GetToothObject(8)->GetCrownPolyData()->GetNumberOfPoints());
}

// The CPU time of every thread of the process, so that on a busy machine
// the work is seen apart from the waiting (the CPU column is this thread's).
double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_FullUpdateOfAllPairs(benchmark::State& state) {
  Case& c = CaseOf(state);
  double process = 0;
  for (auto _ : state) {
    state.PauseTiming();
    c.Jitter();
    state.ResumeTiming();
    const double start = ProcessSeconds();
    c.contacts->Update(true);
    process += ProcessSeconds() - start;
  }
  state.counters["allThreadsCpuMs"] = 1e3 * process / static_cast<double>(state.iterations());
  state.counters["pairs"] = static_cast<double>(c.contacts->GetIntersectionPoints().size());
  CountPoints(state, c);
}

// The penetration query of every facing pair one after the other on this
// thread: the work of a full update without its threads (CPU time is the figure).
void BM_AllPairsOnOneThread(benchmark::State& state) {
  Case& c = CaseOf(state);
  auto valuesA = vtkSmartPointer<vtkDoubleArray>::New();
  auto valuesB = vtkSmartPointer<vtkDoubleArray>::New();
  for (auto _ : state) {
    state.PauseTiming();
    c.Jitter();
    state.ResumeTiming();
    for (const IntersectionPoints& pair : c.contacts->GetIntersectionPoints()) {
      ToothObject* a = c.mouth->GetToothObject(pair.toothA);
      ToothObject* b = c.mouth->GetToothObject(pair.toothB);
      benchmark::DoNotOptimize(CPolydataMethods::distance_mesh_2_mesh(
          a->GetCrownPolyData(), vtkLinearTransform::SafeDownCast(a->GetToothActor()->GetUserTransform()),
          b->GetCrownPolyData(), vtkLinearTransform::SafeDownCast(b->GetToothActor()->GetUserTransform()),
          CVector3d(0, -1, 0), valuesA, valuesB, CPolydataMethods::VertexValues::kPenetration));
    }
  }
}

void BM_OneToothUpdate(benchmark::State& state) {
  Case& c = CaseOf(state);
  for (auto _ : state) {
    state.PauseTiming();
    c.Jitter();
    state.ResumeTiming();
    c.contacts->UpdateTooth(8, true);
  }
}

void BM_TreeBuildOfOneCrown(benchmark::State& state) {
  Case& c = CaseOf(state);
  vtkPolyData* crown = c.mouth->GetToothObject(8)->GetCrownPolyData();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(crown);
    state.ResumeTiming();
    CPolydataMethods::PrepareDistanceTree(copy);
  }
}

// The peer: CGAL's closest_point on prebuilt trees for every candidate vertex of every pair.
void BM_BareClosestPointPeer(benchmark::State& state) {
  Case& c = CaseOf(state);
  std::map<ToothID, Triangles> triangles;
  std::map<ToothID, std::unique_ptr<Tree>> trees;
  std::map<ToothID, CGAL::Bbox_3> boxes;
  for (ToothID id : c.ids) {
    vtkPolyData* crown = c.mouth->GetToothObject(id)->GetCrownPolyData();
    Triangles& t = triangles[id];
    vtkCellArray* polys = crown->GetPolys();
    polys->InitTraversal();
    vtkIdType n;
    const vtkIdType* p;
    auto point = [&](vtkIdType i) {
      double x[3];
      crown->GetPoint(i, x);
      return Kernel::Point_3(x[0], x[1], x[2]);
    };
    while (polys->GetNextCell(n, p)) t.emplace_back(point(p[0]), point(p[1]), point(p[2]));
    trees[id] = std::make_unique<Tree>(t.cbegin(), t.cend());
    trees[id]->accelerate_distance_queries();
    boxes[id] = trees[id]->bbox();
  }
  // Candidate vertices per side of each pair, placed into the other crown's coordinates.
  struct Job {
    const Tree* tree;
    std::vector<Kernel::Point_3> queries;
  };
  std::vector<Job> jobs;
  auto candidates = [&](ToothID from, ToothID to) {
    ToothObject* a = c.mouth->GetToothObject(from);
    ToothObject* b = c.mouth->GetToothObject(to);
    const Eigen::Affine3d into = PlacementOf(b).inverse() * PlacementOf(a);
    Job job{trees[to].get(), {}};
    const CGAL::Bbox_3& box = boxes[to];
    vtkPolyData* crown = a->GetCrownPolyData();
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
      double x[3];
      crown->GetPoint(i, x);
      const Eigen::Vector3d q = into * Eigen::Vector3d(x[0], x[1], x[2]);
      if (q[0] >= box.xmin() && q[0] <= box.xmax() && q[1] >= box.ymin() && q[1] <= box.ymax() && q[2] >= box.zmin() &&
          q[2] <= box.zmax())
        job.queries.emplace_back(q[0], q[1], q[2]);
    }
    jobs.push_back(std::move(job));
  };
  for (const IntersectionPoints& pair : c.contacts->GetIntersectionPoints()) {
    candidates(pair.toothA, pair.toothB);
    candidates(pair.toothB, pair.toothA);
  }
  std::size_t total = 0;
  for (const Job& job : jobs) total += job.queries.size();
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (auto _ : state) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      double sum = 0;
      for (std::size_t i = next++; i < jobs.size(); i = next++)
        for (const auto& q : jobs[i].queries) sum += jobs[i].tree->closest_point(q).x();
      benchmark::DoNotOptimize(sum);
    };
    std::vector<std::thread> pool;
    for (unsigned k = 1; k < threads; ++k) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
  }
  state.counters["queries"] = static_cast<double>(total);
}

// The plan's call for one pair at one stage, on the decimated tooth meshes.
void BM_PlanStagePairOnDecimatedMeshes(benchmark::State& state) {
  Case& c = CaseOf(state);
  auto ta = vtkSmartPointer<vtkTransform>::New();
  auto tb = vtkSmartPointer<vtkTransform>::New();
  tb->Translate(0, 1.3, 0);
  IntersectionPoints entry;
  c.contacts->SubCalcPointsDeepthInfo(8, ta, 25, tb, entry);  // decimation and trees outside the loop
  for (auto _ : state) c.contacts->SubCalcPointsDeepthInfo(8, ta, 25, tb, entry);
  state.counters["vertices"] = static_cast<double>(entry.pointDepthsA.size() + entry.pointDepthsB.size());
}

}  // namespace

int main(int argc, char** argv) {
  using Function = void (*)(benchmark::State&);
  const std::pair<const char*, Function> both[] = {{"BM_FullUpdateOfAllPairs", BM_FullUpdateOfAllPairs},
                                                   {"BM_AllPairsOnOneThread", BM_AllPairsOnOneThread},
                                                   {"BM_OneToothUpdate", BM_OneToothUpdate},
                                                   {"BM_BareClosestPointPeer", BM_BareClosestPointPeer}};
  const std::pair<const char*, Function> firstBite[] = {
      {"BM_TreeBuildOfOneCrown", BM_TreeBuildOfOneCrown},
      {"BM_PlanStagePairOnDecimatedMeshes", BM_PlanStagePairOnDecimatedMeshes}};
  for (int realistic : {0, 1})
    for (int vertices : {5000, 20000, 50000}) {
      auto add = [&](const std::pair<const char*, Function>& f) {
        benchmark::RegisterBenchmark(f.first, f.second)
            ->Args({vertices, realistic})
            ->ArgNames({"vertices", "realistic"})
            ->Unit(benchmark::kMillisecond);
      };
      for (const auto& f : both) add(f);
      if (!realistic)
        for (const auto& f : firstBite) add(f);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
