#pragma once

#include <array>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "core/MolvraLibExport.h"
#include "korvel/CVector3d.h"

// The box of a crown in a frame of its own, all in the crown's coordinates:
// the frame's origin is `origin`, its first axis `first`, its second
// `second` made orthogonal to the first, its third their cross product.
struct CrownBox {
  // Corner k lies at the low (bit clear) or high (bit set) end of axis 1
  // (bit 0), axis 2 (bit 1) and axis 3 (bit 2).
  std::array<CVector3d, 8> corners;
  // Where the line through the given point along the first axis meets the
  // box's low and high faces of that axis.
  CVector3d ends[2];
  // The twelve edges: the eight corners and twelve line cells.
  vtkSmartPointer<vtkPolyData> edges;
};

// False, with the box left as it was, for a crown without points or
// directions that make no frame.
MOLVRALIB_API bool MakeCrownBox(vtkPolyData* crown, const CVector3d& origin, const CVector3d& first,
                                const CVector3d& second, const CVector3d& through, CrownBox& box);
