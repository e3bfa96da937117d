/*
 * Makes a mid plane's two drag tabs, places them in the plane's frame and decides which one the
 * user sees. The constructor builds the parts, puts them into the renderer and picker and then
 * bakes the frame into them. The three stored axes serve the camera test and GetAxisVector, so
 * TransformPartsToPose renews them together with the meshes.
 */
#include "ai/MidPlaneAxisObject.h"

#include <algorithm>
#include <cmath>

#include <vtkCamera.h>
#include <vtkLinearTransform.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include "core/AxisPartsPose.h"

namespace {

// Angle in degrees as the handle has always computed it: single precision, pi
// to four places.
float Degrees(const CVector3d& a, const CVector3d& b) {
  // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN and
  // each later comparison would fail.
  const float c = static_cast<float>(std::max(-1.0, std::min(1.0, a.Dot(b))));
  return std::acos(c) * 180.0f / 3.1415f;
}

}  // namespace

MidPlaneAxisObject::MidPlaneAxisObject(vtkRenderer* renderer, CVector3d origin, CVector3d xAxis, CVector3d yAxis,
                                       CVector3d zAxis)
    : AxisObjectBase(renderer) {
  m_xAxis = xAxis;
  m_yAxis = yAxis;
  m_zAxis = zAxis;
  m_unitSize = 2.0;
  BuildTabs();
  AddPartsToScene(m_renderer, m_picker);
  TransformPartsToPose(origin, xAxis, yAxis, zAxis);
}

MidPlaneAxisObject::~MidPlaneAxisObject() {
  if (m_renderer)
    for (auto& part : m_parts) m_renderer->RemoveActor(part.second);
  m_parts.clear();
  m_picker->InitializePickList();
  m_picker->RemoveAllLocators();
  m_picker = nullptr;
}

void MidPlaneAxisObject::BuildTabs() {
  m_parts.clear();
  CreateAxisArmX();
}

void MidPlaneAxisObject::CreateAxis() {
  // The old actors leave the renderer before BuildTabs empties the map, the only place here they
  // can be reached from.
  if (m_renderer)
    for (auto& part : m_parts) m_renderer->RemoveActor(part.second);
  m_picker->InitializePickList();
  BuildTabs();
  AddPartsToScene(m_renderer, m_picker);
}

void MidPlaneAxisObject::HideAxis() { SetAllPartsVisible(false); }

// Sets visibility afresh on each call, so a call after HideAxis can bring a tab back. Without a
// camera nothing changes.
void MidPlaneAxisObject::UpdateAxisToCamera() {
  vtkCamera* camera = m_renderer ? m_renderer->GetActiveCamera() : nullptr;
  if (!camera) return;
  const CVector3d v(camera->GetDirectionOfProjection());
  const float ax = Degrees(m_xAxis, v);
  if (ax <= 45.0f || ax >= 135.0f) {
    SetAllPartsVisible(false);
    return;
  }
  const float ay = Degrees(m_yAxis, v);
  const float az = Degrees(m_zAxis, v);
  // Folding makes opposite view directions equal: 170 degrees counts as 10. With y at 10 and z at
  // 80 the view runs nearly along y, square to the xz plane, so tab 1A shows; a tie shows 1B.
  const float fy = std::min(std::fabs(ay), std::fabs(180.0f - ay));
  const float fz = std::min(std::fabs(az), std::fabs(180.0f - az));
  SetPartVisible(AXIS_MOVE_1A, fz > fy);
  SetPartVisible(AXIS_MOVE_1B, !(fz > fy));
}

void MidPlaneAxisObject::GetAxisVector(int part, CVector3d& out) const {
  switch (part) {
    case AXIS_MOVE_1A:
    case AXIS_MOVE_1B:
    case AXIS_PLANE_1:
    case AXIS_ROTATE_1:
      out = m_xAxis;
      break;
    case AXIS_MOVE_2A:
    case AXIS_MOVE_2B:
    case AXIS_PLANE_2:
    case AXIS_ROTATE_2:
      out = m_yAxis;
      break;
    case AXIS_MOVE_3A:
    case AXIS_MOVE_3B:
    case AXIS_PLANE_3:
    case AXIS_ROTATE_3:
      out = m_zAxis;
      break;
    default:
      break;
  }
}

void MidPlaneAxisObject::TransformPartsToPose(CVector3d origin, CVector3d xAxis, CVector3d yAxis, CVector3d zAxis) {
  m_xAxis = xAxis;
  m_yAxis = yAxis;
  m_zAxis = zAxis;
  BakePartsIntoPose(m_parts, origin, xAxis, yAxis);
}

void MidPlaneAxisObject::SetActorsUserTransform(vtkLinearTransform* transform) {
  // Both tabs hold the same transform object, so a later change to it moves them together without
  // another call.
  for (auto& part : m_parts) part.second->SetUserTransform(transform);
}
