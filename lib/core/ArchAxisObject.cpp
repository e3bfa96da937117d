/*
 * Places the handle of a jaw and decides when it shows. UpdateAxisTransform starts each part from
 * a fresh pose and ConcatenateTransform adds to the present one. The visibility rule reads the
 * axes stored by the former, so placing comes first.
 */
#include "core/ArchAxisObject.h"

#include <vtkRenderer.h>

#include "korvel/CTransformAssistant.h"

ArchAxisObject::ArchAxisObject(vtkRenderer* renderer) : AxisObjectBase(renderer) {
  m_unitSize = 3.0;
  m_arcRadius = 13.5;
  m_renderAfterCreate = true;
  // Hidden until it is placed and its visibility updated.
  CreateAxis();
  HideAxis();
}

void ArchAxisObject::UpdateAxisVisibility() {
  ApplyVisibilityRule(m_renderer ? m_renderer->GetActiveCamera() : nullptr, m_axes, false, false, false);
  RenderIfShown(m_renderer);
}

void ArchAxisObject::UpdateAxisTransform(CVector3d axis1, CVector3d axis2, CVector3d axis3,
                                         vtkSmartPointer<vtkTransform> jaw) {
  m_axes[0] = axis1;
  m_axes[1] = axis2;
  m_axes[2] = axis3;
  auto pose = CTransformAssistant::CreatePoseTransfrom(CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0),
                                                       CVector3d(0, 0, 0), axis1, axis2);
  for (auto& part : m_parts) {
    // Replaces the earlier placement, so repeated updates do not add up; repeated calls of
    // ConcatenateTransform do.
    part.second->SetUserTransform(pose);
    PlaceAfter(part.second, jaw);
  }
  RenderIfShown(m_renderer);
}

void ArchAxisObject::ConcatenateTransform(vtkSmartPointer<vtkTransform> t) {
  for (auto& part : m_parts) PlaceAfter(part.second, t);
  RenderIfShown(m_renderer);
}
