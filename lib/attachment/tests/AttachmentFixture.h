#pragma once

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "attachment/AttachmentAxisObject.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "core/CoordinateSystem.h"
#include "core/MouthObject.h"
#include "core/Subject.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "plan/AttachmentInfoForUI.h"
#include "plan/TreatmentPlanFB.h"
#include "plan/TreatmentPlanObject.h"
#include "tests/support/BlockScene.h"
#include "tests/support/InteractorEvents.h"
#include "tests/support/SyntheticCase.h"

namespace attachment_test {

// The texts of message 21 as the observers get them.
class MessageLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_SHOW_MESSAGE_BOX && payload)
      messages.push_back(*static_cast<std::pair<std::string, std::string>*>(payload));
  }
  std::vector<std::pair<std::string, std::string>> messages;
};

// The block, open, and a real plan of each jaw on the synthetic two-jaw case in
// the design stage, with the shipped shapes; the per-user cache is a
// temporary folder.
class AttachmentTest : public ::testing::Test {
 protected:
  AttachmentTest() : scene("attach") {}

  void SetUp() override {
    cache = scene.folder + "../cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    block = scene.Register(new AttachmentFB);
    plan = scene.Register(new TreatmentPlanFB);
    scene.manager.SetOperateStep(16);
    molvra::test::BuildSyntheticCase(scene.data, scene.folder, "case_2600");
    mouth = scene.data.GetMouthObject();
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        scene.Show(tooth);
        tooth->GetToothActor()->VisibilityOn();  // the design stage shows every tooth
      }
    block->InitFunctionBlock();
    block->OpenFunctionBlock();
    BuildPlan(kUpperArch, 8);
    BuildPlan(kLowerArch, 24);
    if (HasFatalFailure()) return;
    block->AddObserver(&log);
  }

  void TearDown() override {
    block->RemoveObserver(&log);
    unsetenv("XDG_CACHE_HOME");
  }

  // A real plan of the jaw, named "plan1": the tooth moved 2.5 mm
  // in its last node, then put back, so the scene looks as before.
  void BuildPlan(ArchType arch, ToothID moved) {
    TreatmentPlanObject* p = plan->GetTreatmentPlanObject(arch);
    p->SetData(&scene.data, mouth);
    p->ResetPlan();
    p->AddNode();
    CoordinateSystem* frame = Tooth(moved)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> start;
    start->DeepCopy(frame->GetMatrix());
    vtkNew<vtkMatrix4x4> shifted;
    shifted->DeepCopy(start);
    shifted->SetElement(0, 3, shifted->GetElement(0, 3) + 2.5);
    frame->SetMatrix(shifted);
    p->AddNode();
    frame->SetMatrix(start);
    ASSERT_TRUE(p->GenerateStages());
    ASSERT_GT(p->GetStepNum(), 0);
    plan->SetTreatmentName(arch, "plan1");
  }
  // The plan's attachment records of the tooth.
  int PlanRecords(ToothID id) const {
    AttachmentInfoForUI info;
    plan->GetTreatmentPlanObject(GetArchTypeOfTooth(id))->GetAttachmentInfoForUI(&info);
    int n = 0;
    for (const AttachmentEntryForUI& e : info.items) n += e.toothFDI == ToothIDToFDI(id);
    return n;
  }
  std::string PlanFile(ArchType arch) const {
    TreatmentPlanObject* p = plan->GetTreatmentPlanObject(arch);
    return p->GetTreatmentFolder() + p->GenerateTreatmentFileName(p->GetTreatmentName());
  }

  ToothObject* Tooth(ToothID id) const { return mouth->GetToothObject(id); }
  vtkLinearTransform* ToothTransform(ToothID id) const { return Tooth(id)->GetToothActor()->GetUserTransform(); }
  CVector3d World(ToothID id, const CVector3d& p) const {
    double w[3] = {p[0], p[1], p[2]};
    ToothTransform(id)->TransformPoint(w, w);
    return CVector3d(w);
  }
  CVector3d WorldDirection(ToothID id, const CVector3d& d) const {
    double w[3] = {d[0], d[1], d[2]};
    ToothTransform(id)->TransformVector(w, w);
    return CVector3d(w);
  }
  CVector3d FAPoint(ToothID id) const { return Tooth(id)->GetToothFeatureObject()->GetFAPoint(); }
  CVector3d Axis2(ToothID id) const { return Tooth(id)->GetCoordinateSystem()->GetAxis2(); }

  // The crown vertex furthest to the lingual side (against the second axis),
  // taken from the middle of the crown's height: on the open rim a view ray
  // grazes the edge and hits the facial wall from inside.
  CVector3d LingualVertex(ToothID id) const {
    vtkPolyData* crown = Tooth(id)->GetCrownPolyData();
    const CVector3d a3 = Tooth(id)->GetCoordinateSystem()->GetAxis3();
    double low = 1e300, high = -1e300;
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
      const double h = CVector3d(crown->GetPoint(i)).DotVector(a3);
      low = std::min(low, h);
      high = std::max(high, h);
    }
    bool found = false;
    CVector3d best(crown->GetPoint(0));
    for (vtkIdType i = 0; i < crown->GetNumberOfPoints(); ++i) {
      const CVector3d p(crown->GetPoint(i));
      const double h = (p.DotVector(a3) - low) / std::max(high - low, 1e-9);
      if (h < 0.3 || h > 0.7) continue;
      if (!found || p.DotVector(Axis2(id)) < best.DotVector(Axis2(id))) best = p;
      found = true;
    }
    return best;
  }

  // The normal of the tooth-mesh vertex nearest to p (tooth frame), as a
  // normals filter without splitting gives it.
  CVector3d VertexNormal(ToothID id, const CVector3d& p) const {
    vtkPolyData* mesh = Tooth(id)->GetToothPolyData();
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(mesh);
    normals->SplittingOff();
    normals->AutoOrientNormalsOn();
    normals->ComputeCellNormalsOff();
    normals->Update();
    double at[3] = {p[0], p[1], p[2]};
    return CVector3d(normals->GetOutput()->GetPointData()->GetNormals()->GetTuple3(mesh->FindPoint(at)));
  }

  // A camera on the tooth from its facial (or lingual) side.
  void LookAtTooth(ToothID id, const CVector3d& p, bool lingual) {
    const CVector3d from = WorldDirection(id, lingual ? -Axis2(id) : Axis2(id));
    const CVector3d up = WorldDirection(id, Tooth(id)->GetCoordinateSystem()->GetAxis3());
    scene.LookAt(World(id, p), from, up, 8.0);
  }

  // Only this tooth is drawn (and so pickable), as in the single-tooth view
  // the lingual surfaces are worked on.
  void ShowOnly(ToothID only) {
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) tooth->GetToothActor()->SetVisibility(id == only);
  }

  // A drop of the kind at the display position of a tooth-frame point.
  void DropAt(const std::string& kind, ToothID id, const CVector3d& p, int* x = nullptr, int* y = nullptr) {
    int dx = 0, dy = 0;
    scene.Display(World(id, p), dx, dy);
    molvra::test::MoveMouse(scene.interactor, dx, dy);
    block->Setm_CurSelectAttachmentName(kind);
    block->PasteAttachment();
    if (x) *x = dx;
    if (y) *y = dy;
  }

  // A new placement through the public add, at p with the vertex normal.
  int AddAt(std::string kind, ToothID id, const CVector3d& p) {
    CVector3d point = p;
    CVector3d normal = VertexNormal(id, p);
    return block->AddAttachment(kind, id, &point, &normal, nullptr, nullptr, true, 0);
  }

  AttachmentObject* Last(ToothID id) const {
    const auto list = block->GetAttachmentListWithGivenToothID(id);
    return list.empty() ? nullptr : list.back();
  }

  int Count() const {
    int n = 0;
    for (const auto& entry : block->GetWholeAttachmentsOnToothInfoMap()) n += static_cast<int>(entry.second.size());
    return n;
  }

  static std::vector<double> Elements(vtkMatrix4x4* m) {
    std::vector<double> out;
    for (int k = 0; k < 16; ++k) out.push_back(m->GetElement(k / 4, k % 4));
    return out;
  }

  molvra::test::BlockScene scene;
  std::string cache;
  AttachmentFB* block = nullptr;
  TreatmentPlanFB* plan = nullptr;
  MouthObject* mouth = nullptr;
  MessageLog log;
};

}  // namespace attachment_test
