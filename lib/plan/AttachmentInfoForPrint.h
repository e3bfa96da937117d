#pragma once

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/ToothID.h"

// An attachment as shown at a stage, its mesh placed there (an own copy).
// The print export cuts the kinds flagged isCutIntoTooth into the tooth
// instead of adding them.
struct AttachmentInfoForPrint {
  ToothID toothId = kNoTooth;
  vtkSmartPointer<vtkPolyData> shape;
  bool isCutIntoTooth = false;
};
