#pragma once

#include <vtkPolyDataAlgorithm.h>

#include "core/MolvraLibExport.h"

// The unweighted mean of the input's points as the one tuple of the field
// array "CenterOfMass" (3 doubles); the input's data pass through as a
// shallow copy. An input without points gives the origin.
class MOLVRALIB_API vtkCenterOfMass : public vtkPolyDataAlgorithm {
 public:
  static vtkCenterOfMass* New();
  vtkTypeMacro(vtkCenterOfMass, vtkPolyDataAlgorithm);

 protected:
  vtkCenterOfMass() = default;
  ~vtkCenterOfMass() override = default;

  int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                  vtkInformationVector* outputVector) override;

 private:
  vtkCenterOfMass(const vtkCenterOfMass&) = delete;
  void operator=(const vtkCenterOfMass&) = delete;
};
