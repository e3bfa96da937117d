/*
 * Gives each entry its own identity transform, set to post-multiply.
 */
#include "plan/ToothPaceInfo.h"

ToothPaceInfo::ToothPaceInfo() : transform(vtkSmartPointer<vtkTransform>::New()) { transform->PostMultiply(); }
