/*
 * Runs the mesh through a transform filter and returns a deep copy, so the result shares no arrays
 * with the filter's output.
 */
#include "core/TransformedMesh.h"

#include <vtkAbstractTransform.h>
#include <vtkPolyData.h>
#include <vtkTransformFilter.h>

vtkSmartPointer<vtkPolyData> TransformedCopy(vtkPolyData* mesh, vtkAbstractTransform* transform) {
  auto filter = vtkSmartPointer<vtkTransformFilter>::New();
  filter->SetInputData(mesh);
  filter->SetTransform(transform);
  filter->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(filter->GetOutput());
  return out;
}
