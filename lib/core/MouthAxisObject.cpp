#include "core/MouthAxisObject.h"

#include <vtkRenderer.h>

#include "anatomy/CMToLocalXFM.h"
#include "korvel/CTransformAssistant.h"

MouthAxisObject::MouthAxisObject(vtkRenderer* renderer, vtkSmartPointer<vtkTransform> mouth)
    : m_renderer(renderer), m_picker(vtkSmartPointer<vtkCellPicker>::New()) {
  m_unitSize = 3.0;
  m_arcRadius = 13.5;
  CVector3d origin;
  TakeAxes(mouth, origin);
  BuildArmsAndPlaneHandles();
  AddPartsToScene(m_renderer, m_picker);
  UpdateAxisTransform(mouth);
}

MouthAxisObject::~MouthAxisObject() { m_picker = nullptr; }

void MouthAxisObject::TakeAxes(vtkTransform* mouth, CVector3d& origin) {
  // The mouth transform is a CMToLocalXFM; any other transform is read the same way.
  vtkSmartPointer<CMToLocalXFM> local = CMToLocalXFM::SafeDownCast(mouth);
  if (!local) {
    local = vtkSmartPointer<CMToLocalXFM>::New();
    if (mouth) local->SetMatrix(mouth->GetMatrix());
  }
  local->GetLocalXAxis(m_axes[0]);
  local->GetLocalYAxis(m_axes[1]);
  local->GetLocalZAxis(m_axes[2]);
  local->GetLocalOrigin(origin);
}

void MouthAxisObject::CreateAxis() {
  BuildArmsAndPlaneHandles();
  AddPartsToScene(m_renderer, m_picker);
}

void MouthAxisObject::HideAxis() {
  SetAllPartsVisible(false);
  RenderIfShown(m_renderer);
}

void MouthAxisObject::UpdateAxisVisibility() {
  ApplyVisibilityRule(m_renderer ? m_renderer->GetActiveCamera() : nullptr, m_axes, false, false, false);
}

void MouthAxisObject::UpdateAxisTransform(vtkSmartPointer<vtkTransform> mouth) {
  CVector3d origin;
  TakeAxes(mouth, origin);
  auto pose = CTransformAssistant::CreatePoseTransfrom(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                                       origin, m_axes[0], m_axes[1]);
  for (auto& part : m_parts) part.second->SetUserTransform(pose);
}

vtkSmartPointer<vtkCellPicker> MouthAxisObject::GetAxisPicker() {
  m_picker->PickFromListOn();
  return m_picker;
}
