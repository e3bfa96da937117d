// The teeth profile: one slider step (the nearest upper and lower tooth
// appended, cleaned and clipped, both from the cache) on crowns of about
// 20,000 and 50,000 triangles, beside the bare vtkClipPolyData of the same
// placed upper tooth in the same run; and the open (every tooth of the
// 32-tooth case placed into the cache, the layout, pictures and side views).
// Needs a display (xvfb-run).
#include <vector>

#include <benchmark/benchmark.h>
#include <vtkClipPolyData.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>

#include "arch/DentalArchObject.h"
#include "arch/TeethProfileFB.h"
#include "core/ArchObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "core/ViewpointControlFB.h"
#include "tests/support/BlockScene.h"
#include "tests/support/OcclusalContactCase.h"

namespace {

using namespace molvra::test;

// Dome crowns of 2 x rings x segments triangles.
struct Scene {
  explicit Scene(int rings, int segments) {
    OcclusalCaseOptions options;
    options.rings = rings;
    options.segments = segments;
    BuildOcclusalCase(scene.data, scene.folder, "case_bench", options);
    scene.Register(new ViewpointControlFB);
    block = scene.Register(new TeethProfileFB);
    scene.manager.OpenFunctionBlcok(FB_TEETH_PROFILE);
    MouthObject* mouth = scene.data.GetMouthObject();
    DentalArchObject* arch = mouth->GetArchObject(kUpperArch)->GetDentalArchObject();
    const CVector3d origin = mouth->GetToothObject(9)->GetCoordinateSystem()->GetWorldPoint(1);
    point = arch->GetClosestArchPoint(origin);
    direction = arch->GetArchDirectionAtPoint(origin, true);
    triangles = mouth->GetToothObject(9)->GetToothPolyData()->GetNumberOfCells();
  }
  BlockScene scene{"profile-bench"};
  TeethProfileFB* block = nullptr;
  CVector3d point, direction;
  vtkIdType triangles = 0;
};

void SliderStep(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<ToothID> none;
  for (auto _ : state) {
    s.block->RemoveActor(false);
    s.block->CutModel(s.point, s.direction, none);
  }
  state.counters["triangles"] = static_cast<double>(s.triangles);
}

void ClipAlone(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ToothObject* tooth = s.scene.data.GetMouthObject()->GetToothObject(9);
  auto plane = vtkSmartPointer<vtkPlane>::New();
  plane->SetOrigin(s.point[0], s.point[1], s.point[2]);
  plane->SetNormal(s.direction[0], s.direction[1], s.direction[2]);
  for (auto _ : state) {
    auto clip = vtkSmartPointer<vtkClipPolyData>::New();
    clip->SetInputData(tooth->GetToothPolyData());
    clip->SetClipFunction(plane);
    clip->Update();
    benchmark::DoNotOptimize(clip->GetOutput()->GetNumberOfPoints());
  }
  state.counters["triangles"] = static_cast<double>(s.triangles);
}

void Open(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    s.scene.manager.CloseFunctionBlock(FB_TEETH_PROFILE);
    s.scene.manager.OpenFunctionBlcok(FB_TEETH_PROFILE);
  }
  state.counters["triangles"] = static_cast<double>(s.triangles);
}

// 100 x 100 and 125 x 200: 20,000 and 50,000 triangles per crown.
BENCHMARK(SliderStep)->Args({100, 100})->Args({125, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(ClipAlone)->Args({100, 100})->Args({125, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(Open)->Args({100, 100})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
