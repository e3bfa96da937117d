#pragma once

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/KorvelExport.h"

// Quadric-error edge collapse (Garland-Heckbert plane quadrics) of an
// oriented, manifold triangle surface down to a triangle budget.
//
// The surface is cut into slabs along its longest extent, by triangle
// centroid; each slab is reduced on its own thread with its edges along the
// cuts held fixed (neither collapsed nor moved), and the slabs are joined
// again along those edges. A collapse never takes a slab below its share of
// the budget, so the result has exactly `targetTriangles` triangles however
// many slabs there are, whenever the surface can be reduced that far.
class KORVEL_API CQuadricReduction {
 public:
  // slabs: 1 for one serial run, 0 for one per hardware thread (at most 16,
  // and at least 20,000 triangles each). keepBorder holds the border edges
  // fixed as the cuts are (the result has the input's border exactly).
  // Returns a new mesh of float points and triangles; the input unchanged
  // when it has no more than the budget; null when the input is not an
  // oriented manifold triangle surface (the caller reduces it another way).
  static vtkSmartPointer<vtkPolyData> Reduce(vtkPolyData* mesh, vtkIdType targetTriangles, int slabs = 0,
                                             bool keepBorder = false);
  // Reduce in slabs, a mesh that is no oriented manifold first made one on
  // the triangles as read (CPolydataMethods::OrientedManifoldCopy's mending:
  // repeated triangles kept once, pieces oriented, points split where fans
  // meet), so that the mesh is read once and no mended copy is written and
  // read again. mendSeconds (when given) gets the mending's time. Null when
  // the mending leaves no oriented manifold; the mended surface when it is
  // within the budget.
  static vtkSmartPointer<vtkPolyData> ReduceMended(vtkPolyData* mesh, vtkIdType targetTriangles,
                                                   bool keepBorder = false, double* mendSeconds = nullptr);
};
