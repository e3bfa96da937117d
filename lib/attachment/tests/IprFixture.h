#pragma once

#include <gtest/gtest.h>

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
#include "plan/TreatmentPlanObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/SyntheticCase.h"

namespace ipr_test {

// The texts of message 16 as the observers get them.
class MessageLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_MESSAGE_BOX && payload)
      messages.push_back(*static_cast<std::pair<std::string, std::string>*>(payload));
  }
  std::vector<std::pair<std::string, std::string>> messages;
};

// The IPR block and the plan block on the synthetic two-jaw case (teeth 3-14
// and 19-30), a 6-stage plan on both jaws, the upper jaw on display and seen
// from above.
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
      plan->SetStepNum(jaw, 6);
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

  // Teeth 5 and 6 become boxes that overlap by the depth at the end of the
  // upper plan (a negative depth leaves a gap); the plan gets a second node
  // that moves both by the same translation, so every tooth of the jaw has
  // its placement at the last stage.
  void BoxPairAtTheEnd(double depth) {
    Tooth(5)->SetToothPolyData(Box(CVector3d(0, -1, -1), CVector3d(2, 1, 1)));
    Tooth(6)->SetToothPolyData(Box(CVector3d(2 - depth, -2, -2), CVector3d(6, 2, 2)));
    TreatmentPlanObject* upper = plan->GetTreatmentPlanObject(kUpperArch);
    upper->ResetPlan();
    NodeStru start, end;
    for (ToothID id : upper->GetTeeth()) {
      ToothNodeInfo a;
      a.toothId = id;
      a.transform->SetMatrix(Tooth(id)->GetCoordinateSystem()->GetTransform()->GetMatrix());
      ToothNodeInfo b;
      b.toothId = id;
      b.transform->SetMatrix(Tooth(id)->GetCoordinateSystem()->GetTransform()->GetMatrix());
      if (id == 5 || id == 6) {
        b.transform->Identity();
        b.transform->Translate(3, 0, 0);
      }
      start.teeth[id] = a;
      end.teeth[id] = b;
    }
    upper->SetNodes({start, end});
    ASSERT_TRUE(upper->GenerateStages());
    ASSERT_GT(upper->GetStepNum(), 3);
    plan->SetStepNum(kUpperArch, upper->GetStepNum());
  }

  bool RecordedSave(ArchType jaw) const {
    const auto& calls = plan->GetRecordedCalls();
    for (std::size_t k = 0; k + 1 < calls.size(); ++k)
      if (calls[k].call == PlanCall::SetIsSaveTreatmentFile && calls[k].value == jaw && calls[k].flag &&
          calls[k + 1].call == PlanCall::SaveTreatmentFile)
        return true;
    return false;
  }

  molvra::test::BlockScene scene;
  SetIprFB* block = nullptr;
  TreatmentPlanFB* plan = nullptr;
  MouthObject* mouth = nullptr;
  MessageLog log;
};

}  // namespace ipr_test
