#pragma once

#include <map>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ToothID.h"

// One tooth of a key stage: its placement (the transform of its frame) and the
// paces of the interval that ends at this stage.
struct ToothNodeInfo {
  ToothNodeInfo();

  ToothID toothId = kNoTooth;
  vtkSmartPointer<vtkTransform> transform;
  int isPullOut = 0;
  double posPace = 0.25;    // mm per stage
  double degreePace = 3.0;  // degrees per stage
};

// A key stage of a plan. Copies share the transform objects; DeepCopy makes
// new ones with the same matrices.
struct NodeStru {
  void DeepCopy(const NodeStru& source);

  int step = 0;
  std::map<ToothID, ToothNodeInfo> teeth;
};
