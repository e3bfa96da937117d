// The print output of a plan:
// - one tooth tag and one gingiva tag built and placed on a 300,000-triangle
//   crown / gum (the solid text, the pose on the crown or along the gum);
//   peer, in the same run: vtkVectorText + vtkLinearExtrusionFilter of the
//   same digits (no CJK glyphs, no placement);
// - the export of both jaws of the synthetic case over its plan stages
//   (stage, attachment-step and final models, binary STL), peak memory as a
//   counter.
// Needs a display (run under xvfb-run).
#include <sys/resource.h>

#include <filesystem>

#include <benchmark/benchmark.h>
#include <vtkLinearExtrusionFilter.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <vtkVectorText.h>

#include "anatomy/GingivaFB.h"
#include "anatomy/GingivaObject.h"
#include "attachment/SetIprFB.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "movement/MoveToothFB.h"
#include "plan/PrintModelFB.h"
#include "plan/PrintTagObject.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/TestOutput.h"

namespace {

struct TagCase {
  TagCase() : scene("print_tag_bench") {
    gum = scene.Register(new GingivaFB);
    scene.manager.SetMolvraData(&scene.data);
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_bench");
    scene.data.SetVisbleArch(kBothArch);
    scene.manager.OpenFunctionBlcok(FB_GINGIVA);
    // A 300,000-triangle crown on tooth 8.
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(4.0);
    sphere->SetThetaResolution(550);
    sphere->SetPhiResolution(275);
    sphere->Update();
    crown = sphere->GetOutput();
    scene.data.GetMouthObject()->GetToothObject(8)->SetCrownPolyData(crown);
    tags = scene.data.GetPrintTagObject();
    tags->SetToothTag(8, CVector3d(0, 4.0, 0));
    double p[3];
    scene.data.GetGingivaObject(kUpperArch)->GetBaseLinePolyData()->GetPoint(4, p);
    tags->SetGingivaTag(kUpperArch, CVector3d(p[0], p[1], p[2]));
  }
  molvra::test::BlockScene scene;
  GingivaFB* gum = nullptr;
  vtkSmartPointer<vtkPolyData> crown;
  PrintTagObject* tags = nullptr;
};

TagCase& Tags() {
  static TagCase c;
  return c;
}

void BM_ToothTag(benchmark::State& state) {
  TagCase& c = Tags();
  for (auto _ : state) benchmark::DoNotOptimize(c.tags->CreateToothTagPolyData(kUpperArch, "27"));
  state.counters["crown_triangles"] = static_cast<double>(c.crown->GetNumberOfCells());
}
BENCHMARK(BM_ToothTag)->Unit(benchmark::kMillisecond);

void BM_GingivaTag(benchmark::State& state) {
  TagCase& c = Tags();
  for (auto _ : state) benchmark::DoNotOptimize(c.tags->CreateGingivaTagPolyData(kUpperArch, "ABC123456-2-U27"));
  state.counters["gum_triangles"] =
      static_cast<double>(c.scene.data.GetGingivaObject(kUpperArch)->GetGingivaPolyData(false)->GetNumberOfCells());
}
BENCHMARK(BM_GingivaTag)->Unit(benchmark::kMillisecond);

void BM_VectorTextPeer(benchmark::State& state) {
  for (auto _ : state) {
    vtkNew<vtkVectorText> text;
    text->SetText("27");
    vtkNew<vtkLinearExtrusionFilter> extrude;
    extrude->SetInputConnection(text->GetOutputPort());
    extrude->SetExtrusionTypeToVectorExtrusion();
    extrude->SetVector(0, 0, 1);
    extrude->CappingOn();
    extrude->Update();
    benchmark::DoNotOptimize(extrude->GetOutput()->GetNumberOfCells());
  }
}
BENCHMARK(BM_VectorTextPeer)->Unit(benchmark::kMillisecond);

void BM_ExportBothJaws(benchmark::State& state) {
  molvra::test::BlockScene scene("print_export_bench");
  scene.Register(new SetIprFB);
  scene.Register(new GingivaFB);
  scene.Register(new MoveToothFB);
  auto* plan = scene.Register(new TreatmentPlanFB);
  auto* print = scene.Register(new PrintModelFB);
  molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_bench");
  scene.data.SetVisbleArch(kBothArch);
  scene.data.SetPatientNameAcronym("ABC");
  scene.data.SetCaseAliasId("123456");
  scene.data.SetNumberOfCaseDesigns(2);
  MouthObject* mouth = scene.data.GetMouthObject();
  plan->InitFunctionBlock();
  plan->OpenFunctionBlock();
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    TreatmentPlanObject* p = plan->GetTreatmentPlanObject(jaw);
    p->ResetPlan();
    p->AddNode();
    p->AddNode();  // the frames as they stand: every tooth moves from the start
    p->GenerateStages();
  }
  scene.manager.OpenFunctionBlcok(FB_GINGIVA);
  print->InitFunctionBlock();
  print->OpenFunctionBlock();
  const std::string dir = molvra::test::MakeTempDir("print_export_out");
  const int upper = plan->GetPlanStepNum(kUpperArch), lower = plan->GetPlanStepNum(kLowerArch);
  print->SetUpperPrintStep(0, upper);
  print->SetLowerPrintStep(0, lower);
  for (auto _ : state) benchmark::DoNotOptimize(print->ExportPrintModel(dir));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["stages"] = upper + lower;
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  (void)mouth;
}
BENCHMARK(BM_ExportBothJaws)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
