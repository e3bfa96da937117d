// Import of a new case's jaw scan (read, mending, bound, repair passes, jaw
// set-up) for the generated jaw as it is and with the defects scans bring,
// with CGAL's bare parallel self-intersection query on the same scan for
// scale, and the standard-tooth load and fit of 32 teeth.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkQuadricDecimation.h>

#include "core/ArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ScanImport.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CQuadricReduction.h"
#include "platform/PlatformPaths.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// CPU seconds of all the process's threads so far: beside the wall time, what
// a step costs on a loaded machine.
double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The generated jaw as it is (0) or with spikes, a flap, duplicate faces,
// debris, a hole and self-intersecting folds (1).
vtkSmartPointer<vtkPolyData> MakeScan(int triangles, bool defective) {
  return defective ? molvra::test::MakeDefectiveScan(triangles) : molvra::test::MakeScanSurface(triangles);
}

const char* ScanName(bool defective) { return defective ? "generated jaw with defects" : "generated jaw"; }

// One case folder per scan holding "x0.stl" (and "s0.stl" for two jaws),
// made once.
const std::string& ScanFolder(int triangles, bool defective = false, bool twoJaws = false) {
  static std::map<std::array<int, 3>, std::string> folders;
  auto& folder = folders[{triangles, defective, twoJaws}];
  if (folder.empty()) {
    folder = molvra::test::MakeTempDir("scan-bench-" + std::to_string(triangles) + (defective ? "-defects" : "")) + "/";
    auto scan = MakeScan(triangles, defective);
    molvra::test::WriteStl(scan, folder + "x0.stl");
    if (twoJaws) molvra::test::WriteStl(scan, folder + "s0.stl");
  }
  return folder;
}

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
#ifdef CGAL_LINKED_WITH_TBB
using ParallelTag = CGAL::Parallel_tag;
#else
using ParallelTag = CGAL::Sequential_tag;
#endif

// CGAL's mesh of every triangle of a scan: a scan that is no oriented
// manifold is oriented first, with its points split where it is not one.
CgalMesh ToCgalMesh(vtkPolyData* scan) {
  std::vector<Kernel::Point_3> points;
  for (vtkIdType i = 0; i < scan->GetNumberOfPoints(); ++i) {
    double p[3];
    scan->GetPoint(i, p);
    points.emplace_back(p[0], p[1], p[2]);
  }
  std::vector<std::vector<std::size_t>> triangles;
  vtkIdType n;
  const vtkIdType* ids;
  for (scan->GetPolys()->InitTraversal(); scan->GetPolys()->GetNextCell(n, ids);)
    triangles.push_back({std::size_t(ids[0]), std::size_t(ids[1]), std::size_t(ids[2])});
  namespace PMP = CGAL::Polygon_mesh_processing;
  if (!PMP::is_polygon_soup_a_polygon_mesh(triangles)) PMP::orient_polygon_soup(points, triangles);
  CgalMesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, triangles, mesh);
  return mesh;
}

// One import as a new case runs it for one jaw, step by step (each repair
// pass on its own); the scan as read is kept for the peer.
struct ImportRun {
  molvra::scan::ImportTimes times;
  std::vector<double> selfx, repair, selfxCpu, repairCpu;
  double jaw = 0;
  double import = 0;
  // CPU seconds of the read, the bound (mending included), the passes'
  // steps other than the two above, the jaw set-up and the whole import.
  double readCpu = 0, boundCpu = 0, otherPassCpu = 0, jawCpu = 0, importCpu = 0;
  int passes = 0;
  vtkIdType bounded = 0;  // triangles after the bound
  vtkSmartPointer<vtkPolyData> scan, mesh;
};

