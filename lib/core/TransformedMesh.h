#pragma once

#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

class vtkAbstractTransform;
class vtkPolyData;

// A copy of the mesh moved by the transform.
MOLVRALIB_API vtkSmartPointer<vtkPolyData> TransformedCopy(vtkPolyData* mesh, vtkAbstractTransform* transform);
