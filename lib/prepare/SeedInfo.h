#pragma once

#include <vtkActor.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/ToothID.h"
#include "korvel/CVector3d.h"

// One seed of a jaw, or one of its six reference points (tooth id -1, no
// marker). A copy shares the VTK objects with the original.
struct SeedInfo {
  ToothID toothId = 0;
  int toothType = -1;  // 0 for every seed the segmentation block makes
  CVector3d seedPoint;
  vtkSmartPointer<vtkPoints> boundaryPoints;  // crown boundary, filled by the segmentation
  vtkSmartPointer<vtkActor> sphereActor;      // the seed's marker in the 3-D view
  vtkSmartPointer<vtkPolyData> crown;         // the segmented crown
  CVector3d axis1, axis2, axis3;              // tooth frame: mesio-distal, second, vertical
};
