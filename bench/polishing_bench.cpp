// The grinding brush on a jaw-sized scan: a step runs while the right button
// is dragged, so it should fit a 16 ms frame and must stay local, i.e. cost
// far less than smoothing the whole jaw once. The tool switch prepares both
// jaws, next to building a point locator on the same points.
#include <map>

#include <benchmark/benchmark.h>
#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkMergePoints.h>
#include <vtkNew.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkSmoothPolyDataFilter.h>

#include "PolishingMeshFixture.h"
#include "korvel/CDeformMesh.h"
#include "korvel/CKNeighbour.h"
#include "core/ArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "prepare/RepairModelFB.h"
#include "prepare/PolishingSettings.h"
#include "tests/support/SyntheticScans.h"

namespace {

constexpr int kJawTriangles = 300000;
constexpr double kRadius = 2.2;  // the largest brush

vtkSmartPointer<vtkPolyData> Jaw(int triangles) {
  static std::map<int, vtkSmartPointer<vtkPolyData>> jaws;
  auto& jaw = jaws[triangles];
  if (!jaw) jaw = molvra::test::MakeScanSurface(triangles);
  return jaw;
}

// The jaw point under the middle of the front teeth.
vtkIdType BrushPoint(vtkPolyData* jaw) {
  double probe[3] = {0.0, 25.0, 6.0};
  return jaw->FindPoint(probe);
}

// One rise step of the brush: the region walk, the inner walk for the
// handles and the deformation; the jaw goes back between iterations.
void BM_BrushStepRise(benchmark::State& state) {
  auto original = Jaw(kJawTriangles);
  auto jaw = vtkSmartPointer<vtkPolyData>::New();
  jaw->DeepCopy(original);
  jaw->BuildLinks();
  const vtkIdType start = BrushPoint(jaw);
  CDeformMesh deformer;
  deformer.SetPolyData(jaw);
  vtkIdType regionCells = 0;
  for (auto _ : state) {
    CKNeighbour region;
    region.SetStartPointId(static_cast<int>(start));
    region.SetRaidus(kRadius);
    region.SetMesh(jaw);
    region.Run();
    CKNeighbour handles;
    handles.SetStartPointId(static_cast<int>(start));
    handles.SetRaidus(kRadius / 3);
    handles.SetMesh(jaw);
    handles.Run();
    const CVector3d disp = CVector3d(region.m_Normal) * PolishingSettings::kDefaultStrength;
    benchmark::DoNotOptimize(deformer.Deform(handles.GetTraveledPtIds(), region.GetTraveledCellIds(), kRadius, disp));
    regionCells = region.GetTraveledCellIds()->GetNumberOfIds();
    state.PauseTiming();
    jaw->GetPoints()->DeepCopy(original->GetPoints());
    state.ResumeTiming();
  }
  state.counters["triangles"] = static_cast<double>(jaw->GetNumberOfPolys());
  state.counters["region_cells"] = static_cast<double>(regionCells);
}
BENCHMARK(BM_BrushStepRise)->Unit(benchmark::kMillisecond);

// The same rise step through the repair block, as a drag runs it: the
// nearest point, the mesh model's links rebuilt, both walks, the deformation
// and a render of an off-screen window. Needs a display (xvfb-run).
void BM_BlockBrushStepRise(benchmark::State& state) {
  auto original = Jaw(kJawTriangles);
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(320, 240);
  RenderWindowManager renderWindowManager;
  renderWindowManager.Init(window);
  MolvraData data;
  ArchObject* arch = data.GetMouthObject()->GetArchObject(kLowerArch);
  arch->SetArchPolyData(original);
  RepairModelFB block;
  block.SetRenderWindowManager(&renderWindowManager);
  block.SetMolvraData(&data);
  block.SetPolishingType(PolishingRise);
  block.SetPolishingSize(100);
  const CVector3d p(arch->GetArchPolyData()->GetPoint(BrushPoint(arch->GetArchPolyData())));
  for (auto _ : state) {
    block.PolishingNew(p, kLowerArch);
    state.PauseTiming();
    arch->GetArchPolyData()->GetPoints()->DeepCopy(original->GetPoints());
    state.ResumeTiming();
  }
  state.counters["triangles"] = static_cast<double>(arch->GetArchPolyData()->GetNumberOfPolys());
}
BENCHMARK(BM_BlockBrushStepRise)->Unit(benchmark::kMillisecond);

// One step of the older procedure at the largest brush, subdivision to 0.03
// included, on the fine jaw (triangles smaller than the threshold) and on a
// coarse one (every area triangle divided).
void BM_OlderPolishingStep(benchmark::State& state) {
  auto original = Jaw(static_cast<int>(state.range(0)));
  auto jaw = vtkSmartPointer<vtkPolyData>::New();
  molvra::test::OlderPolishingStep step;
  step.radius = kRadius;
  step.type = PolishingRise;
  step.point = CVector3d(original->GetPoint(BrushPoint(original)));
  vtkIdType area = 0, added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    jaw->DeepCopy(original);
    state.ResumeTiming();
    area = molvra::test::RunOlderPolishingStep(jaw, step);
    added = jaw->GetNumberOfCells() - original->GetNumberOfCells();
  }
  state.counters["triangles"] = static_cast<double>(original->GetNumberOfPolys());
  state.counters["area_cells"] = static_cast<double>(area);
  state.counters["added_cells"] = static_cast<double>(added);
}
BENCHMARK(BM_OlderPolishingStep)->Arg(kJawTriangles)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer of both steps: VTK's smoothing of the whole jaw, 15 iterations.
void BM_PeerSmoothWholeJaw(benchmark::State& state) {
  auto jaw = Jaw(kJawTriangles);
  for (auto _ : state) {
    vtkNew<vtkSmoothPolyDataFilter> smooth;
    smooth->SetInputData(jaw);
    smooth->SetNumberOfIterations(15);
    smooth->SetRelaxationFactor(0.05);
    smooth->BoundarySmoothingOff();
    smooth->FeatureEdgeSmoothingOff();
    smooth->Update();
    benchmark::DoNotOptimize(smooth->GetOutput()->GetNumberOfPoints());
  }
  state.counters["triangles"] = static_cast<double>(jaw->GetNumberOfPolys());
}
BENCHMARK(BM_PeerSmoothWholeJaw)->Unit(benchmark::kMillisecond);

