#include "core/MouseDrag.h"

#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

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
