// The print output of a plan:
// - one tooth tag and one gingiva tag built and placed on a 300,000-triangle
//   crown / gum (the solid text, the pose on the crown or along the gum);
//   peer, in the same run: vtkVectorText + vtkLinearExtrusionFilter of the
//   same digits (no CJK glyphs, no placement);
// - the export of both jaws x 60 stages of the synthetic case, teeth of
//   about 20,000 triangles (stage, attachment-step and final models, binary
//   STL), shell on and off, peak memory as a counter; peer: plain append and
//   STL write of the same stages.
// Needs a display (run under xvfb-run).
#include <sys/resource.h>

#include <filesystem>
#include <utility>

#include <benchmark/benchmark.h>
#include <vtkAppendPolyData.h>
#include <vtkLinearExtrusionFilter.h>
#include <vtkMatrix4x4.h>
#include <vtkSTLWriter.h>
#include <vtkTransformFilter.h>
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

// The synthetic case, its teeth taken from the jaw mesh (270,000 jaw
// triangles: about 20,000 per tooth), and both plans of 60 stages: one tooth per jaw travels 12 mm.
struct ExportCase {
  explicit ExportCase(int jawTriangles) : scene("print_export_bench") {
    scene.Register(new SetIprFB);
    scene.Register(new GingivaFB);
    scene.Register(new MoveToothFB);
    plan = scene.Register(new TreatmentPlanFB);
    print = scene.Register(new PrintModelFB);
    molvra::test::SyntheticCaseOptions options;
    options.jawTriangles = jawTriangles;
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_bench", options);
    scene.data.SetVisbleArch(kBothArch);
    scene.data.SetPatientNameAcronym("ABC");
    scene.data.SetCaseAliasId("123456");
    scene.data.SetNumberOfCaseDesigns(2);
    MouthObject* mouth = scene.data.GetMouthObject();
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    for (auto [jaw, moved] : {std::pair{kUpperArch, ToothID(8)}, std::pair{kLowerArch, ToothID(24)}}) {
      TreatmentPlanObject* p = plan->GetTreatmentPlanObject(jaw);
      p->ResetPlan();
      p->AddNode();
      CoordinateSystem* frame = mouth->GetToothObject(moved)->GetCoordinateSystem();
      vtkNew<vtkMatrix4x4> start, shifted;
      start->DeepCopy(frame->GetMatrix());
      shifted->DeepCopy(start);
      shifted->SetElement(0, 3, shifted->GetElement(0, 3) + 12.0);
      frame->SetMatrix(shifted);
      p->AddNode();
      frame->SetMatrix(start);
      p->GenerateStages();
    }
    scene.manager.OpenFunctionBlcok(FB_GINGIVA);
    print->InitFunctionBlock();
    print->OpenFunctionBlock();
    toothTriangles = mouth->GetToothObject(8)->GetToothPolyData()->GetNumberOfCells();
  }
  molvra::test::BlockScene scene;
  TreatmentPlanFB* plan = nullptr;
  PrintModelFB* print = nullptr;
  vtkIdType toothTriangles = 0;
};

void ReportExport(benchmark::State& state, ExportCase& c) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["stages"] = c.plan->GetPlanStepNum(kUpperArch) + c.plan->GetPlanStepNum(kLowerArch);
  state.counters["tooth_triangles"] = c.toothTriangles;
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}

// Args: shell on (1) or off (0), jaw triangles.
void BM_ExportBothJaws(benchmark::State& state) {
  ExportCase c(static_cast<int>(state.range(1)));
  const std::string dir = molvra::test::MakeTempDir("print_export_out");
  c.print->SetUpperPrintStep(0, c.plan->GetPlanStepNum(kUpperArch));
  c.print->SetLowerPrintStep(0, c.plan->GetPlanStepNum(kLowerArch));
  c.print->SetIsShellGingiva(state.range(0) != 0, 2.0);
  for (auto _ : state) benchmark::DoNotOptimize(c.print->ExportPrintModel(dir));
  ReportExport(state, c);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ExportBothJaws)->Args({0, 270000})->Args({1, 270000})->Unit(benchmark::kMillisecond)->Iterations(1);

// Peer: the same stages as plain appends of the posed teeth and the gum,
// written as binary STL, without shells, cuts or tags.
void BM_ExportBothJawsPeer(benchmark::State& state) {
  ExportCase c(static_cast<int>(state.range(0)));
  const std::string dir = molvra::test::MakeTempDir("print_export_peer");
  MouthObject* mouth = c.scene.data.GetMouthObject();
  for (auto _ : state) {
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      for (int s = 1; s <= c.plan->GetPlanStepNum(jaw); ++s) {
        c.plan->RecoveryStage(jaw, s, false);
        vtkNew<vtkAppendPolyData> append;
        for (ToothID id : GetToothIDsOfArch(jaw)) {
          ToothObject* tooth = mouth->GetToothObject(id);
          if (!tooth || !tooth->GetToothPolyData()) continue;
          vtkNew<vtkTransformFilter> placed;
          placed->SetInputData(tooth->GetToothPolyData());
          placed->SetTransform(tooth->GetCoordinateSystem()->GetTransform());
          placed->Update();
          auto copy = vtkSmartPointer<vtkPolyData>::New();
          copy->DeepCopy(placed->GetPolyDataOutput());
          append->AddInputData(copy);
        }
        if (GingivaObject* gum = c.scene.data.GetGingivaObject(jaw)) {
          auto copy = vtkSmartPointer<vtkPolyData>::New();
          copy->DeepCopy(gum->GetGingivaPolyData(false));
          append->AddInputData(copy);
        }
        append->Update();
        vtkNew<vtkSTLWriter> writer;
        writer->SetFileTypeToBinary();
        writer->SetInputConnection(append->GetOutputPort());
        writer->SetFileName((dir + "/" + std::to_string(jaw) + "_" + std::to_string(s) + ".stl").c_str());
        writer->Write();
      }
    }
  }
  ReportExport(state, c);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ExportBothJawsPeer)->Arg(270000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
