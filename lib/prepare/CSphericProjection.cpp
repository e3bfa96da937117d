/*
 * Lifts mesh vertices onto a flattened spherical cap, in two passes. Update asks
 * ProjectPointToSphere for the target of each vertex in the listed cells, keeps the accepted ones
 * in a map and then writes them into the mesh's own points. Centre, radius, direction and strength
 * must be set beforehand. Without a mesh, its points or the id list, nothing happens.
 */
#include "prepare/CSphericProjection.h"

#include <cmath>
#include <map>
#include <vector>

#include <vtkPlane.h>
#include <vtkPoints.h>

#include "korvel/CCommonMethod.h"

bool CSphericProjection::ProjectPointToSphere(const CVector3d& p, CVector3d& q, const CVector3d& center, double radius,
                                              const CVector3d& direction) {
  CVector3d foot;
  // The foot lies in the plane through the centre, so its distance from the centre is the point's
  // distance from the axis. VTK expects a unit normal here.
  vtkPlane::ProjectPoint(p.Data(), center.Data(), direction.Data(), foot.Data());
  const double fromAxis = (center - foot).Length();
  const double fromCenter = (center - p).Length();
  if (radius <= fromCenter || radius <= fromAxis) {
    q = p;
    return false;
  }
  // With radius 5 and 3 from the axis the sphere is 4 high. Strength 0.1 puts the target 0.4 above
  // the plane.
  const double height = std::sqrt(radius * radius - fromAxis * fromAxis);
  q = foot + direction * (height * m_Strength);
  // Tiny moves against the direction are allowed; larger ones would dig the
  // dome into the surface it should lift.
  if ((p - q).Length() > 0.01 && CCommonMethod::AngleOfTwoVector(q - p, direction) > 90.0) {
    q = p;
    return false;
  }
  return true;
}

void CSphericProjection::Update() {
  if (!m_Mesh || !m_CellIds || !m_Mesh->GetPoints()) return;
  vtkPolyData* mesh = m_Mesh;
  if (mesh->NeedToBuildCells()) mesh->BuildCells();
  std::vector<char> visited(mesh->GetNumberOfPoints(), 0);
  std::map<vtkIdType, CVector3d> moved;
  for (vtkIdType c = 0; c < m_CellIds->GetNumberOfIds(); ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(m_CellIds->GetId(c), npts, pts);
    for (vtkIdType i = 0; i < npts && i < 3; ++i) {
      if (visited[pts[i]]) continue;
      visited[pts[i]] = 1;
      CVector3d q;
      if (ProjectPointToSphere(CVector3d(mesh->GetPoint(pts[i])), q, m_Center, m_Radius, m_Direction))
        moved[pts[i]] = q;
    }
  }
  for (const auto& [id, q] : moved) mesh->GetPoints()->SetPoint(id, q.Data());
  mesh->GetPoints()->Modified();
}
