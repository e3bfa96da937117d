/*
 * Builds the handle's parts once, carries the start frame into their meshes and places them later
 * through their user transforms. Construction builds the parts, adds them to the scene and then
 * bakes the frame. m_axes holds the axes last given to BakeAxisFrame or SetAxisFrame;
 * GetAxisVector and the visibility rule both read it.
 */
#include "anatomy/DentalArchAxisObject.h"

#include <vtkCamera.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include "core/AxisPartsPose.h"
#include "korvel/CTransformAssistant.h"

DentalArchAxisObject::DentalArchAxisObject(vtkRenderer* renderer, CVector3d centre, CVector3d axis1, CVector3d axis2,
                                           CVector3d axis3)
    : AxisObjectBase(renderer) {
  m_axes[0] = axis1;
  m_axes[1] = axis2;
  m_axes[2] = axis3;
  m_unitSize = 2.0;
  m_arcRadius = 9.5;
  BuildParts();
  AddPartsToScene(m_renderer, m_picker);
  BakeAxisFrame(centre, axis1, axis2, axis3);
}

DentalArchAxisObject::~DentalArchAxisObject() {
  // The renderer holds its own references to the actors, so dropping m_parts alone would leave
  // them drawn.
  if (!m_parts.empty() && m_renderer)
    for (auto& part : m_parts) m_renderer->RemoveActor(part.second);
  m_picker->InitializePickList();
  m_picker->RemoveAllLocators();
  m_picker = nullptr;
}

void DentalArchAxisObject::BakeAxisFrame(CVector3d centre, CVector3d axis1, CVector3d axis2, CVector3d axis3) {
  m_axes[0] = axis1;
  m_axes[1] = axis2;
  m_axes[2] = axis3;
  BakePartsIntoPose(m_parts, centre, axis1, axis2);
}

void DentalArchAxisObject::SetAxisFrame(CVector3d centre, CVector3d axis1, CVector3d axis2, CVector3d axis3) {
  m_axes[0] = axis1;
  m_axes[1] = axis2;
  m_axes[2] = axis3;
  // Axis 3 is only stored: the pose comes from the centre and the first two axes. SetUserTransform
  // replaces the former transform, so repeated calls do not add up.
  vtkSmartPointer<vtkTransform> frame = CTransformAssistant::CreatePoseTransfrom(
      CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), centre, axis1, axis2);
  SetActorsUserTransform(frame);
  RenderIfShown(m_renderer);
}

void DentalArchAxisObject::UpdateAxisVisibility() {
  ApplyVisibilityRule(m_renderer ? m_renderer->GetActiveCamera() : nullptr, m_axes, false, false, false);
  RenderIfShown(m_renderer);
}

void DentalArchAxisObject::GetAxisVector(int part, CVector3d& axis) const {
  // Both arrows of an axis give the same stored vector, with no sign for the side.
  switch (part) {
    case AXIS_MOVE_1A:
    case AXIS_MOVE_1B:
    case AXIS_PLANE_1:
    case AXIS_ROTATE_1:
      axis = m_axes[0];
      break;
    case AXIS_MOVE_2A:
    case AXIS_MOVE_2B:
    case AXIS_PLANE_2:
    case AXIS_ROTATE_2:
      axis = m_axes[1];
      break;
    case AXIS_MOVE_3A:
    case AXIS_MOVE_3B:
    case AXIS_PLANE_3:
    case AXIS_ROTATE_3:
      axis = m_axes[2];
      break;
    default:
      break;
  }
}

void DentalArchAxisObject::SetActorsUserTransform(vtkLinearTransform* transform) {
  for (auto& part : m_parts) part.second->SetUserTransform(transform);
}
