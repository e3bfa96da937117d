#pragma once

#include <map>

#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

class vtkActor;

// Moves the meshes of a handle's parts from the unit frame into the pose
// (origin, x and y axes): each part then shows its moved mesh itself, not its
// builder's output again.
MOLVRALIB_API void BakePartsIntoPose(const std::map<int, vtkSmartPointer<vtkActor>>& parts, const CVector3d& origin,
                                     const CVector3d& xAxis, const CVector3d& yAxis);