// The tool switch's preparation of two jaws: a point merger holding every
// point and an unknown area per cell.
void BM_InitMeshTwoJaws(benchmark::State& state) {
  vtkSmartPointer<vtkPolyData> jaws[2] = {vtkSmartPointer<vtkPolyData>::New(), vtkSmartPointer<vtkPolyData>::New()};
  for (auto& jaw : jaws) jaw->DeepCopy(Jaw(kJawTriangles));
  for (auto _ : state) {
    for (auto& jaw : jaws) {
      auto merger = vtkSmartPointer<vtkMergePoints>::New();
      vtkNew<vtkPoints> points;
      merger->InitPointInsertion(points, jaw->GetBounds());
      for (vtkIdType i = 0; i < jaw->GetNumberOfPoints(); ++i) merger->InsertNextPoint(jaw->GetPoint(i));
      vtkNew<vtkFloatArray> areas;
      areas->SetNumberOfTuples(jaw->GetNumberOfCells());
      areas->Fill(-1.0);
      jaw->GetCellData()->SetScalars(areas);
      benchmark::DoNotOptimize(merger->GetPoints()->GetNumberOfPoints());
    }
  }
  state.counters["triangles_per_jaw"] = static_cast<double>(jaws[0]->GetNumberOfPolys());
}
BENCHMARK(BM_InitMeshTwoJaws)->Unit(benchmark::kMillisecond);

// The peer: a point locator built on the same two point sets.
void BM_PeerBuildPointLocatorTwoJaws(benchmark::State& state) {
  vtkSmartPointer<vtkPolyData> jaws[2] = {Jaw(kJawTriangles), vtkSmartPointer<vtkPolyData>::New()};
  jaws[1]->DeepCopy(jaws[0]);
  for (auto _ : state) {
    for (auto& jaw : jaws) {
      vtkNew<vtkPointLocator> locator;
      locator->SetDataSet(jaw);
      locator->BuildLocator();
      benchmark::DoNotOptimize(locator->GetNumberOfPointsPerBucket());
    }
  }
}
BENCHMARK(BM_PeerBuildPointLocatorTwoJaws)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
