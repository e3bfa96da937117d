/*
 * Keeps a set of handle parts on one renderer and lays them over a placement followed by a tooth
 * transform. Parts are built hidden; UpdateAxisTransform gives them their pose and
 * UpdateAxisVisibility then picks the ones to show from the camera and the world axes, so the
 * transform has to be set first. Rebuilding uses the last transforms given.
 */
#include "attachment/AttachmentAxisObject.h"

#include <vtkActor.h>
#include <vtkRenderer.h>

AttachmentAxisObject::AttachmentAxisObject(vtkRenderer* renderer) : AxisObjectBase(renderer), m_scene(renderer) {
  m_unitSize = 0.5;
  m_arcRadius = 2.5;
  BuildAttachmentParts();
  AddPartsToScene(m_renderer, m_picker);
  SetAllPartsVisible(false);
}

AttachmentAxisObject::~AttachmentAxisObject() {
  for (auto& part : m_parts)
    if (m_scene) m_scene->RemoveActor(part.second);
}

void AttachmentAxisObject::BuildAttachmentParts() {
  // Bars, triangles and arcs 0-11, then only the first point's discs 12-14.
  m_hasPointDiscs = false;
  BuildParts();
  CreatePointDiscs1();
}

void AttachmentAxisObject::CreateAxis() {
  for (auto& part : m_parts) {
    // The old parts must leave the picker and the renderer before m_parts is cleared, since the
    // map is what leads to them.
    m_picker->DeletePickList(part.second);
    if (m_scene) m_scene->RemoveActor(part.second);
  }
  m_parts.clear();
  BuildAttachmentParts();
  AddPartsToScene(m_scene.Get(), m_picker);
  SetAllPartsVisible(false);
  // New parts carry no pose yet, so the remembered one is applied again.
  if (m_placement) UpdateAxisTransform(m_placement, m_toothTransform);
}

void AttachmentAxisObject::HideAxis() { SetAllPartsVisible(false); }

bool AttachmentAxisObject::IsShown() const {
  for (const auto& part : m_parts)
    if (part.second->GetVisibility()) return true;
  return false;
}

void AttachmentAxisObject::UpdateAxisTransform(vtkSmartPointer<vtkTransform> placement,
                                               vtkSmartPointer<vtkTransform> toothTransform) {
  m_placement = placement;
  m_toothTransform = toothTransform;
  if (placement) {
    placement->Update();
    double c[3] = {0, 0, 0};
    // The shape origin goes through the full transform, while the axes below use TransformVector,
    // which leaves the translation out.
    placement->TransformPoint(c, c);
    m_center = CVector3d(c);
    const double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    CVector3d* axes[3] = {&m_xAxis, &m_yAxis, &m_zAxis};
    for (int k = 0; k < 3; ++k) {
      double v[3];
      placement->TransformVector(unit[k], v);
      *axes[k] = CVector3d(v);
    }
  }
  for (auto& part : m_parts) {
    vtkSmartPointer<vtkTransform> own = vtkTransform::SafeDownCast(part.second->GetUserTransform());
    if (!own) own = vtkSmartPointer<vtkTransform>::New();
    // With PostMultiply the placement acts first and the tooth's motion second.
    own->PostMultiply();
    own->Identity();
    if (placement) own->Concatenate(placement);
    if (toothTransform) own->Concatenate(toothTransform);
    own->Update();
    part.second->SetUserTransform(own);
  }
}

void AttachmentAxisObject::GetWorldAxes(CVector3d axes[3]) const {
  const CVector3d local[3] = {m_xAxis, m_yAxis, m_zAxis};
  for (int k = 0; k < 3; ++k) {
    double v[3] = {local[k][0], local[k][1], local[k][2]};
    if (m_toothTransform) m_toothTransform->TransformVector(v, v);
    const CVector3d w(v);
    // A zero vector is passed on as it is, because it has no direction to scale.
    axes[k] = w.Length() > 0 ? w.UnitVector() : w;
  }
}

void AttachmentAxisObject::UpdateAxisVisibility() {
  if (!m_scene || !m_scene->GetActiveCamera()) return;
  CVector3d axes[3];
  GetWorldAxes(axes);
  // The disc rule of the base handle with only the first point's discs is
  // this handle's own: the disc in the plane facing the viewer.
  ApplyVisibilityRule(m_scene->GetActiveCamera(), axes, true, false, false);
}
