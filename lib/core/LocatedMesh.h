#pragma once

#include "core/MolvraLibExport.h"

class vtkCellLocator;
class vtkPointLocator;
class vtkPolyData;

// Copies the mesh into target, which keeps its identity (actors and filters
// holding it see the new content), and points both locators at it; they are
// built when it has points.
void CopyIntoLocatedMesh(vtkPolyData* target, vtkPolyData* mesh, vtkPointLocator* pointLocator,
                         vtkCellLocator* cellLocator);

// Whether the two meshes hold the same points, cells and point and cell
// arrays, value for value.
MOLVRALIB_API bool SameMeshContent(vtkPolyData* a, vtkPolyData* b);
