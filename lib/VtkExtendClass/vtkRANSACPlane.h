#pragma once

#include <vtkPlane.h>
#include <vtkPolyDataAlgorithm.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"

// A plane fitted to a point set by random sampling and consensus. Each trial
// samples SampleSize distinct points with vtkMath::Random (never seeded here,
// so consecutive runs continue one sequence), puts the plane through the
// centre of mass of the whole input with the normal of least scatter of the
// sample, and counts the points strictly closer than InlierDistance; the
// first trial with the most inliers wins. The output is a vtkPlaneSource
// square in that plane with the field arrays "BestFitPlaneNormal" and
// "BestFitPlaneOrigin" (3 doubles each). Port 0 takes any vtkPointSet. Without any inlier the plane is a
// new vtkPlane's: normal (0, 0, 1) through the origin.
class MOLVRALIB_API vtkRANSACPlane : public vtkPolyDataAlgorithm {
 public:
  static vtkRANSACPlane* New();
  vtkTypeMacro(vtkRANSACPlane, vtkPolyDataAlgorithm);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  virtual void SetInlierDistance(double distance);
  virtual double GetInlierDistance() { return InlierDistance; }
  // Stores the count truncated toward zero.
  virtual void SetTrialCount(double count);
  virtual double GetTrialCount() { return static_cast<double>(TrialCount); }
  virtual void SetStopFraction(double fraction);
  virtual double GetStopFraction() { return StopFraction; }

 protected:
  vtkRANSACPlane() = default;
  ~vtkRANSACPlane() override = default;

  int FillInputPortInformation(int port, vtkInformation* info) override;
  int RequestData(vtkInformation* request, vtkInformationVector** inputVector,
                  vtkInformationVector* outputVector) override;

  double InlierDistance = 1.0;
  unsigned int TrialCount = 10;
  int SampleSize = 3;
  double StopFraction = 1.0;
  vtkSmartPointer<vtkPlane> BestPlane;

 private:
  vtkRANSACPlane(const vtkRANSACPlane&) = delete;
  void operator=(const vtkRANSACPlane&) = delete;
};
