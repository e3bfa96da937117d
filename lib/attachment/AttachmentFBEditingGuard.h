#pragma once

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"

// Undoes an edit step whose transforms end out of range: placement, edit and
// both adhere points as they were before it.
template <typename Step>
bool AttachmentFB::GuardedStep(AttachmentObject* a, Step step) {
  if (!a) {
    step();
    return true;
  }
  auto placement = vtkSmartPointer<vtkTransform>::New();
  placement->DeepCopy(a->GetPlacementTransform());
  auto edit = vtkSmartPointer<vtkTransform>::New();
  edit->DeepCopy(a->GetEditTransform());
  const CVector3d adhere = a->GetAdherePoint();
  const CVector3d previous = a->GetPreviousAdherePoint();
  step();
  if (!HasTransformException(a)) return true;
  a->GetPlacementTransform()->DeepCopy(placement);
  a->GetPlacementTransform()->Update();
  a->GetEditTransform()->DeepCopy(edit);
  a->GetEditTransform()->Update();
  a->SetAdherePoint(adhere);
  a->SetPreviousAdherePoint(previous);
  NotifyTransformException();
  return false;
}
