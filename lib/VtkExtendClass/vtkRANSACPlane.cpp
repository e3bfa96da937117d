/*
 * Fits a plane to a point set by repeated random trials and outputs a square lying in it. The
 * setters store the parameters and mark the filter modified. RequestData then draws a sample per
 * trial, gets the origin from CentreOfMass and the normal from LeastScatterNormal, counts the near
 * points and keeps the best pair in BestPlane, from which the square and the two field arrays are
 * made.
 */
#include "VtkExtendClass/vtkRANSACPlane.h"

#include <set>

#include <vtkAlgorithm.h>
#include <vtkDoubleArray.h>
#include <vtkFieldData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPlaneSource.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>

#include "VtkExtendClass/vtkCenterOfMass.h"

vtkStandardNewMacro(vtkRANSACPlane);

void vtkRANSACPlane::PrintSelf(ostream& os, vtkIndent indent) { vtkAlgorithm::PrintSelf(os, indent); }

void vtkRANSACPlane::SetInlierDistance(double distance) {
  if (InlierDistance == distance) return;
  InlierDistance = distance;
  Modified();
}

void vtkRANSACPlane::SetTrialCount(double count) {
  // The test is against the stored whole number: after 10, a count of 10.5 passes it, stores 10
  // again and still calls Modified().
  if (static_cast<double>(TrialCount) == count) return;
  // A negative or non-finite count runs no trial.
  TrialCount = count >= 1.0 && count < 4294967296.0 ? static_cast<unsigned int>(count) : 0u;
  Modified();
}

void vtkRANSACPlane::SetStopFraction(double fraction) {
  if (StopFraction == fraction) return;
  StopFraction = fraction;
  Modified();
}

int vtkRANSACPlane::FillInputPortInformation(int port, vtkInformation* info) {
  // vtkAlgorithm's own answer is an error and 0 for every port; the one input
  // port takes any point set.
  if (port != 0) return 0;
  info->Set(vtkAlgorithm::INPUT_REQUIRED_DATA_TYPE(), "vtkPointSet");
  return 1;
}

namespace {

// The centre the centre-of-mass filter gives for the whole input.
void CentreOfMass(vtkPointSet* input, double centre[3]) {
  // The centre-of-mass filter takes poly data; any point set is given to it
  // through its points alone.
  vtkNew<vtkPolyData> points;
  points->SetPoints(input->GetPoints());
  vtkNew<vtkCenterOfMass> filter;
  filter->SetInputData(points);
  filter->Update();
  filter->GetOutput()->GetFieldData()->GetArray("CenterOfMass")->GetTuple(0, centre);
}

// The eigenvector of the smallest eigenvalue of the sample's scatter about c.
void LeastScatterNormal(vtkPoints* sample, const double c[3], double normal[3]) {
  double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  const vtkIdType n = sample->GetNumberOfPoints();
  for (vtkIdType i = 0; i < n; ++i) {
    double p[3];
    sample->GetPoint(i, p);
    const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m[r][k] += d[r] * d[k];
  }
  // Dividing by n - 1 scales the eigenvalues and leaves the eigenvectors as they are; the test
  // avoids a division by zero for a single point.
  if (n > 1)
    for (auto& row : m)
      for (double& v : row) v /= static_cast<double>(n - 1);
  double* rows[3] = {m[0], m[1], m[2]};
  double values[3];
  double v[3][3];
  double* vectors[3] = {v[0], v[1], v[2]};
  vtkMath::Jacobi(rows, values, vectors);
  // Jacobi sorts the eigenvalues in decreasing order and puts the eigenvectors in the columns, so
  // column 2 belongs to the smallest one.
  for (int k = 0; k < 3; ++k) normal[k] = v[k][2];
}

}  // namespace

int vtkRANSACPlane::RequestData(vtkInformation*, vtkInformationVector** inputVector,
                                vtkInformationVector* outputVector) {
  vtkPointSet* input = vtkPointSet::GetData(inputVector[0], 0);
  vtkPolyData* output = vtkPolyData::GetData(outputVector, 0);
  const vtkIdType count = input ? input->GetNumberOfPoints() : 0;
  // A new plane for each run, so that no result of an earlier run survives when no trial finds an
  // inlier.
  BestPlane = vtkSmartPointer<vtkPlane>::New();
  vtkIdType most = 0;

  for (unsigned int trial = 0; trial < TrialCount && count > 0; ++trial) {
    std::set<vtkIdType> ids;
    // The set refuses repeated ids, so with fewer points than SampleSize it could not fill and the
    // loop would not end; the sample then stays empty.
    if (count >= SampleSize)
      while (static_cast<int>(ids.size()) < SampleSize) ids.insert(static_cast<vtkIdType>(vtkMath::Random(0, count)));
    vtkNew<vtkPoints> sample;
    for (vtkIdType id : ids) sample->InsertNextPoint(input->GetPoint(id));

    double origin[3];
    CentreOfMass(input, origin);
    double normal[3];
    LeastScatterNormal(sample, origin, normal);

    vtkIdType inliers = 0;
    for (vtkIdType i = 0; i < count; ++i)
      if (vtkPlane::DistanceToPlane(input->GetPoint(i), normal, origin) < InlierDistance) ++inliers;
    if (inliers > most) {
      most = inliers;
      BestPlane->SetNormal(normal);
      BestPlane->SetOrigin(origin);
    }
    // Tested after the best plane is updated, so the trial that ends the search can still win.
    // With 100 points and a fraction of 0.8, 81 inliers stop it and 80 do not; at the default 1.0
    // all trials run.
    if (static_cast<double>(inliers) > static_cast<double>(count) * StopFraction) break;
  }

  vtkNew<vtkPlaneSource> square;
  square->SetNormal(BestPlane->GetNormal());
  square->SetCenter(BestPlane->GetOrigin());
  square->Update();
  output->ShallowCopy(square->GetOutput());

  const char* names[2] = {"BestFitPlaneNormal", "BestFitPlaneOrigin"};
  double* values[2] = {BestPlane->GetNormal(), BestPlane->GetOrigin()};
  for (int k = 0; k < 2; ++k) {
    vtkNew<vtkDoubleArray> array;
    array->SetNumberOfComponents(3);
    array->SetName(names[k]);
    array->InsertNextTuple(values[k]);
    output->GetFieldData()->AddArray(array);
  }
  return 1;
}
