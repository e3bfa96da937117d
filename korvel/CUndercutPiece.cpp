/*
 * Thickens an open polygon patch into a closed shell. Build has Mend reduce the patch to corners
 * and consistently facing triangles, sums a normal at each corner, and places one copy of the
 * corners on either side of the patch. The triangles are then written for both copies and the rim
 * is closed with walls. A failure in Mend comes back as text in `why`, which Build passes on
 * through `error`.
 */
#include "korvel/CUndercutPiece.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>

#include "korvel/CVector3d.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Polygon = std::vector<std::size_t>;
namespace PMP = CGAL::Polygon_mesh_processing;

CVector3d At(const Point& p) { return CVector3d(p.x(), p.y(), p.z()); }

// Twice the polygon's vector area (Newell): its facing, as long as its area.
CVector3d Facing(const std::vector<Point>& points, const Polygon& polygon) {
  // The unit square (0,0), (1,0), (1,1), (0,1) sums to (0, 0, 2), twice its area, facing +z.
  CVector3d n;
  for (std::size_t k = 0; k < polygon.size(); ++k) {
    const CVector3d a = At(points[polygon[k]]), b = At(points[polygon[(k + 1) % polygon.size()]]);
    n = n + a.CrossVector(b);
  }
  return n;
}

// Finds the representative of i's part, shortening the chain on the way, which is why parent is
// modified by a lookup.
std::size_t Root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// After the soup's orientation: each connected part (polygons joined across
// shared edges) turned the way most of its area faced before.
void KeepTheFacingOfMostOfEachPart(const std::vector<Point>& points, const std::vector<CVector3d>& before,
                                   std::vector<Polygon>& polygons) {
  std::vector<std::size_t> parent(polygons.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> firstOfEdge;
  for (std::size_t i = 0; i < polygons.size(); ++i)
    for (std::size_t k = 0; k < polygons[i].size(); ++k) {
      std::size_t a = polygons[i][k], b = polygons[i][(k + 1) % polygons[i].size()];
      // Neighbours may run a shared edge in opposite directions, so the key is sorted to make both
      // find the same slot.
      if (a > b) std::swap(a, b);
      const auto [slot, fresh] = firstOfEdge.emplace(std::make_pair(a, b), i);
      // The slot keeps the first polygon that had this edge; each later one is joined to that
      // polygon's part.
      if (!fresh) parent[Root(parent, i)] = Root(parent, slot->second);
    }
  std::map<std::size_t, double> turned;  // area turned minus area kept, per part
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    const CVector3d now = Facing(points, polygons[i]);
    const double area = now.Length();
    // A negative dot product means the polygon was flipped, so before[i] must belong to
    // polygons[i]. Facings of length 10 flipped and 6 kept give +4, and the part is turned back; a
    // tie leaves it alone.
    turned[Root(parent, i)] += now.DotVector(before[i]) < 0 ? area : -area;
  }
  // Whole parts are reversed, never single polygons, so neighbours go on agreeing.
  for (std::size_t i = 0; i < polygons.size(); ++i)
    if (turned[Root(parent, i)] > 0) std::reverse(polygons[i].begin(), polygons[i].end());
}

