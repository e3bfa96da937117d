#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCell.h>
#include <vtkCellLocator.h>
#include <vtkCommand.h>
#include <vtkMapper.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransformPolyDataFilter.h>

#include "attachment/tests/AttachmentFixture.h"
#include "core/CMvtkInteractorStyle.h"
#include "plan/TreatmentPlanFile.h"
#include "tests/support/InteractorEvents.h"

namespace attachment_test {

// Who was picked for the remove popup (message 11).
class PickLog : public Observer {
 public:
  void Update(const SubjectContent& content, void* payload) override {
    if (content == SC_ATTACHMENT_PICKED) picked.push_back(static_cast<AttachmentObject*>(payload));
  }
  std::vector<AttachmentObject*> picked;
};

// The open block driven through the real interactor: mouse events reach it
// through the interactor style and the manager, keys through the manager and
// the block's own key observer. Every tooth is turned 30 degrees about its
// long axis in the world, so that a tooth frame taken for the world shows.
class EditingTest : public AttachmentTest {
 protected:
  void SetUp() override {
    AttachmentTest::SetUp();
    if (HasFatalFailure()) return;
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) TurnTooth(tooth);
    scene.view.GetInteractorStyle()->SetFunctionBlockManager(&scene.manager);
    keys->SetClientData(&scene.manager);
    keys->SetCallback([](vtkObject*, unsigned long, void* manager, void*) {
      static_cast<FunctionBlockManager*>(manager)->KeyPress();
    });
    scene.interactor->AddObserver(vtkCommand::KeyPressEvent, keys);
    renders->SetClientData(&renderCount);
    renders->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
    scene.window->AddObserver(vtkCommand::StartEvent, renders);
    block->AddObserver(&picks);
  }
  void TearDown() override {
    block->RemoveObserver(&picks);
    AttachmentTest::TearDown();
  }

