/*
 * Places and shows the parts of a tooth's handle, which are actors kept by id in m_parts.
 * UpdateAxisTransform first poses the parts from the tooth frame and then applies the placement on
 * top. It also stores the frame's axes, which UpdateAxisVisibility passes to the visibility rule,
 * so place the handle before updating its visibility.
 */
#include "core/ToothAxisObject.h"

#include <vtkMatrix4x4.h>
#include <vtkRenderer.h>

#include "core/CoordinateSystem.h"
#include "korvel/CTransformAssistant.h"

namespace {

const CVector3d kOrigin(0, 0, 0);
const CVector3d kX(1, 0, 0);
const CVector3d kY(0, 1, 0);

}  // namespace

ToothAxisObject::ToothAxisObject(vtkRenderer* renderer) : AxisObjectBase(renderer) {
  m_unitSize = 1.0;
  m_arcRadius = 4.5;
  m_hasPointDiscs = true;
  // Hidden until it is placed and its visibility updated.
  CreateAxis();
  HideAxis();
}

void ToothAxisObject::UpdateAxisVisibility() {
  ApplyVisibilityRule(m_renderer ? m_renderer->GetActiveCamera() : nullptr, m_axes, true, m_adjustMode, m_partSwitch);
  RenderIfShown(m_renderer);
}

void ToothAxisObject::UpdateAxisTransform(CoordinateSystem* cs, int kind, vtkSmartPointer<vtkTransform> placement) {
  if (!cs) return;
  m_pointKind = kind;
  m_axes[0] = cs->GetAxis1();
  m_axes[1] = cs->GetAxis2();
  m_axes[2] = cs->GetAxis3();

  auto pose = CTransformAssistant::CreatePoseTransfrom(kOrigin, kX, kY, cs->GetPoint(kind), m_axes[0], m_axes[1]);
  for (auto& part : m_parts) {
    const int id = part.first;
    // Ids below 12 follow the chosen point; from 12 on, each point owns three discs. Id 16 gives
    // (16 - 12) / 3 + 1 = 2, so it is posed here only when kind is 2.
    if (id < 12 || (id - 12) / 3 + 1 == kind) part.second->SetUserTransform(pose);
  }
  for (int m = 1; m <= 3; ++m) {
    if (m == kind) continue;
    auto discPose = CTransformAssistant::CreatePoseTransfrom(kOrigin, kX, kY, cs->GetPoint(m), m_axes[0], m_axes[1]);
    // The other discs stay on their own points; for m = 2 the ids are 15 to 17.
    for (int id = 12 + 3 * (m - 1); id < 15 + 3 * (m - 1); ++id) {
      auto it = m_parts.find(id);
      if (it != m_parts.end()) it->second->SetUserTransform(discPose);
    }
  }
  for (auto& part : m_parts) PlaceAfter(part.second, placement);
  RenderIfShown(m_renderer);
}

void ToothAxisObject::GetPartTransform(vtkSmartPointer<vtkTransform> out) {
  if (!out) return;
  out->Identity();
  // Part 12 is a disc of point 1, so its pose does not depend on the chosen kind. Without that
  // part or a linear transform on it, out stays the identity.
  auto it = m_parts.find(12);
  if (it != m_parts.end())
    if (vtkLinearTransform* t = vtkLinearTransform::SafeDownCast(it->second->GetUserTransform()))
      out->Concatenate(t->GetMatrix());
  out->Update();
}

void ToothAxisObject::ConcatenateTransform(vtkSmartPointer<vtkTransform> t) {
  for (auto& part : m_parts) PlaceAfter(part.second, t);
  RenderIfShown(m_renderer);
}

void ToothAxisObject::GetPointDiscs(int kind, std::map<int, vtkSmartPointer<vtkActor>>& out) const {
  out.clear();
  if (kind < 1 || kind > 3) return;
  for (int id = 12 + 3 * (kind - 1); id < 15 + 3 * (kind - 1); ++id) {
    auto it = m_parts.find(id);
    if (it != m_parts.end()) out[id] = it->second;
  }
}