// The mended patch as points and triangles; false with the reason.
bool Mend(vtkPolyData* patch, std::vector<CVector3d>& corners, std::vector<std::array<vtkIdType, 3>>& faces,
          std::string& why) {
  // Every point is copied, used or not, so that the patch's ids index this vector directly.
  std::vector<Point> points;
  for (vtkIdType i = 0; i < patch->GetNumberOfPoints(); ++i) {
    double p[3];
    patch->GetPoint(i, p);
    points.emplace_back(p[0], p[1], p[2]);
  }
  std::vector<Polygon> polygons;
  auto iter = vtk::TakeSmartPointer(patch->GetPolys()->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType count;
    const vtkIdType* ids;
    iter->GetCurrentCell(count, ids);
    if (count < 3) continue;
    Polygon polygon;
    for (vtkIdType k = 0; k < count; ++k) {
      // Checked before the id is used to fetch a point.
      if (ids[k] < 0 || ids[k] >= patch->GetNumberOfPoints()) {
        why = "a face of the undercut patch names a point it does not have";
        return false;
      }
      const double* p = patch->GetPoint(ids[k]);
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
        why = "a point of the undercut patch is not finite";
        return false;
      }
      polygon.push_back(static_cast<std::size_t>(ids[k]));
    }
    polygons.push_back(std::move(polygon));
  }
  PMP::repair_polygon_soup(points, polygons);
  if (polygons.empty()) {
    why = "no face of the undercut patch is left after its repair";
    return false;
  }
  std::vector<CVector3d> before;
  // Recorded after the repair, which can drop polygons, and before the orientation, which can flip
  // them; the indices would not match otherwise.
  for (const Polygon& polygon : polygons) before.push_back(Facing(points, polygon));
  PMP::orient_polygon_soup(points, polygons);
  KeepTheFacingOfMostOfEachPart(points, before, polygons);
  if (!PMP::is_polygon_soup_a_polygon_mesh(polygons)) {
    why = "the faces of the undercut patch cannot be made one oriented surface";
    return false;
  }
  Mesh mesh;
  PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
  if (!PMP::triangulate_faces(mesh)) {
    why = "a face of the undercut patch cannot be split into triangles";
    return false;
  }
  PMP::remove_degenerate_faces(mesh);
  // Removed elements keep their slots until this call. The index table below is sized by the
  // number of live vertices, so the vertex indices must be compact first.
  mesh.collect_garbage();
  for (Mesh::Face_index f : mesh.faces())
    if (PMP::is_degenerate_triangle_face(f, mesh)) {
      why = "a face of the undercut patch without area cannot be removed";
      return false;
    }
  if (mesh.number_of_faces() == 0) {
    why = "no face of the undercut patch is left after its repair";
    return false;
  }
  // Corners are numbered at their first use by a face, with -1 meaning not yet numbered. A vertex
  // without a face gets no corner, as it would have no normal in Build.
  std::vector<vtkIdType> index(mesh.number_of_vertices(), -1);
  for (Mesh::Face_index f : mesh.faces()) {
    std::array<vtkIdType, 3> face{};
    int k = 0;
    for (Mesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
      vtkIdType& id = index[static_cast<std::size_t>(v)];
      if (id < 0) {
        id = static_cast<vtkIdType>(corners.size());
        corners.push_back(At(mesh.point(v)));
      }
      face[k++] = id;
    }
    faces.push_back(face);
  }
  return true;
}

}  // namespace

vtkSmartPointer<vtkPolyData> CUndercutPiece::Build(vtkPolyData* patch, double lift, std::string* error) {
  auto fail = [error](const std::string& why) -> vtkSmartPointer<vtkPolyData> {
    if (error) *error = why;
    return nullptr;
  };
  if (!patch || !patch->GetPoints() || !patch->GetPolys() || patch->GetNumberOfPolys() == 0)
    return fail("the undercut patch has no faces");
  std::vector<CVector3d> corners;
  std::vector<std::array<vtkIdType, 3>> faces;
  std::string why;
  if (!Mend(patch, corners, faces, why)) return fail(why);

  // Area-weighted normals, the patch facing out of the gum.
  const vtkIdType n = static_cast<vtkIdType>(corners.size());
  std::vector<CVector3d> normal(corners.size());
  for (const auto& f : faces) {
    // The cross product is as long as twice the triangle's area, so adding it unnormalised gives
    // the weighting.
    const CVector3d cross = (corners[f[1]] - corners[f[0]]).CrossVector(corners[f[2]] - corners[f[0]]);
    for (vtkIdType v : f) normal[static_cast<std::size_t>(v)] = normal[static_cast<std::size_t>(v)] + cross;
  }
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  // Corner i is raised at id i and sunk at id n + i; the caps and walls rely on this layout.
  points->SetNumberOfPoints(2 * n);
  for (vtkIdType i = 0; i < n; ++i) {
    CVector3d d = normal[static_cast<std::size_t>(i)];
    // Written as a negated test so that a NaN length is refused too.
    if (!(d.Length() > 0.0)) return fail("a point of the undercut patch has no normal to lift it along");
    d.Unit();
    const CVector3d& p = corners[static_cast<std::size_t>(i)];
    points->SetPoint(i, (p + d * lift).Data());
    points->SetPoint(n + i, (p - d * lift).Data());
  }
  // Top and bottom, then a wall under every rim edge (run once).
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  std::map<std::pair<vtkIdType, vtkIdType>, int> directed;
  for (const auto& f : faces) {
    cells->InsertNextCell({f[0], f[1], f[2]});
    // Two corners are swapped so that the lower copy faces the other way.
    cells->InsertNextCell({n + f[0], n + f[2], n + f[1]});
    for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
  }
  for (const auto& entry : directed) {
    const auto [a, b] = entry.first;
    // An inner edge is run once each way by its two triangles; one without its reverse lies on the
    // rim.
    if (directed.count({b, a})) continue;
    // The wall runs b to a against the upper triangle's a to b, and n + a to n + b against the
    // lower one's. A single triangle gives 2 caps and 6 wall triangles over 6 points.
    cells->InsertNextCell({b, a, n + a});
    cells->InsertNextCell({b, n + a, n + b});
  }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetPolys(cells);
  // Clears any text left from an earlier failure.
  if (error) error->clear();
  return out;
}
