/*
 * Keeps the handle's parts on the mouth's local frame. TakeAxes reads that frame into m_axes, from
 * which UpdateAxisTransform builds the pose and UpdateAxisVisibility applies its rule. After the
 * mouth frame changes, UpdateAxisTransform has to run first, or the visibility is judged by the
 * old axes.
 */
#include "core/MouthAxisObject.h"

#include <vtkRenderer.h>

#include "core/CMToLocalXFM.h"
#include "korvel/CTransformAssistant.h"

MouthAxisObject::MouthAxisObject(vtkRenderer* renderer, vtkSmartPointer<vtkTransform> mouth)
    : AxisObjectBase(renderer) {
  m_unitSize = 3.0;
  m_arcRadius = 13.5;
  // This origin is not used further; UpdateAxisTransform reads the frame again once the parts
  // exist and can be placed.
  CVector3d origin;
  TakeAxes(mouth, origin);
  CreateAxis();
  UpdateAxisTransform(mouth);
}

void MouthAxisObject::TakeAxes(vtkTransform* mouth, CVector3d& origin) {
  // The mouth transform is a CMToLocalXFM; any other transform is read the same way.
  vtkSmartPointer<CMToLocalXFM> local = CMToLocalXFM::SafeDownCast(mouth);
  if (!local) {
    // The matrix goes into a new object, so the transform passed in is not changed. A null
    // transform ends here too and gives the axes of a newly made CMToLocalXFM.
    local = vtkSmartPointer<CMToLocalXFM>::New();
    if (mouth) local->SetMatrix(mouth->GetMatrix());
  }
  local->GetLocalXAxis(m_axes[0]);
  local->GetLocalYAxis(m_axes[1]);
  local->GetLocalZAxis(m_axes[2]);
  local->GetLocalOrigin(origin);
}

void MouthAxisObject::UpdateAxisVisibility() {
  ApplyVisibilityRule(m_renderer ? m_renderer->GetActiveCamera() : nullptr, m_axes, false, false, false);
}

void MouthAxisObject::UpdateAxisTransform(vtkSmartPointer<vtkTransform> mouth) {
  CVector3d origin;
  TakeAxes(mouth, origin);
  // The pose takes the world origin with its x and y axes to the mouth's origin with its first two
  // axes, which is enough to fix it. The third axis serves the visibility rule only.
  auto pose = CTransformAssistant::CreatePoseTransfrom(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                                       origin, m_axes[0], m_axes[1]);
  for (auto& part : m_parts) part.second->SetUserTransform(pose);
}
