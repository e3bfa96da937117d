#pragma once

#include <string>

#include <vtkSmartPointer.h>

#include "korvel/KorvelExport.h"

class vtkIdList;
class vtkPolyData;

// Closes one hole of a triangle mesh with a refined, faired patch (CGAL's
// triangulate_refine_and_fair_hole). The work runs on the cells around the
// rim only, so its cost follows the hole, not the mesh.
class KORVEL_API CGALFillHole {
 public:
  // The hole is given by its rim: the point ids around it in walking order
  // along boundary edges. On success the mesh keeps every point id and
  // position and every cell; the new points are appended (their ids go to
  // newPointIds, may be null) and the new triangles appended after the
  // polygons. False, with the mesh untouched, when the rim is not exactly
  // one hole's whole boundary, when the cells around it do not form an
  // oriented manifold, or when CGAL finds no patch. `folder` is not used:
  // nothing is written anywhere.
  static bool FillHoles_Fair(const std::string& folder, vtkPolyData* mesh, vtkIdList* rim, vtkIdList* newPointIds);

  // The rim's ids that lie on a boundary edge of the mesh, in their order,
  // each once. Changes nothing.
  static vtkSmartPointer<vtkIdList> FilterHoleBoundary(vtkPolyData* mesh, vtkIdList* rim);
};
