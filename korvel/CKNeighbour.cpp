/*
 * Collects the points that can be reached from a start point along mesh edges within a radius,
 * using Dijkstra's algorithm with a priority queue. As each point is settled, the cells around it
 * are gathered and their area normals summed, and the sum is scaled to unit length at the end. Run
 * replaces the results of the previous run before it checks its input, so a failed run leaves them
 * empty.
 */
#include "korvel/CKNeighbour.h"

#include <cmath>
#include <functional>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <vtkCellArray.h>
#include <vtkNew.h>

namespace {

double Distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Twice the area times the unit normal of a polygon (fan from its first point).
void AddAreaNormal(vtkPolyData* mesh, vtkIdType npts, const vtkIdType* pts, double sum[3]) {
  if (npts < 3) return;
  double p0[3], p1[3], p2[3];
  mesh->GetPoint(pts[0], p0);
  // A unit square in the xy plane splits into two triangles that each add 1 to z, giving 2, twice
  // its area. Larger cells therefore weigh more in the summed normal.
  for (vtkIdType i = 1; i + 1 < npts; ++i) {
    mesh->GetPoint(pts[i], p1);
    mesh->GetPoint(pts[i + 1], p2);
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    sum[0] += u[1] * v[2] - u[2] * v[1];
    sum[1] += u[2] * v[0] - u[0] * v[2];
    sum[2] += u[0] * v[1] - u[1] * v[0];
  }
}

}  // namespace

CKNeighbour::CKNeighbour()
    : m_Normal{0.0, 0.0, 0.0},
      m_TraveledPtIds(vtkSmartPointer<vtkIdList>::New()),
      m_TraveledCellIds(vtkSmartPointer<vtkIdList>::New()) {}

bool CKNeighbour::Run() {
  m_TraveledPtIds = vtkSmartPointer<vtkIdList>::New();
  m_TraveledCellIds = vtkSmartPointer<vtkIdList>::New();
  m_Normal[0] = m_Normal[1] = m_Normal[2] = 0.0;
  if (!m_Mesh || m_StartPointId < 0 || m_StartPointId >= m_Mesh->GetNumberOfPoints()) return false;
  // Written as a negation so that a NaN radius ends here too, as a successful run with empty
  // results. A radius of 0 goes on and yields the start point with its cells.
  if (!(m_Radius >= 0.0)) return true;
  vtkPolyData* mesh = m_Mesh;
  // GetPointCells builds the links itself when they are missing.
  if (mesh->NeedToBuildCells()) mesh->BuildCells();

  // Tentative distances of the points met so far; a brush region is small
  // next to the mesh, so a map beats arrays over every point.
  std::unordered_map<vtkIdType, double> distance;
  std::unordered_set<vtkIdType> settled;
  using Entry = std::pair<double, vtkIdType>;
  // Smallest distance first; equal distances are ordered by point id, so the order of the results
  // is repeatable.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  distance[m_StartPointId] = 0.0;
  queue.emplace(0.0, m_StartPointId);

  std::unordered_set<vtkIdType> cellSeen;
  vtkNew<vtkIdList> cells;
  double pa[3], pb[3];
  while (!queue.empty()) {
    const auto [d, a] = queue.top();
    queue.pop();
    // A point may be queued several times as shorter paths turn up. If it was queued at 5.0 and
    // later at 3.0, the 3.0 entry settles it and the 5.0 one is dropped here.
    if (!settled.insert(a).second) continue;
    m_TraveledPtIds->InsertNextId(a);
    mesh->GetPoint(a, pa);
    mesh->GetPointCells(a, cells);
    for (vtkIdType c = 0; c < cells->GetNumberOfIds(); ++c) {
      const vtkIdType cellId = cells->GetId(c);
      vtkIdType npts;
      const vtkIdType* pts;
      mesh->GetCellPoints(cellId, npts, pts);
      // A cell is met again from each of its settled points but must count once in the normal. One
      // settled point is enough, so cells at the rim can reach beyond the radius.
      if (cellSeen.insert(cellId).second) {
        m_TraveledCellIds->InsertNextId(cellId);
        double sum[3] = {0.0, 0.0, 0.0};
        AddAreaNormal(mesh, npts, pts, sum);
        for (int k = 0; k < 3; ++k) m_Normal[k] += sum[k];
      }
      // The edge neighbours of a in this cell: its predecessor and successor.
      for (vtkIdType i = 0; i < npts; ++i) {
        if (pts[i] != a) continue;
        for (const vtkIdType b : {pts[(i + 1) % npts], pts[(i + npts - 1) % npts]}) {
          if (b == a || settled.count(b)) continue;
          mesh->GetPoint(b, pb);
          const double db = d + Distance(pa, pb);
          // The limit applies to the path length: with a radius of 2, edges of 1.5 and 1.0 in a
          // row give 2.5 and end the path, even if the straight distance is shorter.
          if (db > m_Radius) continue;
          auto it = distance.find(b);
          if (it == distance.end() || db < it->second) {
            distance[b] = db;
            queue.emplace(db, b);
          }
        }
      }
    }
  }
  const double length = std::sqrt(m_Normal[0] * m_Normal[0] + m_Normal[1] * m_Normal[1] + m_Normal[2] * m_Normal[2]);
  // Without cells, or when their normals cancel out, the normal stays zero instead of being
  // divided by zero.
  for (double& v : m_Normal) v = length > 0.0 ? v / length : 0.0;
  return true;
}
