/*
 * Sums the input points, divides by their number and stores the mean as a one-tuple field array
 * next to the passed-through geometry. The plane fitter reads that tuple back as its plane origin.
 */
#include "VtkExtendClass/vtkCenterOfMass.h"

#include <vtkDataSet.h>
#include <vtkDoubleArray.h>
#include <vtkFieldData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>

vtkStandardNewMacro(vtkCenterOfMass);

int vtkCenterOfMass::RequestData(vtkInformation*, vtkInformationVector** inputVector,
                                 vtkInformationVector* outputVector) {
  vtkDataSet* input = vtkDataSet::GetData(inputVector[0], 0);
  vtkPolyData* output = vtkPolyData::GetData(outputVector, 0);
  double centre[3] = {0.0, 0.0, 0.0};
  const vtkIdType count = input ? input->GetNumberOfPoints() : 0;
  for (vtkIdType i = 0; i < count; ++i) {
    double p[3];
    input->GetPoint(i, p);
    for (int k = 0; k < 3; ++k) centre[k] += p[k];
  }
  // No points: the origin, not a division by zero.
  if (count > 0)
    for (double& c : centre) c *= 1.0 / static_cast<double>(count);
  // The copy has to come before the array is added, since a shallow copy replaces the output's
  // field data and would drop it.
  if (input) output->ShallowCopy(input);

  vtkNew<vtkDoubleArray> array;
  array->SetNumberOfComponents(3);
  array->SetName("CenterOfMass");
  array->InsertNextTuple(centre);
  output->GetFieldData()->AddArray(array);
  return 1;
}
