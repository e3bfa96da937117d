/*
 * Refines an area of a triangle mesh in place: triangles above an area threshold are cut into
 * four, then edges that fail a circumcircle test are flipped. DivideCells walks a list of cell ids
 * that it lengthens as it goes, and SplitNeighbour cuts the triangle across a new midpoint so that
 * both sides share it. FlipPhase runs only after a division and passes recorded edges to FlipEdge.
 * All steps share the mesh, its point-to-cell links, the areas in its cell scalars and the id
 * list. The point locator must already number its points as the mesh does.
 */
#include "prepare/CSubdivideCells.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include <vtkCellData.h>
#include <vtkCellType.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkTransform.h>
#include <vtkTriangle.h>

#include "korvel/CTransformAssistant.h"
#include "korvel/CVector3d.h"

namespace {

// The smaller id comes first, so both directions of an edge give one key: (12, 3) and (3, 12) are
// both "3&12". FlipPhase splits the key at the '&' to get the ids back.
std::string EdgeKey(vtkIdType a, vtkIdType b) {
  return a < b ? std::to_string(a) + "&" + std::to_string(b) : std::to_string(b) + "&" + std::to_string(a);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool Uses(vtkPolyData* mesh, vtkIdType cell, vtkIdType point) {
  vtkIdType npts;
  const vtkIdType* pts;
  mesh->GetCellPoints(cell, npts, pts);
  for (vtkIdType i = 0; i < npts; ++i)
    if (pts[i] == point) return true;
  return false;
}

// Needs the links to be up to date, since VTK finds the cells on an edge through them. Returns -1
// on a border edge.
vtkIdType FirstEdgeNeighbour(vtkPolyData* mesh, vtkIdType cell, vtkIdType a, vtkIdType b) {
  vtkNew<vtkIdList> neighbours;
  mesh->GetCellEdgeNeighbors(cell, a, b, neighbours);
  return neighbours->GetNumberOfIds() > 0 ? neighbours->GetId(0) : -1;
}

}  // namespace

void CSubdivideCells::Update() { DivideCells(m_AreaThreshold); }

void CSubdivideCells::SetEdgeCells(vtkIdType a, vtkIdType b, const CellPair& cells) {
  if (a != b) m_EdgeCells[EdgeKey(a, b)] = cells;
}

// An edge without a record gives (-1, -1), which FlipEdge uses to tell that there is nothing to
// update.
CSubdivideCells::CellPair CSubdivideCells::GetEdgeCells(vtkIdType a, vtkIdType b) const {
  const auto it = m_EdgeCells.find(EdgeKey(a, b));
  return it == m_EdgeCells.end() ? CellPair(-1, -1) : it->second;
}

// Half the length of the cross product of two sides. Cells with fewer than three points count as
// 0.
double CSubdivideCells::CellArea(vtkIdType cellId) const {
  vtkIdType npts;
  const vtkIdType* pts;
  m_Mesh->GetCellPoints(cellId, npts, pts);
  if (npts < 3) return 0.0;
  double p0[3], p1[3], p2[3], n[3];
  m_Mesh->GetPoint(pts[0], p0);
  m_Mesh->GetPoint(pts[1], p1);
  m_Mesh->GetPoint(pts[2], p2);
  vtkTriangle::ComputeNormalDirection(p0, p1, p2, n);
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The cache lives in the cell scalars, one value per cell, with -1 for an area not yet computed.
// An existing array with one component and the right length is used as it stands.
vtkDataArray* CSubdivideCells::AreaScalars() {
  vtkDataArray* areas = m_Mesh->GetCellData()->GetScalars();
  if (!areas || areas->GetNumberOfComponents() != 1 || areas->GetNumberOfTuples() != m_Mesh->GetNumberOfCells()) {
    // Without the cache (or with one of another size) every area is unknown.
    vtkNew<vtkFloatArray> fresh;
    fresh->SetNumberOfTuples(m_Mesh->GetNumberOfCells());
    fresh->Fill(-1.0);
    // The cell data takes its own reference, which keeps the array alive after the local pointer
    // goes out of scope.
    m_Mesh->GetCellData()->SetScalars(fresh);
    areas = fresh;
  }
  return areas;
}

double CSubdivideCells::CachedArea(vtkIdType cellId) {
  vtkDataArray* areas = AreaScalars();
  double area = areas->GetTuple1(cellId);
  if (area == -1.0) {
    area = CellArea(cellId);
    areas->SetTuple1(cellId, area);
  }
  return area;
}

// Must follow each cell insertion directly. If the array fell behind the number of cells,
// AreaScalars would replace it and every known area would be lost.
void CSubdivideCells::AppendCellArea(vtkIdType cellId) {
  vtkDataArray* areas = m_Mesh->GetCellData()->GetScalars();
  areas->InsertTuple1(cellId, CellArea(cellId));
}

void CSubdivideCells::UpdateCellArea(vtkIdType cellId) {
  m_Mesh->GetCellData()->GetScalars()->SetTuple1(cellId, CellArea(cellId));
}

void CSubdivideCells::AddLink(vtkIdType pointId, vtkIdType cellId) {
  // A link list has no spare room once it has been resized, so grow it for
  // every reference added.
  m_Mesh->ResizeCellList(pointId, 1);
  m_Mesh->AddReferenceToCell(pointId, cellId);
}

// Cuts nb in two at m, the midpoint of its edge e0-e1, and joins m to the opposite point o. The
// triangle being divided runs e0 to e1, so a consistently wound nb runs (o, e1, e0). With e0 = 1,
// e1 = 2, o = 7 and m = 9, edge 0 turns nb into (7, 9, 1) and adds (9, 7, 2).
void CSubdivideCells::SplitNeighbour(vtkIdType nb, vtkIdType e0, vtkIdType e1, vtkIdType m, int edge,
                                     std::map<vtkIdType, bool>& inArea) {
  vtkIdType npts;
  const vtkIdType* pts;
  m_Mesh->GetCellPoints(nb, npts, pts);
  vtkIdType o = -1;
  for (vtkIdType i = 0; i < npts; ++i)
    if (pts[i] != e0 && pts[i] != e1) o = pts[i];
  if (o < 0) return;
  // Which edge point nb keeps follows the edge's place in the triangle
  // being divided, so that both halves keep nb's winding.
  vtkIdType kept, dropped, half[3];
  switch (edge) {
    case 0:  // (p0, p1)
      kept = e0, dropped = e1;
      half[0] = m, half[1] = o, half[2] = e1;
      break;
    case 1:  // (p1, p2)
      kept = e0, dropped = e1;
      half[0] = o, half[1] = e1, half[2] = m;
      break;
    default:  // (p2, p0)
      kept = e1, dropped = e0;
      half[0] = m, half[1] = e0, half[2] = o;
      break;
  }
  const vtkIdType nbPoints[3] = {o, m, kept};
  const vtkIdType nbPointsLast[3] = {o, kept, m};
  m_Mesh->ReplaceCell(nb, 3, edge == 2 ? nbPointsLast : nbPoints);
  // ReplaceCell leaves the links alone, so they are corrected by hand: the dropped point loses nb
  // and m gains it, while o and the kept point still use it. The inserted half gets its links from
  // VTK.
  m_Mesh->RemoveReferenceToCell(dropped, nb);
  AddLink(m, nb);
  UpdateCellArea(nb);
  const vtkIdType added = m_Mesh->InsertNextLinkedCell(VTK_TRIANGLE, 3, half);
  AppendCellArea(added);
  // The new half joins the area only if nb was in it. It then goes on the list, so DivideCells
  // will still look at its size.
  if (inArea.count(nb)) {
    inArea[added] = true;
    m_CellIdsOfDivisionArea->InsertNextId(added);
  }
}

void CSubdivideCells::DivideCells(double threshold) {
  const auto start = std::chrono::steady_clock::now();
  int divisions = 0;
  if (m_Mesh && m_PointLocator && m_CellIdsOfDivisionArea) {
    // The links must exist before the first edge query or linked insertion. The area cache is also
    // made now, as the append and update helpers use it without checking.
    m_Mesh->BuildCells();
    m_Mesh->BuildLinks();
    AreaScalars();
    std::map<vtkIdType, bool> inArea;
    for (vtkIdType i = 0; i < m_CellIdsOfDivisionArea->GetNumberOfIds(); ++i)
      inArea[m_CellIdsOfDivisionArea->GetId(i)] = true;

    // The count is read anew each round because triangles made below are appended. The loop ends
    // once no listed triangle is above the threshold: with a threshold of 1, an appended child of
    // 2.5 is cut again and its children of 0.625 are left.
    for (vtkIdType index = 0; index < m_CellIdsOfDivisionArea->GetNumberOfIds(); ++index) {
      const vtkIdType c = m_CellIdsOfDivisionArea->GetId(index);
      vtkIdType npts;
      const vtkIdType* cellPts;
      m_Mesh->GetCellPoints(c, npts, cellPts);
      if (npts != 3) continue;
      // Copied, because the pointer leads into cell storage that the insertions and replacements
      // below change.
      const vtkIdType p[3] = {cellPts[0], cellPts[1], cellPts[2]};
      // Written as a negation so that an area that is not a number is skipped as well.
      if (!(CachedArea(c) > threshold)) continue;
      ++divisions;

      const CVector3d P[3] = {CVector3d(m_Mesh->GetPoint(p[0])), CVector3d(m_Mesh->GetPoint(p[1])),
                              CVector3d(m_Mesh->GetPoint(p[2]))};
      vtkIdType mid[3];
      bool added[3];
      vtkIdType neighbour[3];
      for (int e = 0; e < 3; ++e) {
        const int f = (e + 1) % 3;
        neighbour[e] = FirstEdgeNeighbour(m_Mesh, c, p[e], p[f]);
        const CVector3d midpoint = (P[e] + P[f]) * 0.5;
        // The result is 1 for a new point and 0 when the locator already has one there, as when
        // the neighbour was divided earlier. Either way mid[e] is the id to use.
        added[e] = m_PointLocator->InsertUniquePoint(midpoint.Data(), mid[e]) == 1;
        if (added[e]) {
          // Appended at once, even when the triangle then stays whole, so the
          // mesh and the locator keep one numbering.
          double x[3] = {midpoint[0], midpoint[1], midpoint[2]};
          // The second argument is the number of links to reserve. A midpoint on the border is
          // used by three of the four new triangles, and an inner one also by the two halves of
          // the neighbour, which makes five.
          m_Mesh->InsertNextLinkedPoint(x, neighbour[e] < 0 ? 3 : 5);
        }
      }
      // Midpoints that the locator merged would give triangles with a repeated corner, so such a
      // triangle stays whole.
      if (mid[0] == mid[1] || mid[1] == mid[2] || mid[2] == mid[0]) continue;

      for (int e = 0; e < 3; ++e) {
        // A midpoint that was already known needs no split on the other side.
        if (!added[e]) continue;
        // Asked again: an earlier split of this triangle's edges may have
        // changed the cells on this one.
        const vtkIdType nb = FirstEdgeNeighbour(m_Mesh, c, p[e], p[(e + 1) % 3]);
        if (nb >= 0) SplitNeighbour(nb, p[e], p[(e + 1) % 3], mid[e], e, inArea);
      }

      // The cell keeps its id and becomes the corner at p[1]. It therefore loses p[0] and p[2]
      // from its links and gains two midpoints.
      const vtkIdType kept[3] = {mid[0], p[1], mid[1]};
      m_Mesh->ReplaceCell(c, 3, kept);
      m_Mesh->RemoveReferenceToCell(p[0], c);
      m_Mesh->RemoveReferenceToCell(p[2], c);
      AddLink(mid[0], c);
      AddLink(mid[1], c);
      UpdateCellArea(c);
      // The other two corners and the middle triangle, all wound like the original.
      const vtkIdType children[3][3] = {{mid[1], p[2], mid[2]}, {mid[2], p[0], mid[0]}, {mid[0], mid[1], mid[2]}};
      for (const auto& child : children) {
        const vtkIdType id = m_Mesh->InsertNextLinkedCell(VTK_TRIANGLE, 3, child);
        AppendCellArea(id);
        inArea[id] = true;
        m_CellIdsOfDivisionArea->InsertNextId(id);
      }
    }
  }
  printf("fDivision time: %.2fms  (m_CellIdsOfDivisionArea->GetNumberOfIds())%d   %d\n", MillisecondsSince(start),
         m_CellIdsOfDivisionArea ? static_cast<int>(m_CellIdsOfDivisionArea->GetNumberOfIds()) : 0, divisions);
  if (divisions > 0) FlipPhase();
}

// The walk starts at the first listed cell and crosses only edges between area cells, so a part
// not joined to that cell by edges gets no records. The arrays can be sized once, as flips change
// cells but never add any.
void CSubdivideCells::FlipPhase() {
  auto start = std::chrono::steady_clock::now();
  m_EdgeCells.clear();
  const vtkIdType cellCount = m_Mesh->GetNumberOfCells();
  std::vector<char> inArea(cellCount, 0), visited(cellCount, 0);
  for (vtkIdType i = 0; i < m_CellIdsOfDivisionArea->GetNumberOfIds(); ++i)
    inArea[m_CellIdsOfDivisionArea->GetId(i)] = 1;

  // The edges along which a depth-first walk first reaches each triangle.
  std::vector<vtkIdType> stack;
  stack.reserve(m_CellIdsOfDivisionArea->GetNumberOfIds());
  stack.push_back(m_CellIdsOfDivisionArea->GetId(0));
  while (!stack.empty()) {
    const vtkIdType c = stack.back();
    stack.pop_back();
    vtkIdType npts;
    const vtkIdType* pts;
    m_Mesh->GetCellPoints(c, npts, pts);
    if (npts != 3) continue;
    const vtkIdType a[3] = {pts[0], pts[1], pts[2]};
    for (int e = 0; e < 3; ++e) {
      const vtkIdType nb = FirstEdgeNeighbour(m_Mesh, c, a[e], a[(e + 1) % 3]);
      if (nb < 0 || !inArea[nb] || visited[nb]) continue;
      visited[nb] = 1;
      SetEdgeCells(a[e], a[(e + 1) % 3], CellPair(c, nb));
      stack.push_back(nb);
    }
  }
  printf("find edge time: %.2fms\n", MillisecondsSince(start));

  start = std::chrono::steady_clock::now();
  // Records a flip adds or changes are met later in the same pass when
  // their keys sort after the current one.
  for (auto it = m_EdgeCells.begin(); it != m_EdgeCells.end();) {
    const std::string& key = it->first;
    const size_t split = key.find('&');
    const vtkIdType a = std::stoll(key.substr(0, split));
    const vtkIdType b = std::stoll(key.substr(split + 1));
    // Copied because FlipEdge may rewrite records. The iterator moves on before the flip, so
    // erasing the current record cannot invalidate it, and insertions into a map leave iterators
    // valid.
    const CellPair cells = it->second;
    auto current = it++;
    if (FlipEdge(cells.first, cells.second, a, b)) m_EdgeCells.erase(current);
  }
  // Cells were edited in place, so the change times are raised by hand for filters and mappers to
  // notice.
  m_Mesh->GetPoints()->Modified();
  m_Mesh->GetPolys()->Modified();
  m_Mesh->Modified();
  printf("EdgeFlip time: %.2fms\n", MillisecondsSince(start));
}

// Replaces the edge a-b of two triangles by the one joining their opposite points, if the far
// point lies inside the first triangle's circumcircle. Returns true only when it flipped, and on
// false the mesh's cells and links are unchanged.
bool CSubdivideCells::FlipEdge(vtkIdType c1, vtkIdType c2, vtkIdType a, vtkIdType b) {
  if (a == b || c1 == c2 || c1 < 0 || c2 < 0) return false;
  const vtkIdType cellCount = m_Mesh->GetNumberOfCells();
  if (c1 >= cellCount || c2 >= cellCount) return false;
  vtkIdType n1, n2;
  const vtkIdType* t1;
  const vtkIdType* t2;
  m_Mesh->GetCellPoints(c1, n1, t1);
  m_Mesh->GetCellPoints(c2, n2, t2);
  if (n1 != 3 || n2 != 3) return false;
  AreaScalars();
  // A record made before earlier flips may name cells that no longer share
  // the edge.
  if (!Uses(m_Mesh, c1, a) || !Uses(m_Mesh, c1, b) || !Uses(m_Mesh, c2, a) || !Uses(m_Mesh, c2, b)) return false;
  const vtkIdType tri1[3] = {t1[0], t1[1], t1[2]};
  const vtkIdType tri2[3] = {t2[0], t2[1], t2[2]};

  double P[3][3], n[3];
  for (int i = 0; i < 3; ++i) m_Mesh->GetPoint(tri1[i], P[i]);
  vtkTriangle::ComputeNormal(P[0], P[1], P[2], n);
  const CVector3d normal(n);
  const CVector3d x = (CVector3d(P[1]) - CVector3d(P[0])).UnitVector();
  const CVector3d y = normal.CrossVector(x).UnitVector();
  // In this frame the triangle lies in the plane z = 0, so the flat circumcircle routine can be
  // used and its centre mapped back. Corners (0, 0), (4, 0) and (0, 3) give centre (2, 1.5) and
  // radius 2.5.
  vtkSmartPointer<vtkTransform> toLocal = CTransformAssistant::CreateToLocalTrans(CVector3d(P[0]), x, y);
  double local[3][3];
  for (int i = 0; i < 3; ++i) toLocal->TransformPoint(P[i], local[i]);
  double centre2d[2];
  const double l0[2] = {local[0][0], local[0][1]}, l1[2] = {local[1][0], local[1][1]},
               l2[2] = {local[2][0], local[2][1]};
  vtkTriangle::Circumcircle(l0, l1, l2, centre2d);
  const double centreLocal[3] = {centre2d[0], centre2d[1], 0.0};
  double centre[3];
  toLocal->GetInverse()->TransformPoint(centreLocal, centre);
  const CVector3d K(centre);
  const double R = (CVector3d(P[0]) - K).Length();

  vtkIdType o1 = -1;
  for (const vtkIdType v : tri1)
    if (v != a && v != b) {
      o1 = v;
      break;
    }
  int i = -1, j = -1;
  for (int k = 0; k < 3; ++k)
    if (tri2[k] == a || tri2[k] == b) (i < 0 ? i : j) = k;
  vtkIdType o2 = -1;
  for (int k = 0; k < 3; ++k)
    if (k != i && k != j) o2 = tri2[k];
  // u and w are the shared points in the order the second triangle runs through them. For (7, 4,
  // 9) sharing 7 and 9, i is 0 and j is 2, so the edge runs from 9 to 7 and u is 9.
  const vtkIdType u = (i + 1) % 3 == j ? tri2[i] : tri2[j];
  const vtkIdType w = (i + 1) % 3 == j ? tri2[j] : tri2[i];
  if (o1 < 0 || o2 < 0 || o2 == o1) return false;

  double q[3];
  vtkPlane::ProjectPoint(m_Mesh->GetPoint(o2), P[0], n, q);
  // A point exactly on the circle does not flip, as neither diagonal is better there.
  if (!((CVector3d(q) - K).Length() < R)) return false;
  // Where the surface folds (a ridge, a corner) the new diagonal may exist
  // already; a second copy would leave an edge of four triangles.
  vtkIdType linked;
  vtkIdType* around;
  m_Mesh->GetPointCells(o1, linked, around);
  for (vtkIdType k = 0; k < linked; ++k)
    if (Uses(m_Mesh, around[k], o2)) return false;
  // Nor may a new triangle face against either old one: across a sharp
  // fold, or with o2 beside c1 rather than across the edge, the pair
  // would overlap.
  auto normalOf = [this](vtkIdType a0, vtkIdType a1, vtkIdType a2) {
    const CVector3d x0(m_Mesh->GetPoint(a0)), x1(m_Mesh->GetPoint(a1)), x2(m_Mesh->GetPoint(a2));
    return (x1 - x0).CrossVector(x2 - x0);
  };
  // Only the signs of the dot products matter, so the normals are not scaled to unit length. A
  // triangle without area gives 0 and also blocks the flip.
  const CVector3d old1 = normalOf(tri1[0], tri1[1], tri1[2]), old2 = normalOf(tri2[0], tri2[1], tri2[2]);
  const CVector3d new1 = normalOf(o2, u, o1), new2 = normalOf(o1, w, o2);
  for (const CVector3d* before : {&old1, &old2})
    for (const CVector3d* after : {&new1, &new2})
      if (!(before->Dot(*after) > 0.0)) return false;

  // Both new triangles keep the old winding. The first cell gives up w for o2 and the second gives
  // up u for o1, and the links follow.
  const vtkIdType first[3] = {o2, u, o1};
  m_Mesh->ReplaceCell(c1, 3, first);
  m_Mesh->RemoveReferenceToCell(w, c1);
  AddLink(o2, c1);
  UpdateCellArea(c1);
  const vtkIdType second[3] = {o1, w, o2};
  m_Mesh->ReplaceCell(c2, 3, second);
  m_Mesh->RemoveReferenceToCell(u, c2);
  AddLink(o1, c2);
  UpdateCellArea(c2);

  SetEdgeCells(o1, o2, CellPair(c1, c2));
  // Two outer edges change owner: o2-u passes from c2 to c1, and o1-w from c1 to c2. Their records
  // must follow, or a later flip would be refused for naming the wrong cells. The other two outer
  // edges keep their cells.
  CellPair side = GetEdgeCells(o2, u);
  if (side.first != -1) {
    if (side.first == c2) side.first = c1;
    if (side.second == c2) side.second = c1;
    SetEdgeCells(o2, u, side);
  }
  side = GetEdgeCells(o1, w);
  if (side.first != -1) {
    if (side.first == c1) side.first = c2;
    if (side.second == c1) side.second = c2;
    SetEdgeCells(o1, w, side);
  }
  return true;
}
