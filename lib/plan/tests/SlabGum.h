#pragma once

#include <vtkCleanPolyData.h>
#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTriangleFilter.h>

#include "anatomy/GingivaObject.h"
#include "core/MolvraData.h"

// The export prints no crowns without a gum: jaws built from crowns alone get
// a closed slab of 12 triangles at height y, away from every tooth.
inline void GiveSlabGum(MolvraData& data, ArchType jaw, double y) {
  vtkNew<vtkCubeSource> slab;
  slab->SetBounds(-5.0, 5.0, y, y + 3.0, -5.0, 5.0);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(slab->GetOutputPort());
  vtkNew<vtkCleanPolyData> joined;
  joined->SetInputConnection(triangles->GetOutputPort());
  joined->Update();
  data.GetGingivaObject(jaw)->GetGingivaPolyData(false)->DeepCopy(joined->GetOutput());
}