ImportRun ImportOnce(const std::string& path) {
  ImportRun run;
  const auto start = Clock::now();
  const double cpuStart = CpuNow();
  run.scan = molvra::scan::ReadScan(path, &run.times);
  const double cpuRead = CpuNow();
  run.readCpu = cpuRead - cpuStart;
  run.mesh = molvra::scan::BoundScanCells(run.scan, &run.times);
  const double cpuBound = CpuNow();
  run.boundCpu = cpuBound - cpuRead;
  run.bounded = run.mesh->GetNumberOfCells();
  const molvra::scan::RepairSteps defaults = molvra::scan::DefaultRepairSteps();
  molvra::scan::RepairSteps steps;
  steps.removeSelfIntersections = [&](vtkPolyData* m) {
    const auto at = Clock::now();
    const double cpu = CpuNow();
    const vtkIdType removed = defaults.removeSelfIntersections(m);
    run.selfx.push_back(Seconds(at));
    run.selfxCpu.push_back(CpuNow() - cpu);
    return removed;
  };
  steps.repair = [&](vtkPolyData* m) {
    const auto at = Clock::now();
    const double cpu = CpuNow();
    const bool changed = defaults.repair(m);
    run.repair.push_back(Seconds(at));
    run.repairCpu.push_back(CpuNow() - cpu);
    return changed;
  };
  run.passes = molvra::scan::RunRepairPasses(run.mesh, run.bounded, steps, &run.times);
  const double cpuPasses = CpuNow();
  run.otherPassCpu = cpuPasses - cpuBound;
  for (std::size_t i = 0; i < run.selfxCpu.size(); ++i) run.otherPassCpu -= run.selfxCpu[i];
  for (std::size_t i = 0; i < run.repairCpu.size(); ++i) run.otherPassCpu -= run.repairCpu[i];
  const auto jawStart = Clock::now();
  auto arch = std::make_unique<ArchObject>(kLowerArch);
  arch->SetArchPolyData(run.mesh);
  run.jaw = Seconds(jawStart);
  run.import = Seconds(start);
  run.jawCpu = CpuNow() - cpuPasses;
  run.importCpu = CpuNow() - cpuStart;
  arch.reset();  // waits for the jaw's background reductions: not import time
  return run;
}

