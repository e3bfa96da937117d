/*
 * Turns mouse input into points in space. Both ends of a drag step are computed at the depth of
 * the same reference point, so their difference is the movement at that depth, and a picked world
 * point can be brought into an actor's own frame.
 */
#include "core/MouseDrag.h"

#include <vtkActor.h>
#include <vtkLinearTransform.h>
#include <vtkNew.h>
#include <vtkPicker.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "core/MeshPathUtils.h"

void DragStepAtDepth(vtkRenderWindowInteractor* interactor, vtkRenderer* renderer, const CVector3d& point,
                     CVector3d& previous, CVector3d& current) {
  if (!interactor || !renderer) return;
  const int* last = interactor->GetLastEventPosition();
  const int* now = interactor->GetEventPosition();
  double out[3];
  DisplayToWorldAtPointDepth(point.Data(), renderer, last[0], last[1], out);
  previous = CVector3d(out);
  DisplayToWorldAtPointDepth(point.Data(), renderer, now[0], now[1], out);
  current = CVector3d(out);
}

CVector3d PickedInActorFrame(vtkPicker* picker, vtkActor* actor) {
  double picked[3];
  picker->GetPickPosition(picked);
  // The inverse is taken on a copy, so the actor's own transform stays as it is. Without a user
  // transform the copy stays the identity and the point comes back unchanged. With a shift of (10,
  // 0, 0), a pick at (12, 0, 0) gives (2, 0, 0).
  vtkNew<vtkTransform> toActor;
  if (vtkLinearTransform* t = actor->GetUserTransform()) {
    toActor->SetMatrix(t->GetMatrix());
    toActor->Inverse();
  }
  toActor->TransformPoint(picked, picked);
  return CVector3d(picked);
}
