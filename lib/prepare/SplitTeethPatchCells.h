#pragma once
// What the seed block's patch and drag code share.
#include <chrono>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"

namespace split_teeth {

inline long long Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Exactly the same point (a seed not moved).
inline bool Same(const CVector3d& a, const CVector3d& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The cells of a mesh with a corner inside the box (x0 x1 y0 y1 z0 z1), with
// their own points. Reads the mesh only through the forms that fill the
// caller's buffers, so threads may share it.
vtkSmartPointer<vtkPolyData> CellsInBox(vtkPolyData* mesh, const double box[6]);

}  // namespace split_teeth
