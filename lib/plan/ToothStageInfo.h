#pragma once

#include <map>

#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/ToothID.h"

// The generated stages of one tooth: its placement at every stage 0 ... last.
struct ToothStageInfo {
  ToothID toothId = kNoTooth;
  int isPullOut = 0;  // from the last node
  std::map<int, vtkSmartPointer<vtkTransform>> stageTransforms;
  int stageRangeBegin = -1;
  int stageRangeEnd = -1;
  int minimumStepNum = 0;  // the stages this tooth alone needs in the interval counted last
};
