#pragma once

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkActor;
class vtkPicker;
class vtkRenderWindowInteractor;
class vtkRenderer;

// The interactor's last and current event positions as world points at the
// depth of point in the renderer: the two ends of the mouse's latest step of
// a drag. Without an interactor or a renderer both are left as they are.
MOLVRALIB_API void DragStepAtDepth(vtkRenderWindowInteractor* interactor, vtkRenderer* renderer, const CVector3d& point,
                                   CVector3d& previous, CVector3d& current);

// The picker's last pick position in the actor's own coordinates (its user
// transform undone).
MOLVRALIB_API CVector3d PickedInActorFrame(vtkPicker* picker, vtkActor* actor);
