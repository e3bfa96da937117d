#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCleanPolyData.h>
#include <vtkCubeSource.h>
#include <vtkLinearTransform.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>
#include <vtkTransform.h>
#include <vtkTriangleFilter.h>

#include "attachment/IprObject.h"
#include "attachment/SetIprFB.h"
#include "core/ArchObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "plan/NodeStru.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanFile.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

namespace ipr_test {

// The texts of message 16 as the observers get them.
class MessageLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_MESSAGE_BOX && payload) {
      const auto* box = static_cast<MessageBoxInfo*>(payload);
      messages.push_back({box->title, box->text});
    }
  }
  std::vector<std::pair<std::string, std::string>> messages;
};

// The IPR block and the plan block on the synthetic two-jaw case (teeth 3-14
// and 19-30), a real 6-stage plan named "plan1" on both jaws, the upper jaw on
// display and seen from above.
class IprBlockTest : public ::testing::Test {
 protected:
  IprBlockTest() : scene("ipr") {}

  void SetUp() override {
    block = scene.Register(new SetIprFB);
    plan = scene.Register(new TreatmentPlanFB);
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_2600");
    mouth = scene.data.GetMouthObject();
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        scene.Show(tooth);
        tooth->GetToothActor()->VisibilityOn();  // the plan stage shows every tooth
      }
    for (ArchType jaw : {kUpperArch, kLowerArch}) {
      plan->GetTreatmentPlanObject(jaw)->SetData(&scene.data, mouth);
      PlanWithStages(jaw, 6);
      if (HasFatalFailure()) return;
    }
    scene.data.SetVisbleArch(kUpperArch);
    scene.view.GetInteractorStyle()->SetFunctionBlockManager(&scene.manager);
    LookAtJaw();
    block->AddObserver(&log);
  }

  void TearDown() override { block->RemoveObserver(&log); }

  ToothObject* Tooth(ToothID id) const { return mouth->GetToothObject(id); }

  void LookAtJaw() {
    double bounds[6];
    scene.Renderer()->ComputeVisiblePropBounds(bounds);
    const CVector3d centre((bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, (bounds[4] + bounds[5]) / 2);
    scene.LookAt(centre, CVector3d(0, 0, 1), CVector3d(0, 1, 0), 45.0);
  }

  // An entry the way a plan file hands it over.
  void Put(ArchType jaw, int step, ToothID key, double value) {
    IPRStepMap& steps = *block->Getm_WholeIPRMap(jaw);
    ToothObject* next = mouth->GetNextTooth(key, true);
    const IPRValueInfo entry{step, key, next ? next->GetToothID() : 0, value};
    if (steps.count(step))
      steps[step]->push_back(entry);
    else
      block->SetSingleStepIPRList(step, new std::list<IPRValueInfo>{entry}, jaw);
  }

  // The value stored at the step for the key; -1 when there is none.
  double Stored(ArchType jaw, int step, ToothID key) {
    IPRStepMap& steps = *block->Getm_WholeIPRMap(jaw);
    if (!steps.count(step)) return -1;
    for (const IPRValueInfo& entry : *steps[step])
      if (entry.toothId == key) return entry.value;
    return -1;
  }

  IprObject* Label(ToothID key) const {
    const auto labels = block->GetIprObjects();
    const auto found = labels.find(key);
    return found == labels.end() ? nullptr : found->second;
  }

  static std::string Text(IprObject* label) { return label->GetTextActor()->GetInput(); }
  static CVector3d Colour(IprObject* label) { return CVector3d(label->GetTextActor()->GetTextProperty()->GetColor()); }

  void Open() {
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
  }

  // A closed box, corner a and corner b.
  static vtkSmartPointer<vtkPolyData> Box(const CVector3d& a, const CVector3d& b) {
    vtkNew<vtkCubeSource> cube;
    cube->SetBounds(a[0], b[0], a[1], b[1], a[2], b[2]);
    vtkNew<vtkTriangleFilter> triangles;
    triangles->SetInputConnection(cube->GetOutputPort());
    vtkNew<vtkCleanPolyData> clean;
    clean->SetInputConnection(triangles->GetOutputPort());
    clean->Update();
    return clean->GetOutput();
  }

  // A real plan of the jaw named "plan1" with two nodes: the teeth as they
  // stand, then as `end` changes their placements; stages at the default paces.
  void PlanTo(ArchType jaw, const std::function<void(ToothID, vtkTransform*)>& end) {
    TreatmentPlanObject* p = plan->GetTreatmentPlanObject(jaw);
    p->ResetPlan();
    NodeStru start, last;
    for (ToothID id : p->GetTeeth()) {
      ToothNodeInfo a;
      a.toothId = id;
      a.transform->SetMatrix(Tooth(id)->GetCoordinateSystem()->GetTransform()->GetMatrix());
      ToothNodeInfo b;
      b.toothId = id;
      b.transform->SetMatrix(Tooth(id)->GetCoordinateSystem()->GetTransform()->GetMatrix());
      end(id, b.transform);
      start.teeth[id] = a;
      last.teeth[id] = b;
    }
    p->SetNodes({start, last});
    ASSERT_TRUE(p->GenerateStages());
    plan->SetTreatmentName(jaw, "plan1");
  }

  // A plan of exactly `stages` stages: one tooth (12 or 28, away from the
  // pairs the tests use) rises by half a pace less than that many paces.
  void PlanWithStages(ArchType jaw, int stages) {
    const ToothID moved = jaw == kUpperArch ? 12 : 28;
    PlanTo(jaw, [&](ToothID id, vtkTransform* t) {
      if (id != moved) return;
      t->PostMultiply();
      t->Translate(0, 0, (stages - 0.5) * TreatmentPlanObject::kDefaultPosPace);
    });
    ASSERT_EQ(plan->GetPlanStepNum(jaw), stages);
  }

  // Teeth 5 and 6 become boxes that overlap by the depth at the end of the
  // upper plan (a negative depth leaves a gap); the plan gets a second node
  // that moves both by the same translation, so every tooth of the jaw has
  // its placement at the last stage.
  void BoxPairAtTheEnd(double depth) {
    Tooth(5)->SetToothPolyData(Box(CVector3d(0, -1, -1), CVector3d(2, 1, 1)));
    Tooth(6)->SetToothPolyData(Box(CVector3d(2 - depth, -2, -2), CVector3d(6, 2, 2)));
    PlanTo(kUpperArch, [](ToothID id, vtkTransform* t) {
      if (id != 5 && id != 6) return;
      t->Identity();
      t->Translate(3, 0, 0);
    });
    ASSERT_GT(plan->GetPlanStepNum(kUpperArch), 3);
  }

  // The jaw's plan file.
  std::string PlanPath(ArchType jaw) {
    TreatmentPlanObject* p = plan->GetTreatmentPlanObject(jaw);
    return p->GetTreatmentFolder() + p->GenerateTreatmentFileName(p->GetTreatmentName());
  }
  // The jaw's plan file goes, so that only a later save brings it back.
  void ForgetSave(ArchType jaw) {
    std::error_code ec;
    std::filesystem::remove(PlanPath(jaw), ec);
    ASSERT_FALSE(std::filesystem::exists(PlanPath(jaw)));
  }
  bool Saved(ArchType jaw) { return std::filesystem::is_regular_file(PlanPath(jaw)); }
  // Neither written nor left marked for a later save.
  bool NothingSaved(ArchType jaw) { return !Saved(jaw) && !plan->GetIsSaveTreatmentFile(jaw); }

  // The value the jaw's plan file holds at the step for the key, read back by
  // the plan file's reader: -1 when there is none, NaN when the file cannot
  // be read.
  double SavedValue(ArchType jaw, int step, ToothID key) {
    std::ifstream in(PlanPath(jaw), std::ios::binary);
    PlanFileDefaults defaults;
    defaults.arch = jaw;
    defaults.planTeeth = static_cast<int>(plan->GetTreatmentPlanObject(jaw)->GetTeeth().size());
    PlanFileContent content;
    if (!in || !PlanFile::Parse(in, defaults, content)) return std::numeric_limits<double>::quiet_NaN();
    const auto found = content.ipr.find(step);
    if (found == content.ipr.end()) return -1;
    for (const IPRValueInfo& entry : found->second)
      if (entry.toothId == key) return entry.value;
    return -1;
  }

  molvra::test::BlockScene scene;
  SetIprFB* block = nullptr;
  TreatmentPlanFB* plan = nullptr;
  MouthObject* mouth = nullptr;
  MessageLog log;
};

}  // namespace ipr_test
