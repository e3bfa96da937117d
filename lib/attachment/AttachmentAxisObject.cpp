#include "attachment/AttachmentAxisObject.h"

AttachmentAxisObject::AttachmentAxisObject(vtkRenderer* renderer) : AxisObjectBase(renderer) {
  m_unitSize = 0.5;
  m_arcRadius = 2.5;
}

AttachmentAxisObject::~AttachmentAxisObject() = default;

void AttachmentAxisObject::HideAxis() { m_shown = false; }

void AttachmentAxisObject::UpdateAxisVisibility() { m_shown = true; }

void AttachmentAxisObject::UpdateAxisTransform(vtkSmartPointer<vtkTransform> placement,
                                               vtkSmartPointer<vtkTransform> toothTransform) {
  m_placement = placement;
  m_toothTransform = toothTransform;
}
