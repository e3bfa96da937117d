#pragma once

#include <string>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/KorvelExport.h"

// The printable piece of an undercut fill: the gum's open undercut patch made
// into a closed solid of its own. The patch is mended first with CGAL's
// polygon mesh processing: coincident points merged, faces with fewer than
// three distinct corners and repeated faces (either way round) dropped, the
// faces oriented alike (each connected part keeps the facing most of its
// area had; a non-manifold corner or edge is split), polygons split into
// triangles and zero-area triangles removed. The mended patch is then raised
// `lift` along its point normals and joined by a rim wall to a copy sunk as
// far, so that the piece shares no point with the gum it lies on: every
// connected part is a closed, consistently oriented manifold.
//
// Build gives null, with the reason in `error`, when no patch is given, a
// point is not finite, nothing is left after mending, the faces cannot be
// made one oriented surface or triangles, or a point has no normal to lift
// it along. No shared state: any thread may call it.
class KORVEL_API CUndercutPiece {
 public:
  static vtkSmartPointer<vtkPolyData> Build(vtkPolyData* patch, double lift, std::string* error = nullptr);
};
