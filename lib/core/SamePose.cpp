/*
 * Compares 4x4 matrices element by element within an absolute tolerance, against each other or the
 * identity.
 */
#include "core/SamePose.h"

#include <cmath>

#include <vtkMatrix4x4.h>

bool IsSamePose(const vtkMatrix4x4* a, const vtkMatrix4x4* b) {
  if (!a || !b) return a == b;
  // The negated <= makes a NaN element count as different; a plain > would let it pass.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::abs(a->GetElement(i, j) - b->GetElement(i, j)) <= kSamePoseTolerance)) return false;
  return true;
}

bool IsUnmovedPose(const vtkMatrix4x4* m) {
  if (!m) return false;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::abs(m->GetElement(i, j) - (i == j ? 1.0 : 0.0)) <= kSamePoseTolerance)) return false;
  return true;
}
