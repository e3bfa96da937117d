/*
 * Builds one rigid transform per jaw and applies it to meshes, points and directions.
 * MakeOrientedJaws makes both jaws first, because the transforms are centred on the union of their
 * bounds, then fills the placements, which Placed, Point and Direction read.
 */
#include "tests/support/OrientedJaws.h"

#include <vtkTransformPolyDataFilter.h>

#include <algorithm>

namespace molvra::test {

namespace {
constexpr double kUpperLift = 14.0;
}

void OrientationPlacements(vtkPolyData* upper, vtkPolyData* lower, vtkSmartPointer<vtkTransform> out[2]) {
  double a[6], b[6];
  upper->GetBounds(a);
  lower->GetBounds(b);
  // Both boxes in the lifted generator frame.
  a[4] += kUpperLift;
  a[5] += kUpperLift;
  // VTK bounds run xmin, xmax, ymin, ymax, zmin, zmax, so this is the middle of the union of the
  // two boxes.
  const double centre[3] = {0.5 * (std::min(a[0], b[0]) + std::max(a[1], b[1])),
                            0.5 * (std::min(a[2], b[2]) + std::max(a[3], b[3])),
                            0.5 * (std::min(a[4], b[4]) + std::max(a[5], b[5]))};
  // Row-major with determinant +1, a proper rotation, so triangle winding and outward normals
  // survive.
  const double turn[16] = {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  for (int arch = 0; arch < 2; ++arch) {
    auto t = vtkSmartPointer<vtkTransform>::New();
    // Post-multiplying applies the steps in the order written. With centre (0, 0, 10), upper point
    // (1, 2, 3) is lifted to z = 17, shifted to (1, 2, 7) and turned to (-1, 7, 2).
    t->PostMultiply();
    if (arch == 0) t->Translate(0, 0, kUpperLift);
    t->Translate(-centre[0], -centre[1], -centre[2]);
    t->Concatenate(turn);
    t->Update();
    out[arch] = t;
  }
}

OrientedJaws MakeOrientedJaws(int jawTriangles) {
  OrientedJaws jaws;
  jaws.jaw[0] = MakeSyntheticJaw(jawTriangles, 0);
  jaws.jaw[1] = MakeSyntheticJaw(jawTriangles, 1);
  OrientationPlacements(jaws.jaw[0].mesh, jaws.jaw[1].mesh, jaws.placement);
  for (int arch = 0; arch < 2; ++arch) jaws.mesh[arch] = jaws.Placed(arch, jaws.jaw[arch].mesh);
  return jaws;
}

CVector3d OrientedJaws::Point(int arch, const CVector3d& p) const {
  double out[3];
  placement[arch]->TransformPoint(p.Data(), out);
  return CVector3d(out[0], out[1], out[2]);
}

CVector3d OrientedJaws::Direction(int arch, const CVector3d& d) const {
  double out[3];
  // TransformVector leaves out the translation, so lift and centring do not affect directions.
  placement[arch]->TransformVector(d.Data(), out);
  return CVector3d(out[0], out[1], out[2]);
}

vtkSmartPointer<vtkPolyData> OrientedJaws::Placed(int arch, vtkPolyData* mesh) const {
  auto filter = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
  filter->SetInputData(mesh);
  filter->SetTransform(placement[arch]);
  filter->Update();
  return filter->GetOutput();
}

}  // namespace molvra::test
