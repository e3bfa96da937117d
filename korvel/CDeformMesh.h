#pragma once

#include <vtkIdList.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CVector3d.h"
#include "korvel/KorvelExport.h"

// Moves a region of a mesh in place so that handle points travel by a given
// displacement, the region's border stays where it is and the points between
// blend smoothly. Every region point moves along the displacement by a
// weight w in [0, 1]: the handles by 1, the border by 0, the rest by the
// smoothstep of the harmonic interpolation between them (graph Laplacian
// with unit edge weights, solved with Eigen's SimplicialLDLT). Unit weights
// keep the discrete maximum principle, so the weights never overshoot and a
// rise falls off monotonically towards the border.
class KORVEL_API CDeformMesh {
 public:
  // The mesh changed by Deform (not copied).
  void SetPolyData(vtkSmartPointer<vtkPolyData> mesh) { m_Mesh = mesh; }
  vtkSmartPointer<vtkPolyData> GetPolyData() const { return m_Mesh; }

  // The region is the set of points of regionCells; its border are the
  // points on edges that fewer or more than two region cells share (the
  // region's rim and the mesh's own border). Handles outside the region are
  // not moved; a handle on the border moves with the handles. The radius is
  // the brush radius the region was found with; the weights do not need it.
  // Returns false and leaves the mesh unchanged without a mesh, handles or
  // region, when the solve fails, or when a region triangle would turn over
  // (its normal would leave the half space of its old normal).
  bool Deform(vtkIdList* handleIds, vtkIdList* regionCells, double radius, const CVector3d& disp);

 private:
  vtkSmartPointer<vtkPolyData> m_Mesh;
};