  // The other jaw hidden (so not pickable), as the user works on one.
  void ShowJawOnly(ArchType arch) {
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id))
        tooth->GetToothActor()->SetVisibility(GetArchTypeOfTooth(id) == arch);
  }

  static void TurnTooth(ToothObject* tooth) {
    auto* t = vtkTransform::SafeDownCast(tooth->GetToothActor()->GetUserTransform());
    double b[6];
    tooth->GetToothActor()->GetBounds(b);
    const CVector3d c((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
    double axis[3] = {0, 0, 0};
    const CVector3d local = tooth->GetCoordinateSystem()->GetAxis3();
    axis[0] = local[0], axis[1] = local[1], axis[2] = local[2];
    t->TransformVector(axis, axis);
    t->PostMultiply();
    t->Translate(-c[0], -c[1], -c[2]);
    t->RotateWXYZ(30.0, axis);
    t->Translate(c[0], c[1], c[2]);
    t->Update();
  }

  // The kind dropped on the tooth's FA point (recorded in the plan), selected by a double click on it in a
  // facial view; its handle is then shown.
  AttachmentObject* PlaceAndSelect(ToothID id, const std::string& kind = "a2") {
    ShowJawOnly(GetArchTypeOfTooth(id));
    LookAtTooth(id, FAPoint(id), false);
    const std::size_t before = block->GetAttachmentListWithGivenToothID(id).size();
    DropAt(kind, id, FAPoint(id));
    if (block->GetAttachmentListWithGivenToothID(id).size() != before + 1) return nullptr;
    AttachmentObject* a = Last(id);
    a->SetSelected(false);
    block->Setm_SelectedAttachmentModel(nullptr);
    block->GetAttachmentAxisObject()->HideAxis();
    int x, y;
    BodyPixel(a, x, y);
    molvra::test::DoubleClickLeft(scene.interactor, x, y);
    return block->Getm_SelectedAttachmentModel() == a ? a : nullptr;
  }

  // A pixel of the attachment's top where no handle part lies (the parts all
  // sit on the positive side of the shape's x and y).
  void BodyPixel(AttachmentObject* a, int& x, int& y) {
    double b[6];
    a->GetPolyData()->GetBounds(b);
    double p[3] = {b[0] + (b[1] - b[0]) * 0.25, b[2] + (b[3] - b[2]) * 0.25, b[5]};
    a->GetActor()->GetUserTransform()->TransformPoint(p, p);
    scene.Display(CVector3d(p), x, y);
  }

  // The world position of the attachment's shape origin and its axes.
  static CVector3d Origin(AttachmentObject* a) {
    double p[3] = {0, 0, 0};
    a->GetActor()->GetUserTransform()->TransformPoint(p, p);
    return CVector3d(p);
  }
  CVector3d WorldAxis(AttachmentObject* a, int k) const {
    double v[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
    a->GetPlacementTransform()->TransformVector(v, v);
    return WorldDirection(a->GetToothObject()->GetToothID(), CVector3d(v)).UnitVector();
  }

  // A parallel view looking along dir with up, pixel world units a pixel.
  void LookAlong(const CVector3d& focus, const CVector3d& dir, const CVector3d& up, double pixel = 0.02) {
    scene.LookAt(focus, -dir, up, pixel * 240.0);
  }

  // A display point inside the handle part where a pick finds that part.
  bool PartPixel(int part, int& x, int& y) {
    AttachmentAxisObject* axis = block->GetAttachmentAxisObject();
    vtkActor* actor = axis->GetParts().at(part);
    if (!actor->GetVisibility()) return false;
    scene.window->Render();
    auto* mesh = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput());
    vtkNew<vtkMatrix4x4> m;
    actor->GetMatrix(m);
    for (vtkIdType k = 0; k < mesh->GetNumberOfCells(); ++k) {
      vtkCell* cell = mesh->GetCell(k);
      double c[4] = {0, 0, 0, 1}, p[3], w[4];
      for (int i = 0; i < cell->GetNumberOfPoints(); ++i) {
        mesh->GetPoint(cell->GetPointId(i), p);
        for (int j = 0; j < 3; ++j) c[j] += p[j] / cell->GetNumberOfPoints();
      }
      m->MultiplyPoint(c, w);
      scene.Display(CVector3d(w[0], w[1], w[2]), x, y);
      vtkCellPicker* picker = axis->GetAxisPicker();
      if (picker->Pick(x, y, 0, scene.view.GetMaskRenderer()) && picker->GetActor() == actor) return true;
    }
    return false;
  }
  bool Shown(int part) const { return block->GetAttachmentAxisObject()->GetParts().at(part)->GetVisibility(); }

  // The nearest point of the tooth's surface (tooth frame) to a tooth-frame point.
  CVector3d NearestOnTooth(ToothID id, const CVector3d& p) const {
    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(Tooth(id)->GetToothPolyData());
    locator->BuildLocator();
    double at[3] = {p[0], p[1], p[2]}, closest[3], d2;
    vtkIdType cell;
    int sub;
    locator->FindClosestPoint(at, closest, cell, sub, d2);
    return CVector3d(closest);
  }
  CVector3d ToToothFrame(ToothID id, const CVector3d& world) const {
    vtkNew<vtkTransform> inverse;
    inverse->SetMatrix(ToothTransform(id)->GetMatrix());
    inverse->Inverse();
    double p[3] = {world[0], world[1], world[2]};
    inverse->TransformPoint(p, p);
    return CVector3d(p);
  }
  // The world point under a display position at the depth of a world point.
  CVector3d AtDepth(int x, int y, const CVector3d& depthOf) {
    double d[3], w[4];
    vtkInteractorObserver::ComputeWorldToDisplay(scene.Renderer(), depthOf[0], depthOf[1], depthOf[2], d);
    vtkInteractorObserver::ComputeDisplayToWorld(scene.Renderer(), x, y, d[2], w);
    return CVector3d(w[0], w[1], w[2]);
  }

  // The attachment records of the jaw's plan file as written.
  std::vector<std::vector<double>> FilePlacements(ArchType arch, ToothID id) const {
    std::ifstream in(PlanFile(arch), std::ios::binary);
    PlanFileDefaults defaults;
    defaults.arch = arch;
    defaults.planTeeth = static_cast<int>(plan->GetTreatmentPlanObject(arch)->GetTeeth().size());
    PlanFileContent content;
    std::vector<std::vector<double>> out;
    if (!in) {
      ADD_FAILURE() << "no plan file " << PlanFile(arch);
      return out;
    }
    if (!PlanFile::Parse(in, defaults, content)) {
      ADD_FAILURE() << "plan file does not parse";
      return out;
    }
    for (const auto& record : content.attachments)
      if (record->toothId == id) out.push_back(Elements(record->placementTransform->GetMatrix()));
    return out;
  }
  static bool Near(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (std::fabs(a[k] - b[k]) > tolerance) return false;
    return true;
  }
  static double Degrees(const CVector3d& a, const CVector3d& b) {
    const double c = a.DotVector(b) / (a.Length() * b.Length());
    return std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / M_PI;
  }
  int MessagesOf21() const { return static_cast<int>(log.messages.size()); }

  vtkNew<vtkCallbackCommand> keys;
  vtkNew<vtkCallbackCommand> renders;
  int renderCount = 0;
  PickLog picks;
};

}  // namespace attachment_test
