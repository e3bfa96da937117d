#pragma once

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkRenderWindowInteractor;
class vtkRenderer;

// The interactor's last and current event positions as world points at the
// depth of point in the renderer: the two ends of the mouse's latest step of
// a drag. Without an interactor or a renderer both are left as they are.
MOLVRALIB_API void DragStepAtDepth(vtkRenderWindowInteractor* interactor, vtkRenderer* renderer, const CVector3d& point,
                                   CVector3d& previous, CVector3d& current);
