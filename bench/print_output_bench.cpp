// The print output of a plan:
// - one tooth tag and one gingiva tag built and placed on a 300,000-triangle
//   crown / gum (the solid text, the pose on the crown or along the gum);
//   peer, in the same run: vtkVectorText + vtkLinearExtrusionFilter of the
//   same digits (no CJK glyphs, no placement);
// - the export of both jaws x 60 stages of the synthetic case, teeth of
//   about 20,000 triangles (stage, attachment-step and final models, binary
//   STL), each stage with its stage tag on a tooth, its name tag on the gum
//   and four cut-in attachments per jaw, shell on and off, peak memory as a
//   counter (each export runs in a process of its own: filter on one Args
//   row); peer: plain append and STL write of the same stages.
// Needs a display (run under xvfb-run).
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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
#include "attachment/AttachmentFB.h"
#include "attachment/AttatchmentList.h"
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
#include "tests/support/SyntheticShapes.h"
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
  ExportCase(int jawTriangles, bool tagged) : scene("print_export_bench") {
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
    if (tagged) TagAndAttach();
  }
  // Stage and name tags on both jaws, and four cut-in attachments per jaw
  // from the first stage on: every stage's models carry them.
  void TagAndAttach() {
    attachments = scene.Register(new AttachmentFB);
    const std::string shapes = scene.folder + "shapes/";
    std::filesystem::create_directories(shapes);
    molvra::test::WriteBlockAttachmentShapes(shapes, {"g3"});
    attachments->Initialized();
    attachments->Getm_AttatchmentRepositoryPtr()->LoadFromFolder(shapes);
    MouthObject* mouth = scene.data.GetMouthObject();
    PrintTagObject* tags = scene.data.GetPrintTagObject();
    for (auto [jaw, tagged] : {std::pair{kUpperArch, ToothID(9)}, std::pair{kLowerArch, ToothID(25)}}) {
      TreatmentPlanObject* p = plan->GetTreatmentPlanObject(jaw);
      p->SetAttachmentFB(attachments);
      p->RecoveryStage(0, nullptr);
      double at[3];
      scene.data.GetGingivaObject(jaw)->GetBaseLinePolyData()->GetPoint(5, at);
      tags->SetGingivaTag(jaw, CVector3d(at[0], at[1], at[2]));
      mouth->GetToothObject(tagged)->GetCrownPolyData()->GetPoint(0, at);
      tags->SetToothTag(tagged, CVector3d(at[0], at[1], at[2]));
      const ToothID first = jaw == kUpperArch ? 5 : 21;
      for (ToothID id = first; id < first + 8; id += 2) {
        ToothObject* tooth = mouth->GetToothObject(id);
        if (!tooth) continue;
        // On the crown's vertex farthest from its centre, half sunk.
        vtkPolyData* crown = tooth->GetCrownPolyData();
        double centre[3];
        crown->GetCenter(centre);
        vtkIdType best = 0;
        double far = -1;
        for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
          const double d = (CVector3d(crown->GetPoint(i)) - CVector3d(centre)).Length();
          if (d > far) far = d, best = i;
        }
        CVector3d point(crown->GetPoint(best));
        auto placement = vtkSmartPointer<vtkTransform>::New();
        placement->Translate(point.Data());
        auto edit = vtkSmartPointer<vtkTransform>::New();
        std::string name = "g3";
        ToothID on = id;
        if (attachments->AddAttachment(name, on, &point, nullptr, placement, edit, false,
                                       static_cast<AttachmentPositionType>(0)) >= 0) {
          p->RecordAttaStep(id, false);
          ++attached;
        }
      }
    }
  }
  AttachmentFB* attachments = nullptr;
  int attached = 0;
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
  state.counters["attachments"] = c.attached;
}

// The files written, and the triangles of the upper jaw's first stage model
// (its tags and attachments show as more of them than without).
void ReportWritten(benchmark::State& state, const std::string& dir) {
  int files = 0;
  std::uint32_t first = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string name = entry.path().filename().string();
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "-U01.stl") == 0) {
      std::ifstream in(entry.path(), std::ios::binary);
      in.seekg(80);
      in.read(reinterpret_cast<char*>(&first), 4);
    }
  }
  state.counters["files"] = files;
  state.counters["u01_triangles"] = first;
}

// Args: shell on (1) or off (0), jaw triangles, tags and attachments (1) or none (0).
void BM_ExportBothJaws(benchmark::State& state) {
  ExportCase c(static_cast<int>(state.range(1)), state.range(2) != 0);
  const std::string dir = molvra::test::MakeTempDir("print_export_out");
  c.print->SetUpperPrintStep(0, c.plan->GetPlanStepNum(kUpperArch));
  c.print->SetLowerPrintStep(0, c.plan->GetPlanStepNum(kLowerArch));
  c.print->SetIsShellGingiva(state.range(0) != 0, 2.0);
  bool exported = false;
  for (auto _ : state) exported = c.print->ExportPrintModel(dir);
  if (!exported) state.SkipWithError(("the export failed: " + c.print->GetLastFailure()).c_str());
  ReportExport(state, c);
  ReportWritten(state, dir);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ExportBothJaws)
    ->Args({0, 270000, 1})
    ->Args({1, 270000, 1})
    ->Args({1, 270000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Peer: the same stages as plain appends of the posed teeth and the gum,
// written as binary STL, without shells, cuts or tags.
void BM_ExportBothJawsPeer(benchmark::State& state) {
  ExportCase c(static_cast<int>(state.range(0)), false);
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
  ReportWritten(state, dir);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ExportBothJawsPeer)->Arg(270000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
