/*
 * Gathers the triangles around the mesh point nearest a centre and averages their normals, by
 * walking outwards over points and the cells that use them. Update hands the members to
 * TravelMeshes, which resets both results first, so a null or empty mesh leaves an empty list and
 * a zero normal. Each pass takes the points the last one found, and the two visited arrays keep
 * the walk from going back.
 */
#include "prepare/CTravelingMeshesWithinRadius.h"

#include <cmath>
#include <vector>

#include <vtkNew.h>

namespace {

// Bounds the walk whatever the radius: the processed points lie at most
// five edges from the start.
constexpr int kPasses = 6;

}  // namespace

void CTravelingMeshesWithinRadius::Update() { TravelMeshes(m_Mesh, m_Center, m_Radius); }

void CTravelingMeshesWithinRadius::TravelMeshes(vtkPolyData* mesh, const CVector3d& center, double radius) {
  m_TraveledCellIds = vtkSmartPointer<vtkIdList>::New();
  m_AverageNormal = CVector3d();
  if (!mesh || mesh->GetNumberOfPoints() < 1) return;
  if (mesh->NeedToBuildCells()) mesh->BuildCells();
  const vtkIdType start = mesh->FindPoint(center[0], center[1], center[2]);
  if (start < 0) return;

  std::vector<char> pointVisited(mesh->GetNumberOfPoints(), 0);
  std::vector<double> length(mesh->GetNumberOfPoints(), 0.0);
  std::vector<char> cellVisited(mesh->GetNumberOfCells(), 0);
  vtkNew<vtkIdList> frontier;
  frontier->InsertNextId(start);
  pointVisited[start] = 1;
  CVector3d normalSum;

  vtkNew<vtkIdList> cells;
  vtkIdType passBegin = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    // Points found in this pass land at passEnd or later and wait for the next one, which keeps
    // the walk ring by ring.
    const vtkIdType passEnd = frontier->GetNumberOfIds();
    for (vtkIdType f = passBegin; f < passEnd; ++f) {
      const vtkIdType a = frontier->GetId(f);
      const CVector3d pa(mesh->GetPoint(a));
      mesh->GetPointCells(a, cells);
      for (vtkIdType c = 0; c < cells->GetNumberOfIds(); ++c) {
        const vtkIdType k = cells->GetId(c);
        if (cellVisited[k]) continue;
        cellVisited[k] = 1;
        m_TraveledCellIds->InsertNextId(k);
        vtkIdType npts;
        const vtkIdType* pts;
        mesh->GetCellPoints(k, npts, pts);
        for (vtkIdType i = 0; i < npts; ++i) {
          const vtkIdType b = pts[i];
          if (pointVisited[b]) continue;
          // A point left outside keeps the last length written; another
          // point may still reach it later.
          length[b] = (pa - CVector3d(mesh->GetPoint(b))).Length() + length[a];
          if (length[b] < radius) {
            pointVisited[b] = 1;
            frontier->InsertUniqueId(b);
          }
        }
        if (npts < 3) continue;
        const CVector3d p0(mesh->GetPoint(pts[0])), p1(mesh->GetPoint(pts[1])), p2(mesh->GetPoint(pts[2]));
        // Both edges are brought to unit length first, so the length of n is the sine of the
        // corner angle and the test rejects thin triangles whatever their size. The rest count
        // equally, large or small.
        CVector3d n = (p1 - p0).UnitVector().CrossVector((p2 - p0).UnitVector());
        if (n.Length() > 1e-5) {
          n.Unit();
          if (!std::isnan(n[0])) normalSum += n;
        }
      }
    }
    passBegin = passEnd;
  }
  if (normalSum.Length() > 1e-5) m_AverageNormal = normalSum.UnitVector();
}
