#include "anatomy/ToothFeatureAxisObject.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkRenderer.h>

#include "korvel/CTransformAssistant.h"

namespace {

constexpr int kStripA = AXIS_MOVE_1A;  // in the plane of axes 1 and 3
constexpr int kStripB = AXIS_MOVE_1B;  // in the plane of axes 1 and 2
constexpr int kTorqueRing = AXIS_ROTATE_1;
constexpr int kTippingRing = AXIS_ROTATE_2;
constexpr int kEdgeRing = AXIS_ROTATE_3;
// The view angle is converted with pi as 3.1415, which puts an exact 45
// degrees at 45.0013; the slack keeps such a view along the axis.
constexpr float kAlongSlack = 0.01f;

}  // namespace

ToothFeatureAxisObject::ToothFeatureAxisObject(vtkRenderer* renderer) : AxisObjectBase(renderer) {
  m_unitSize = 1.0;
  m_arcRadius = 4.5;
  BuildGrips();
  AddPartsToScene(m_renderer, m_picker);
  SetAllPartsVisible(false);
  ResetClippingRange();
}

ToothFeatureAxisObject::~ToothFeatureAxisObject() = default;

void ToothFeatureAxisObject::BuildGrips() {
  // The base builders make the strips of axis 1 and the three rings with the
  // handle's geometry; their plane triangles are not grips here.
  CreateAxisArmX();
  CreatePlaneHandleX();
  CreatePlaneHandleY();
  CreatePlaneHandleZ();
  for (int id : {AXIS_PLANE_1, AXIS_PLANE_2, AXIS_PLANE_3}) m_parts.erase(id);
}

void ToothFeatureAxisObject::CreateAxis() {
  for (auto& part : m_parts) {
    m_picker->DeletePickList(part.second);
    if (m_renderer) m_renderer->RemoveActor(part.second);
  }
  m_parts.clear();
  BuildGrips();
  AddPartsToScene(m_renderer, m_picker);
}

void ToothFeatureAxisObject::HideAxis() {
  SetAllPartsVisible(false);
  ResetClippingRange();
}

void ToothFeatureAxisObject::ResetClippingRange() {
  if (m_renderer) m_renderer->ResetCameraClippingRange();
}

void ToothFeatureAxisObject::UpdateAxisTransform(const CVector3d& position, const CVector3d& axis1,
                                                 const CVector3d& axis2, const CVector3d& axis3,
                                                 vtkSmartPointer<vtkTransform> toothTransform) {
  m_Axis1 = axis1;
  m_Axis2 = axis2;
  m_Axis3 = axis3;
  vtkSmartPointer<vtkTransform> pose = CTransformAssistant::CreatePoseTransfrom(
      CVector3d(0, 0, 0), CVector3d(1, 0, 0), CVector3d(0, 1, 0), position, axis1, axis2);
  for (auto& part : m_parts) {
    auto own = vtkSmartPointer<vtkTransform>::New();
    own->DeepCopy(pose);
    part.second->SetUserTransform(own);
    PlaceAfter(part.second, toothTransform);
  }
  ResetClippingRange();
}

void ToothFeatureAxisObject::UpdateAxisVisibility() {
  if (!m_renderer || !m_renderer->GetActiveCamera()) return;
  double v[3];
  m_renderer->GetActiveCamera()->GetDirectionOfProjection(v);
  const CVector3d axes[3] = {m_Axis1, m_Axis2, m_Axis3};
  float angle[3], folded[3];
  bool along[3];
  for (int k = 0; k < 3; ++k) {
    float dot = static_cast<float>(axes[k][0] * v[0] + axes[k][1] * v[1] + axes[k][2] * v[2]);
    dot = std::clamp(dot, -1.0f, 1.0f);
    angle[k] = std::acos(dot) * 180.0f / 3.1415f;
    folded[k] = std::min(std::fabs(angle[k]), std::fabs(180.0f - angle[k]));
    along[k] = angle[k] <= 45.0f + kAlongSlack || angle[k] >= 135.0f - kAlongSlack;
  }
  if (along[0]) {
    SetPartVisible(kStripA, m_ShowViewAxisStrip);
    SetPartVisible(kStripB, false);
    SetPartVisible(kTorqueRing, true);
    SetPartVisible(kTippingRing, false);
    SetPartVisible(kEdgeRing, false);
  } else {
    // The strip whose plane holds the axis closer to the view faces the viewer.
    const bool showA = folded[2] > folded[1];
    SetPartVisible(kStripA, showA);
    SetPartVisible(kStripB, !showA);
  }
  if (along[1]) {
    SetPartVisible(kTippingRing, true);
    SetPartVisible(kTorqueRing, false);
    SetPartVisible(kEdgeRing, false);
  }
  if (along[2]) {
    SetPartVisible(kEdgeRing, true);
    SetPartVisible(kTorqueRing, false);
    SetPartVisible(kTippingRing, false);
  }
}
