#pragma once

#include "core/MolvraLibExport.h"

class vtkMatrix4x4;

// Whether two placements are one within round-off: each element of the two
// matrices within kSamePoseTolerance (mm for the translation, radians for the
// rotation). A tooth moved by a key and back leaves about 1e-9; the smallest
// step a user gives is 0.01 mm or 0.01 degree (1.7e-4 rad). Null is only the
// same as null.
constexpr double kSamePoseTolerance = 1e-6;
MOLVRALIB_API bool IsSamePose(const vtkMatrix4x4* a, const vtkMatrix4x4* b);
// The same as the identity: not moved from where it was scanned.
MOLVRALIB_API bool IsUnmovedPose(const vtkMatrix4x4* m);
