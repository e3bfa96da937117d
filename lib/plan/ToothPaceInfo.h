#pragma once

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ToothID.h"

// How a node edit sets paces: 0 by the typed values of each tooth, 1 by a
// reference step (one pair of paces for every tooth).
using TreatmentPaceType = int;
enum : TreatmentPaceType {
  TREATMENT_PACE_BY_VALUE = 0,
  TREATMENT_PACE_BY_REFERENCE_STEP = 1,
};

// A tooth's entry of a node edit.
struct ToothPaceInfo {
  ToothPaceInfo();

  ToothID toothId = kNoTooth;
  vtkSmartPointer<vtkTransform> transform;  // the new placement
  double posPace = 0.25;
  double degreePace = 3.0;
};
