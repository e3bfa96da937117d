#pragma once

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "korvel/CVector3d.h"
#include "tests/support/SyntheticTeeth.h"

namespace molvra::test {

// The synthetic jaws placed as the orientation step leaves a case: incisors
// toward +z, the upper jaw toward +y, the frame's origin in the middle of
// both jaws' boxes. The generator's upper jaw is first lifted 14 mm above the
// lower one (incisor tips 4 mm apart), then (x, y, z) -> (-x, z, y) turns the
// generator's frame (incisors +y, upper jaw +z) into the step's.
struct OrientedJaws {
  SyntheticJaw jaw[2];                         // 0 upper, 1 lower; generator's frame
  vtkSmartPointer<vtkTransform> placement[2];  // generator's frame -> orientation frame
  vtkSmartPointer<vtkPolyData> mesh[2];        // the jaw meshes placed

  CVector3d Point(int arch, const CVector3d& p) const;
  CVector3d Direction(int arch, const CVector3d& d) const;
  vtkSmartPointer<vtkPolyData> Placed(int arch, vtkPolyData* mesh) const;
};

OrientedJaws MakeOrientedJaws(int jawTriangles);

// The placements for jaw meshes of the generator's frame (as the scans of the
// demo store's scans-only case are), computed from the two meshes.
void OrientationPlacements(vtkPolyData* upper, vtkPolyData* lower, vtkSmartPointer<vtkTransform> out[2]);

}  // namespace molvra::test
