// Segmentation of a fused jaw of about 300,000 triangles and 16 crowns: the
// boundary lines, the cut, the patches, and the peers they are held against.
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>
#include <vtkCellLocator.h>
#include <vtkCurvatures.h>
#include <vtkDijkstraGraphGeodesicPath.h>
#include <vtkNew.h>
#include <vtkPointLocator.h>

#include <vtkActor.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "core/ArchObject.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "korvel/CCrownBoundaryLine.h"
#include "prepare/SeedObject.h"
#include "korvel/CSegmentArchPolyData.h"
#include "prepare/SplitTeethFB.h"
#include "tests/support/FusedJaw.h"

namespace {

struct Jaw {
  molvra::test::FusedJaw jaw;
  std::vector<CVector3d> seeds;
  std::vector<std::vector<CVector3d>> lines;
};

const Jaw& TheJaw() {
  static const Jaw j = [] {
    Jaw out;
    molvra::test::FusedJawOptions o;
    o.triangles = 300000;
    o.thirdMolars = true;
    out.jaw = molvra::test::MakeFusedJaw(o);
    for (const auto& t : out.jaw.teeth) out.seeds.push_back(t.seed);
    CCrownBoundaryLine boundary;
    boundary.SetArchPolyData(out.jaw.mesh);
    boundary.SetSeedPoints(out.seeds, out.jaw.references);
    boundary.Update();
    for (std::size_t i = 0; i < out.seeds.size(); ++i) {
      vtkPoints* line = boundary.GetToothBoundaryPoints(static_cast<int>(i));
      std::vector<CVector3d> controls;
      for (int k = 0; k < 30; ++k) controls.emplace_back(line->GetPoint(k * line->GetNumberOfPoints() / 30));
      out.lines.push_back(controls);
    }
    return out;
  }();
  return j;
}

void BM_CuttingLines16Seeds(benchmark::State& state) {
  const Jaw& j = TheJaw();
  for (auto _ : state) {
    CCrownBoundaryLine boundary;
    boundary.SetArchPolyData(j.jaw.mesh);
    boundary.SetSeedPoints(j.seeds, j.jaw.references);
    benchmark::DoNotOptimize(boundary.Update());
  }
  state.counters["triangles"] = static_cast<double>(j.jaw.mesh->GetNumberOfCells());
}
BENCHMARK(BM_CuttingLines16Seeds)->Unit(benchmark::kMillisecond);

// Peer of the lines: mean curvature over the same jaw.
void BM_PeerMeanCurvature(benchmark::State& state) {
  const Jaw& j = TheJaw();
  for (auto _ : state) {
    vtkNew<vtkCurvatures> curvatures;
    curvatures->SetInputData(j.jaw.mesh);
    curvatures->SetCurvatureTypeToMean();
    curvatures->Update();
  }
}
BENCHMARK(BM_PeerMeanCurvature)->Unit(benchmark::kMillisecond);

void BM_SegmentationRun16Seeds(benchmark::State& state) {
  const Jaw& j = TheJaw();
  for (auto _ : state) {
    CSegmentArchPolyData segmenter;
    segmenter.SetInputData(j.jaw.mesh);
    for (std::size_t i = 0; i < j.seeds.size(); ++i) {
      segmenter.AddCuttingLine(static_cast<int>(i), j.lines[i], j.seeds[i]);
      segmenter.SetToothId(static_cast<int>(i), j.jaw.teeth[i].id);
    }
    benchmark::DoNotOptimize(segmenter.DividedTwoParts() && segmenter.DividedTeethAndGingiva() &&
                             segmenter.FillAdjacencyHole() && segmenter.SmoothTeehtBoundary());
  }
}
BENCHMARK(BM_SegmentationRun16Seeds)->Unit(benchmark::kMillisecond);

// A run after one dragged sphere on what the run before kept; its peer is
// the fresh run above.
void BM_ReCutAfterOneDrag(benchmark::State& state) {
  const Jaw& j = TheJaw();
  auto cache = std::make_shared<CSegmentArchPolyData::RunCache>();
  std::vector<std::vector<CVector3d>> lines = j.lines;
  auto run = [&] {
    CSegmentArchPolyData segmenter;
    segmenter.SetInputData(j.jaw.mesh);
    segmenter.SetRunCache(cache);
    for (std::size_t i = 0; i < j.seeds.size(); ++i) {
      segmenter.AddCuttingLine(static_cast<int>(i), lines[i], j.seeds[i]);
      segmenter.SetToothId(static_cast<int>(i), j.jaw.teeth[i].id);
    }
    return segmenter.DividedTwoParts() && segmenter.DividedTeethAndGingiva() && segmenter.FillAdjacencyHole() &&
           segmenter.SmoothTeehtBoundary();
  };
  run();
  int k = 0;
  for (auto _ : state) {
    // Each run's line 5 differs from the run before.
    lines[5][10] = j.lines[5][10] + CVector3d(0.3 * (++k % 2), 0, 0);
    benchmark::DoNotOptimize(run());
  }
}
BENCHMARK(BM_ReCutAfterOneDrag)->Unit(benchmark::kMillisecond);

// Local patches, one thread per seed against one after another.
void BM_ClipTeethPd(benchmark::State& state) {
  const Jaw& j = TheJaw();
  vtkSmartPointer<vtkPolyData> mesh = j.jaw.mesh;
  mesh->BuildCells();
  mesh->BuildLinks();
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(mesh);
  locator->BuildLocator();
  const bool threaded = state.range(0) != 0;
  for (auto _ : state) {
    std::vector<vtkSmartPointer<vtkPolyData>> patches;
    for (std::size_t i = 0; i < j.seeds.size(); ++i) patches.push_back(vtkSmartPointer<vtkPolyData>::New());
    if (threaded) {
      std::vector<std::thread> threads;
      for (std::size_t i = 0; i < j.seeds.size(); ++i)
        threads.emplace_back(SplitTeethFB::ClipSingleToothPd, mesh, locator, j.seeds[i], patches[i]);
      for (auto& t : threads) t.join();
    } else {
      for (std::size_t i = 0; i < j.seeds.size(); ++i)
        SplitTeethFB::ClipSingleToothPd(mesh, locator, j.seeds[i], patches[i]);
    }
  }
}
BENCHMARK(BM_ClipTeethPd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Peer of one drag step: one geodesic path across a seed's patch.
void BM_PeerDijkstraAcrossAPatch(benchmark::State& state) {
  const Jaw& j = TheJaw();
  auto locator = vtkSmartPointer<vtkCellLocator>::New();
  locator->SetDataSet(j.jaw.mesh);
  locator->BuildLocator();
  auto patch = vtkSmartPointer<vtkPolyData>::New();
  SplitTeethFB::ClipSingleToothPd(j.jaw.mesh, locator, j.seeds[5], patch);
  vtkNew<vtkPointLocator> points;
  points->SetDataSet(patch);
  points->BuildLocator();
  const vtkIdType a = points->FindClosestPoint(j.lines[5][0].Data());
  const vtkIdType b = points->FindClosestPoint(j.lines[5][15].Data());
  for (auto _ : state) {
    vtkNew<vtkDijkstraGraphGeodesicPath> path;
    path->SetInputData(patch);
    path->SetStartVertex(a);
    path->SetEndVertex(b);
    path->Update();
  }
  state.counters["patch"] = static_cast<double>(patch->GetNumberOfCells());
}
BENCHMARK(BM_PeerDijkstraAcrossAPatch)->Unit(benchmark::kMillisecond);

// One drag step of a sphere with range 2 on its seed's patch (needs a display).
void BM_DragStep(benchmark::State& state) {
  const Jaw& j = TheJaw();
  vtkNew<vtkRenderWindow> window;
  window->SetSize(400, 300);
  vtkNew<vtkRenderWindowInteractor> interactor;
  interactor->SetRenderWindow(window);
  RenderWindowManager windows;
  windows.Init(window);
  MolvraData data;
  FunctionBlockManager manager;
  auto* block = new SplitTeethFB;
  manager.RegisterGenerator(block);
  manager.SetRenderWindowManager(&windows);
  manager.SetMolvraData(&data);
  ArchObject* arch = data.GetMouthObject()->GetArchObject(kLowerArch);
  arch->SetArchPolyData(j.jaw.mesh);
  arch->SetArchExist(true);
  data.SetVisbleArch(kLowerArch);
  manager.OpenFunctionBlcok(FB_SPLIT_TEETH);
  block->SetSplitLower();
  manager.SetOperateStep(9);
  for (std::size_t i = 0; i < j.seeds.size(); ++i)
    block->AddToothSeedPoint(kLowerArch, j.jaw.teeth[i].id, j.seeds[i][0], j.seeds[i][1], j.seeds[i][2]);
  block->OnFinishPickSeedPoint(kLowerArch);
  manager.SetOperateStep(11);
  block->OnGoForward();
  CuttingLineInfo& line = block->GetCuttingLines(kLowerArch)[5];
  block->SetDragInfectRange(2);
  const CVector3d start(line.controlSpheres[10]->GetPosition());
  const CVector3d other(line.controlSpheres[11]->GetPosition());
  int k = 0;
  for (auto _ : state) {
    block->SelectBoundarySphere(line.controlSpheres[10]);
    block->UpdataBoundarySpherePos(++k % 2 ? other : start);
  }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
