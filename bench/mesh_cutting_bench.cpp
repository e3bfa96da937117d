// The rim walk and the cutting line on jaw-sized meshes: both run while the
// user hovers or clicks, so they must not scale with the whole mesh more
// than building its links or its edge graph once.
#include <cmath>

#include <benchmark/benchmark.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>

#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticShapes.h"

namespace {

// A 390 x 390 sheet (304,000 triangles) with a 10 x 10 hole: a rim of 40.
void BM_RimWalkOnALargeSheet(benchmark::State& state) {
  auto sheet = molvra::test::MakeGridSheet(390, 100, 110);
  vtkNew<vtkIdList> ids;
  for (auto _ : state) CPolydataMethods::FindPdBoundary(sheet, 100 * 391 + 100, ids, CVector3d(1, 0, 0), nullptr);
  state.counters["triangles"] = static_cast<double>(sheet->GetNumberOfPolys());
  state.counters["rim"] = static_cast<double>(ids->GetNumberOfIds());
}
BENCHMARK(BM_RimWalkOnALargeSheet)->Unit(benchmark::kMillisecond);

// A closed line of 30 clicks round a sphere of about 300,000 triangles.
void BM_CuttingLineRoundASphere(benchmark::State& state) {
  vtkNew<vtkSphereSource> source;
  source->SetRadius(20);
  source->SetThetaResolution(390);
  source->SetPhiResolution(390);
  source->Update();
  vtkNew<vtkPolyData> sphere;
  sphere->DeepCopy(source->GetOutput());
  vtkNew<vtkPointLocator> locator;
  locator->SetDataSet(sphere);
  locator->BuildLocator();
  vtkNew<vtkPoints> loop;
  for (int k = 0; k < 30; ++k) loop->InsertNextPoint(20 * std::cos(k * 0.2094), 20 * std::sin(k * 0.2094), 1.0);
  int count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CPolydataMethods::CalcCuttingLine(loop, sphere, locator, count));
  state.counters["triangles"] = static_cast<double>(sphere->GetNumberOfPolys());
  state.counters["line_points"] = count;
}
BENCHMARK(BM_CuttingLineRoundASphere)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
