#include "core/LocatedMesh.h"

#include <vtkCellLocator.h>
#include <vtkPointLocator.h>
#include <vtkPolyData.h>

void CopyIntoLocatedMesh(vtkPolyData* target, vtkPolyData* mesh, vtkPointLocator* pointLocator,
                         vtkCellLocator* cellLocator) {
  target->DeepCopy(mesh);
  pointLocator->SetDataSet(target);
  cellLocator->SetDataSet(target);
  if (target->GetNumberOfPoints() > 0) {
    pointLocator->BuildLocator();
    cellLocator->BuildLocator();
  }
}
