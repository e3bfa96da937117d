// Import of a new case's jaw scan (read, bound, repair passes, jaw set-up),
// with the bare CGAL self-intersection query on the same mesh for scale, and
// the standard-tooth load and fit of 32 teeth.
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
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

// One case folder per scan size holding "x0.stl" (and "s0.stl" for two
// jaws), made once.
const std::string& ScanFolder(int triangles, bool twoJaws = false) {
  static std::map<std::pair<int, bool>, std::string> folders;
  auto& folder = folders[{triangles, twoJaws}];
  if (folder.empty()) {
    folder = molvra::test::MakeTempDir("scan-bench-" + std::to_string(triangles)) + "/";
    auto scan = molvra::test::MakeScanSurface(triangles);
    molvra::test::WriteStl(scan, folder + "x0.stl");
    if (twoJaws) molvra::test::WriteStl(scan, folder + "s0.stl");
  }
  return folder;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The whole entry as a new case runs it; the second argument is the number
// of jaws (two run side by side).
void BM_LoadArchScans(benchmark::State& state) {
  const std::string& folder = ScanFolder(static_cast<int>(state.range(0)), state.range(1) == 2);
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
    ->Args({300000, 1})
    ->Args({450000, 1})
    ->Args({300000, 2})
    ->Args({450000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same steps one by one, with each step's share of the time.
void BM_ImportSteps(benchmark::State& state) {
  const std::string& folder = ScanFolder(static_cast<int>(state.range(0)));
  molvra::scan::ImportTimes times;
  double jaw = 0;
  int passes = 0;
  for (auto _ : state) {
    auto scan = molvra::scan::ReadScan(folder + "x0.stl", &times);
    auto mesh = molvra::scan::BoundScanCells(scan, &times);
    passes = molvra::scan::RunRepairPasses(mesh, mesh->GetNumberOfCells(), molvra::scan::DefaultRepairSteps(), &times);
    const auto start = std::chrono::steady_clock::now();
    auto arch = std::make_unique<ArchObject>(kLowerArch);
    arch->SetArchPolyData(mesh);
    jaw += Seconds(start);
    state.PauseTiming();
    arch.reset();  // waits for the jaw's background reductions
    state.ResumeTiming();
  }
  const double total = times.read + times.bound + times.selfIntersections + times.repair + times.largestRegion +
                       times.clean + times.closeHoles + times.decimation + jaw;
  const auto share = [&](double t) { return 100.0 * t / total; };
  state.counters["passes"] = passes;
  state.counters["pct_read"] = share(times.read);
  state.counters["pct_bound"] = share(times.bound);
  state.counters["pct_selfx"] = share(times.selfIntersections);
  state.counters["pct_repair"] = share(times.repair);
  state.counters["pct_largest"] = share(times.largestRegion);
  state.counters["pct_clean"] = share(times.clean);
  state.counters["pct_holes"] = share(times.closeHoles);
  state.counters["pct_decim"] = share(times.decimation);
  state.counters["pct_jaw"] = share(jaw);
}
BENCHMARK(BM_ImportSteps)->Arg(300000)->Arg(450000)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// One run that prints the import of a 450,000-triangle jaw step by step
// (each repair pass on its own) beside CGAL's bare self-intersection query
// on the same mesh, and their ratio; the reduction's count against a serial
// run and its largest distance from the scan.
void BM_ImportReport(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string path = ScanFolder(450000) + "x0.stl";
  for (auto _ : state) {
    const auto start = Clock::now();
    molvra::scan::ImportTimes times;
    auto scan = molvra::scan::ReadScan(path, &times);
    auto mesh = molvra::scan::BoundScanCells(scan, &times);
    const vtkIdType bounded = mesh->GetNumberOfCells();

    const molvra::scan::RepairSteps defaults = molvra::scan::DefaultRepairSteps();
    std::vector<double> selfx, repair;
    molvra::scan::RepairSteps steps;
    steps.removeSelfIntersections = [&](vtkPolyData* m) {
      const auto at = Clock::now();
      const vtkIdType removed = defaults.removeSelfIntersections(m);
      selfx.push_back(Seconds(at));
      return removed;
    };
    steps.repair = [&](vtkPolyData* m) {
      const auto at = Clock::now();
      const bool changed = defaults.repair(m);
      repair.push_back(Seconds(at));
      return changed;
    };
    const int passes = molvra::scan::RunRepairPasses(mesh, bounded, steps, &times);
    const auto jawStart = Clock::now();
    ArchObject arch(kLowerArch);
    arch.SetArchPolyData(mesh);
    const double jaw = Seconds(jawStart);
    const double import = Seconds(start);

    state.PauseTiming();
    // The bare query, on CGAL's mesh of the scan as read (built untimed).
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
    Mesh surface;
    for (vtkIdType i = 0; i < scan->GetNumberOfPoints(); ++i) {
      double p[3];
      scan->GetPoint(i, p);
      surface.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
    }
    auto ids = vtkSmartPointer<vtkIdList>::New();
    scan->GetPolys()->InitTraversal();
    while (scan->GetPolys()->GetNextCell(ids))
      surface.add_face(Mesh::Vertex_index(ids->GetId(0)), Mesh::Vertex_index(ids->GetId(1)),
                       Mesh::Vertex_index(ids->GetId(2)));
#ifdef CGAL_LINKED_WITH_TBB
    using Tag = CGAL::Parallel_tag;
#else
    using Tag = CGAL::Sequential_tag;
#endif
    const auto queryStart = Clock::now();
    std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
    CGAL::Polygon_mesh_processing::self_intersections<Tag>(faces(surface), surface, std::back_inserter(pairs));
    const double query = Seconds(queryStart);

    const auto serialStart = Clock::now();
    auto serial = CQuadricReduction::Reduce(scan, molvra::scan::kMaxScanCells, 1);
    const double serialTime = Seconds(serialStart);
    auto parallel = molvra::scan::BoundScanCells(scan);
    const double error = std::max(molvra::test::MaxDistanceToSurface(parallel, scan),
                                  molvra::test::MaxDistanceToSurface(scan, parallel));

    std::printf("import of a %lld-triangle generated jaw, %d repair passes, %lld triangles at the end\n",
                static_cast<long long>(scan->GetNumberOfCells()), passes,
                static_cast<long long>(mesh->GetNumberOfCells()));
    std::printf("  read                      %7.3f s\n", times.read);
    std::printf(
        "  bound (reduction)         %7.3f s  %lld triangles, serial run %lld in %.3f s, max distance %.4f mm%s\n",
        times.bound, static_cast<long long>(bounded), static_cast<long long>(serial->GetNumberOfCells()), serialTime,
        error, molvra::test::IsOrientedManifold(parallel) ? ", manifold" : ", NOT MANIFOLD");
    for (std::size_t i = 0; i < selfx.size(); ++i)
      std::printf("  pass %zu self-intersections %7.3f s\n  pass %zu repair             %7.3f s\n", i + 1, selfx[i],
                  i + 1, repair[i]);
    std::printf("  largest region            %7.3f s\n", times.largestRegion);
    std::printf("  point merging             %7.3f s\n", times.clean);
    std::printf("  closing the passes' holes %7.3f s\n", times.closeHoles);
    std::printf("  decimation in the passes  %7.3f s\n", times.decimation);
    std::printf("  jaw set-up                %7.3f s\n", jaw);
    std::printf("  import                    %7.3f s\n", import);
    std::printf("CGAL's bare self-intersection query on the scan as read: %.3f s; import / query = %.2f\n", query,
                import / query);
    state.counters["import_s"] = import;
    state.counters["query_s"] = query;
    state.counters["ratio"] = import / query;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportReport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    std::mt19937 random(5);
    std::normal_distribution<double> jitter(0, 0.02);
    for (vtkIdType i = 0; i < scan->GetNumberOfPoints(); i += 3) {
      double p[3];
      scan->GetPoint(i, p);
      for (double& x : p) x += jitter(random);
      scan->GetPoints()->SetPoint(i, p);
    }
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