// Prints the import of one scan step by step, its first run in the process
// (cold: the first in the report's first scan) beside the best of five, and
// CGAL's bare parallel self-intersection query on the same scan as read
// (best of three, in the same run) with the ratio of both runs to it; then
// what the import made of the scan. Arguments: triangles, defects (0 or 1).
void BM_ImportReport(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  const bool defective = state.range(1) != 0;
  const std::string path = ScanFolder(triangles, defective) + "x0.stl";
  constexpr int kRuns = 5;
  for (auto _ : state) {
    std::vector<ImportRun> runs;
    for (int r = 0; r < kRuns; ++r) runs.push_back(ImportOnce(path));
    state.PauseTiming();
    const ImportRun& first = runs.front();
    const ImportRun& best = *std::min_element(
        runs.begin(), runs.end(), [](const ImportRun& a, const ImportRun& b) { return a.import < b.import; });

    CgalMesh surface = ToCgalMesh(first.scan);
    double query = 1e30, queryCpu = 0;
    for (int r = 0; r < 3; ++r) {
      const auto at = Clock::now();
      const double cpu = CpuNow();
      std::vector<std::pair<CgalMesh::Face_index, CgalMesh::Face_index>> pairs;
      CGAL::Polygon_mesh_processing::self_intersections<ParallelTag>(faces(surface), surface,
                                                                     std::back_inserter(pairs));
      if (Seconds(at) < query) {
        query = Seconds(at);
        queryCpu = CpuNow() - cpu;
      }
    }

    std::printf("import of a %lld-triangle %s\n", static_cast<long long>(first.scan->GetNumberOfCells()),
                ScanName(defective));
    std::printf("                            first run  best of %d  CPU of the best\n", kRuns);
    // cpu < 0: the step is part of a larger one whose CPU time is given.
    const auto line = [&](const char* name, double ImportRun::*member, double molvra::scan::ImportTimes::*step,
                          double cpu) {
      const double a = member ? first.*member : first.times.*step, b = member ? best.*member : best.times.*step;
      if (cpu >= 0)
        std::printf("  %-26s %7.3f s  %7.3f s  %7.3f s\n", name, a, b, cpu);
      else
        std::printf("  %-26s %7.3f s  %7.3f s\n", name, a, b);
    };
    line("read", nullptr, &molvra::scan::ImportTimes::read, best.readCpu);
    line("mending before the bound", nullptr, &molvra::scan::ImportTimes::mend, -1);
    line("bound (reduction)", nullptr, &molvra::scan::ImportTimes::bound, best.boundCpu);
    for (std::size_t i = 0; i < std::max(first.selfx.size(), best.selfx.size()); ++i) {
      const auto at = [](const std::vector<double>& v, std::size_t k) { return k < v.size() ? v[k] : 0.0; };
      std::printf("  pass %zu self-intersections %7.3f s  %7.3f s  %7.3f s\n", i + 1, at(first.selfx, i),
                  at(best.selfx, i), at(best.selfxCpu, i));
      std::printf("  pass %zu repair             %7.3f s  %7.3f s  %7.3f s\n", i + 1, at(first.repair, i),
                  at(best.repair, i), at(best.repairCpu, i));
    }
    line("largest region", nullptr, &molvra::scan::ImportTimes::largestRegion, -1);
    line("point merging", nullptr, &molvra::scan::ImportTimes::clean, -1);
    line("closing the passes' holes", nullptr, &molvra::scan::ImportTimes::closeHoles, -1);
    line("decimation in the passes", nullptr, &molvra::scan::ImportTimes::decimation, -1);
    std::printf("  (the four above, CPU)                          %7.3f s\n", best.otherPassCpu);
    line("jaw set-up", &ImportRun::jaw, nullptr, best.jawCpu);
    line("import", &ImportRun::import, nullptr, best.importCpu);
    std::printf("  every run's import:       ");
    for (const ImportRun& run : runs) std::printf(" %.3f", run.import);
    std::printf(" s\n  CGAL's bare parallel self-intersection query on the scan as read: %.3f s (CPU %.3f s)\n", query,
                queryCpu);
    std::printf("  import / query: first run %.2f, best %.2f\n", first.import / query, best.import / query);

    // The passes change the bound's mesh in place: it is made again.
    vtkSmartPointer<vtkPolyData> bounded = molvra::scan::BoundScanCells(best.scan);
    const double error = std::max(molvra::test::MaxDistanceToSurface(bounded, best.scan),
                                  molvra::test::MaxDistanceToSurface(best.scan, bounded));
    std::printf("  bound: %lld triangles, largest distance to the scan %.4f mm%s\n",
                static_cast<long long>(bounded->GetNumberOfCells()), error,
                molvra::test::IsOrientedManifold(bounded) ? ", an oriented manifold" : ", NO ORIENTED MANIFOLD");
    std::printf("  jaw: %lld triangles after %d passes, %d piece(s), %s, %s, %d border loop(s)\n",
                static_cast<long long>(best.mesh->GetNumberOfCells()), best.passes,
                molvra::test::CountRegions(best.mesh),
                molvra::test::IsOrientedManifold(best.mesh) ? "an oriented manifold" : "NOT AN ORIENTED MANIFOLD",
                molvra::test::HasSelfIntersections(best.mesh) ? "SELF-INTERSECTING" : "free of self-intersections",
                molvra::test::CountBorderLoops(best.mesh));
    state.counters["first_s"] = first.import;
    state.counters["best_s"] = best.import;
    state.counters["query_s"] = query;
    state.counters["ratio_best"] = best.import / query;
    state.counters["best_cpu_s"] = best.importCpu;
    state.ResumeTiming();
  }
}
// First, so that its first run is the process's first import.
BENCHMARK(BM_ImportReport)
    ->Args({450000, 0})
    ->Args({450000, 1})
    ->Args({1400000, 0})
    ->Args({1400000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole entry as a new case runs it. Arguments: triangles, jaws (two
// run side by side), defects (0 or 1).
void BM_LoadArchScans(benchmark::State& state) {
  const std::string& folder = ScanFolder(static_cast<int>(state.range(0)), state.range(2) != 0, state.range(1) == 2);
  vtkIdType cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_unique<MolvraData>();
    MouthObject* mouth = data->GetMouthObject();
    state.ResumeTiming();
    mouth->LoadArchScans(folder);
    state.PauseTiming();
    cells = mouth->GetArchObject(kLowerArch)->GetArchPolyData()->GetNumberOfCells();
    // Closing the case waits for the jaws' background reductions: not import time.
    data.reset();
    state.ResumeTiming();
  }
  state.counters["cells_after"] = static_cast<double>(cells);
}
BENCHMARK(BM_LoadArchScans)
    ->Args({300000, 1, 0})
    ->Args({450000, 1, 0})
    ->Args({450000, 1, 1})
    ->Args({300000, 2, 0})
    ->Args({450000, 2, 0})
    ->Args({450000, 2, 1})
    ->Args({1400000, 1, 0})
    ->Args({1400000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same steps one by one, with each step's share of the time. Arguments:
// triangles, defects (0 or 1).
void BM_ImportSteps(benchmark::State& state) {
  const std::string& folder = ScanFolder(static_cast<int>(state.range(0)), state.range(1) != 0);
  molvra::scan::ImportTimes times;
  double jaw = 0;
  int passes = 0;
  for (auto _ : state) {
    auto scan = molvra::scan::ReadScan(folder + "x0.stl", &times);
    auto mesh = molvra::scan::BoundScanCells(scan, &times);
    passes = molvra::scan::RunRepairPasses(mesh, mesh->GetNumberOfCells(), molvra::scan::DefaultRepairSteps(), &times);
    const auto start = Clock::now();
    auto arch = std::make_unique<ArchObject>(kLowerArch);
    arch->SetArchPolyData(mesh);
    jaw += Seconds(start);
    state.PauseTiming();
    arch.reset();  // waits for the jaw's background reductions
    state.ResumeTiming();
  }
  // The bound's time holds the mending's.
  const double total = times.read + times.bound + times.selfIntersections + times.repair + times.largestRegion +
                       times.clean + times.closeHoles + times.decimation + jaw;
  const auto share = [&](double t) { return 100.0 * t / total; };
  state.counters["passes"] = passes;
  state.counters["pct_read"] = share(times.read);
  state.counters["pct_mend"] = share(times.mend);
  state.counters["pct_bound"] = share(times.bound);
  state.counters["pct_selfx"] = share(times.selfIntersections);
  state.counters["pct_repair"] = share(times.repair);
  state.counters["pct_largest"] = share(times.largestRegion);
  state.counters["pct_clean"] = share(times.clean);
  state.counters["pct_holes"] = share(times.closeHoles);
  state.counters["pct_decim"] = share(times.decimation);
  state.counters["pct_jaw"] = share(jaw);
}
BENCHMARK(BM_ImportSteps)
    ->Args({300000, 0})
    ->Args({450000, 0})
    ->Args({450000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reading a 450,000-triangle binary scan: parsing and point merging.
void BM_ReadScan(benchmark::State& state) {
  const std::string path = ScanFolder(450000) + "x0.stl";
  vtkIdType points = 0;
  for (auto _ : state) points = molvra::scan::ReadScan(path)->GetNumberOfPoints();
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ReadScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bound's reduction of a 450,000-triangle scan to 300,000 alone: one
// serial run against slabs on several threads (0: one per thread), and VTK's
// quadric decimation it replaces.
void BM_QuadricReduction(benchmark::State& state) {
  auto scan = molvra::scan::ReadScan(ScanFolder(450000) + "x0.stl");
  vtkIdType cells = 0;
  for (auto _ : state) {
    auto reduced = CQuadricReduction::Reduce(scan, molvra::scan::kMaxScanCells, static_cast<int>(state.range(0)));
    cells = reduced->GetNumberOfCells();
  }
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_QuadricReduction)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VtkQuadricDecimation(benchmark::State& state) {
  auto scan = molvra::scan::ReadScan(ScanFolder(450000) + "x0.stl");
  for (auto _ : state) {
    auto decimation = vtkSmartPointer<vtkQuadricDecimation>::New();
    decimation->SetInputData(scan);
    decimation->SetTargetReduction(1.0 / 3.0);
    decimation->Update();
    benchmark::DoNotOptimize(decimation->GetOutput()->GetNumberOfCells());
  }
}
BENCHMARK(BM_VtkQuadricDecimation)->Unit(benchmark::kMillisecond)->UseRealTime();

// CGAL's self-intersection query alone on the scan as read (mesh built
// outside the timing), sequential and parallel.
template <typename Tag>
void BM_CgalSelfIntersectionQuery(benchmark::State& state) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
  auto scan = molvra::scan::ReadScan(ScanFolder(static_cast<int>(state.range(0))) + "x0.stl");
  Mesh mesh;
  for (vtkIdType i = 0; i < scan->GetNumberOfPoints(); ++i) {
    double p[3];
    scan->GetPoint(i, p);
    mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
  }
  auto ids = vtkSmartPointer<vtkIdList>::New();
  scan->GetPolys()->InitTraversal();
  while (scan->GetPolys()->GetNextCell(ids))
    mesh.add_face(Mesh::Vertex_index(ids->GetId(0)), Mesh::Vertex_index(ids->GetId(1)),
                  Mesh::Vertex_index(ids->GetId(2)));
  for (auto _ : state) {
    std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
    CGAL::Polygon_mesh_processing::self_intersections<Tag>(faces(mesh), mesh, std::back_inserter(pairs));
    benchmark::DoNotOptimize(pairs.size());
  }
}
BENCHMARK_TEMPLATE(BM_CgalSelfIntersectionQuery, CGAL::Sequential_tag)
    ->Arg(300000)
    ->Arg(450000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#ifdef CGAL_LINKED_WITH_TBB
BENCHMARK_TEMPLATE(BM_CgalSelfIntersectionQuery, CGAL::Parallel_tag)
    ->Arg(300000)
    ->Arg(450000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// The two repair operations alone on a 300,000-triangle scan whose every
// third point is jittered (sigma 0.02 mm, about a third of the grid spacing),
// so that both have real work: folded triangles to remove, holes to fill.
vtkSmartPointer<vtkPolyData> JitteredScan() {
  static vtkSmartPointer<vtkPolyData> scan;
  if (!scan) {
    scan = molvra::test::MakeScanSurface(300000);
    molvra::test::JitterEveryThirdPoint(scan, 0.02);
  }
  return scan;
}

void BM_RemoveSelfIntersectionCells(benchmark::State& state) {
  vtkIdType removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->DeepCopy(JitteredScan());
    state.ResumeTiming();
    removed = CPolydataMethods::RemoveSelfIntersectionCells(mesh);
  }
  state.counters["removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_RemoveSelfIntersectionCells)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepairPolyDataNew(benchmark::State& state) {
  auto holed = vtkSmartPointer<vtkPolyData>::New();
  holed->DeepCopy(JitteredScan());
  CPolydataMethods::RemoveSelfIntersectionCells(holed);
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->DeepCopy(holed);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CPolydataMethods::RepairPolyDataNew(mesh));
  }
  state.counters["holed_cells"] = static_cast<double>(holed->GetNumberOfCells());
}
BENCHMARK(BM_RepairPolyDataNew)->Unit(benchmark::kMillisecond)->UseRealTime();

// 32 standard teeth read next to the program and fitted onto a case with
// every tooth.
void BM_LoadStandardTeeth32(benchmark::State& state) {
  const std::string exe = molvra::platform::GetExePath();
  molvra::test::WriteStandardTeeth(exe);
  const std::string folder = molvra::test::MakeTempDir("standard-bench");
  MolvraData data;
  molvra::test::SyntheticCaseOptions options;
  options.teeth.clear();
  for (ToothID id = 1; id <= 32; ++id) options.teeth.push_back(id);
  molvra::test::BuildSyntheticCase(data, folder, "bench", options);
  for (auto _ : state) data.GetMouthObject()->LoadStandardTeeth();
  fs::remove_all(exe + "StandardTooth");
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadStandardTeeth32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
