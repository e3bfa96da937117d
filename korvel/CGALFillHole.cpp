/*
 * Fills a hole by copying a few rings of triangles around the rim into a separate CGAL half-edge
 * mesh, letting CGAL patch the hole there, and appending the resulting points and triangles to the
 * VTK mesh. Two tables tie the meshes together, one from mesh point ids to patch vertices and one
 * back. The rim is checked against the half-edge mesh first, because CGAL fills whichever hole the
 * given border half-edge bounds. FilterHoleBoundary is a separate query that picks the boundary
 * points out of an id list.
 */
#include "korvel/CGALFillHole.h"

#include <iterator>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Cell rings around the rim that the fairing sees: its weights reach two
// rings beyond the rim, one more keeps the patch's own border away.
constexpr int kPatchRings = 3;

// An edge is on the boundary when no cell other than the given one uses both its points. The
// lookup goes through the mesh's links, so these must be built before the call.
bool IsBoundaryEdge(vtkPolyData* mesh, vtkIdType cell, vtkIdType a, vtkIdType b, vtkIdList* scratch) {
  mesh->GetCellEdgeNeighbors(cell, a, b, scratch);
  return scratch->GetNumberOfIds() == 0;
}

// The triangles within kPatchRings of the rim's points.
std::vector<vtkIdType> PatchCells(vtkPolyData* mesh, const std::vector<vtkIdType>& rim) {
  std::unordered_set<vtkIdType> cells, points(rim.begin(), rim.end());
  std::vector<vtkIdType> front(rim), order;
  // Each pass takes the triangles touching the current front, and their points not met before form
  // the next front. The result is kept in a vector because the set's iteration order is
  // unspecified, while this order follows the rim.
  for (int ring = 0; ring < kPatchRings && !front.empty(); ++ring) {
    std::vector<vtkIdType> next;
    for (vtkIdType v : front) {
      vtkIdType n;
      vtkIdType* around;
      mesh->GetPointCells(v, n, around);
      for (vtkIdType c = 0; c < n; ++c) {
        if (mesh->GetCellType(around[c]) != VTK_TRIANGLE || !cells.insert(around[c]).second) continue;
        order.push_back(around[c]);
        vtkIdType np;
        const vtkIdType* pts;
        mesh->GetCellPoints(around[c], np, pts);
        for (vtkIdType k = 0; k < np; ++k)
          if (points.insert(pts[k]).second) next.push_back(pts[k]);
      }
    }
    front.swap(next);
  }
  return order;
}

}  // namespace

bool CGALFillHole::FillHoles_Fair(const std::string& /*folder*/, vtkPolyData* mesh, vtkIdList* rim,
                                  vtkIdList* newPointIds) {
  // Must not be the same list as rim, which is read only after this reset.
  if (newPointIds) newPointIds->Reset();
  if (!mesh || !rim || !mesh->GetPoints() || rim->GetNumberOfIds() < 3 || mesh->GetNumberOfPolys() == 0) return false;
  const vtkIdType pointCount = mesh->GetNumberOfPoints();
  std::vector<vtkIdType> ring;
  std::unordered_set<vtkIdType> onRim;
  for (vtkIdType i = 0; i < rim->GetNumberOfIds(); ++i) {
    const vtkIdType id = rim->GetId(i);
    // A rim that repeats its first id to close the loop, such as 3, 7, 9, 3, is refused as a
    // duplicate.
    if (id < 0 || id >= pointCount || !onRim.insert(id).second) return false;
    ring.push_back(id);
  }
  if (mesh->NeedToBuildCells()) mesh->BuildCells();
  mesh->BuildLinks();

  // The patch as a half-edge mesh; patch vertex i is mesh point meshId[i].
  Mesh patch;
  std::unordered_map<vtkIdType, Mesh::Vertex_index> vertexOf;
  std::vector<vtkIdType> meshId;
  // Adds a mesh point to the patch on first use. Patch vertices are numbered from 0 in the order
  // they are added, so pushing the id at the same moment keeps meshId aligned with them.
  auto vertex = [&](vtkIdType id) {
    auto it = vertexOf.find(id);
    if (it != vertexOf.end()) return it->second;
    double p[3];
    mesh->GetPoint(id, p);
    const Mesh::Vertex_index v = patch.add_vertex(Point(p[0], p[1], p[2]));
    vertexOf.emplace(id, v);
    meshId.push_back(id);
    return v;
  };
  for (vtkIdType cell : PatchCells(mesh, ring)) {
    vtkIdType n;
    const vtkIdType* pts;
    mesh->GetCellPoints(cell, n, pts);
    // add_face refuses a triangle when one of its directed edges already has a face, as with a
    // third triangle on an edge or a neighbour wound the other way.
    if (patch.add_face(vertex(pts[0]), vertex(pts[1]), vertex(pts[2])) == Mesh::null_face()) return false;
  }
  for (vtkIdType id : ring)
    if (!vertexOf.count(id)) return false;

  // The border half-edge of the rim's first edge; the hole it bounds must be
  // the rim, all of it and nothing more.
  const Mesh::Halfedge_index forward = patch.halfedge(vertexOf[ring[0]], vertexOf[ring[1]]);
  // The rim may be listed in either walking direction, so both half-edges of its first edge are
  // tried; the one without a face lies on the hole's side.
  const Mesh::Halfedge_index backward = patch.halfedge(vertexOf[ring[1]], vertexOf[ring[0]]);
  Mesh::Halfedge_index border;
  if (forward != Mesh::null_halfedge() && patch.is_border(forward))
    border = forward;
  else if (backward != Mesh::null_halfedge() && patch.is_border(backward))
    border = backward;
  else
    return false;
  std::size_t length = 0;
  // Walks the border loop once around. With a rim of 5 points, a sixth step fails here, which also
  // bounds the loop, and a loop that closes after 4 steps fails the length test below.
  for (Mesh::Halfedge_index h = border;;) {
    if (!onRim.count(meshId[patch.source(h)]) || ++length > ring.size()) return false;
    h = patch.next(h);
    if (h == border) break;
  }
  if (length != ring.size()) return false;

  const std::size_t oldVertices = patch.number_of_vertices();
  std::vector<Mesh::Face_index> faces;
  std::vector<Mesh::Vertex_index> vertices;
  PMP::triangulate_refine_and_fair_hole(patch, border, std::back_inserter(faces), std::back_inserter(vertices));
  if (faces.empty()) return false;

  // New vertices get the next point ids, in CGAL's order.
  for (Mesh::Vertex_index v : vertices) {
    // Vertices that CGAL adds are numbered after the existing ones, so a smaller index is a point
    // the mesh already has.
    if (static_cast<std::size_t>(v) < oldVertices) continue;
    const Point& p = patch.point(v);
    const vtkIdType id = mesh->GetPoints()->InsertNextPoint(p.x(), p.y(), p.z());
    if (static_cast<std::size_t>(v) >= meshId.size()) meshId.resize(static_cast<std::size_t>(v) + 1, -1);
    meshId[v] = id;
    if (newPointIds) newPointIds->InsertNextId(id);
  }
  vtkCellArray* polys = mesh->GetPolys();
  for (Mesh::Face_index f : faces) {
    vtkIdType tri[3];
    int k = 0;
    // The corners come in half-edge order, so the new triangles are wound consistently with the
    // cells around the hole.
    for (Mesh::Vertex_index v : CGAL::vertices_around_face(patch.halfedge(f), patch)) {
      if (k == 3 || static_cast<std::size_t>(v) >= meshId.size() || meshId[v] < 0) return false;
      tri[k++] = meshId[v];
    }
    polys->InsertNextCell(3, tri);
  }
  mesh->GetPoints()->Modified();
  polys->Modified();
  // Cells and links describe the old cells only; the next user rebuilds them.
  mesh->DeleteCells();
  mesh->BuildCells();
  mesh->Modified();
  return true;
}

vtkSmartPointer<vtkIdList> CGALFillHole::FilterHoleBoundary(vtkPolyData* mesh, vtkIdList* rim) {
  auto kept = vtkSmartPointer<vtkIdList>::New();
  if (!mesh || !rim || mesh->GetNumberOfPolys() == 0) return kept;
  if (mesh->NeedToBuildCells()) mesh->BuildCells();
  mesh->BuildLinks();
  vtkNew<vtkIdList> scratch;
  std::unordered_set<vtkIdType> seen;
  for (vtkIdType i = 0; i < rim->GetNumberOfIds(); ++i) {
    const vtkIdType id = rim->GetId(i);
    if (id < 0 || id >= mesh->GetNumberOfPoints() || seen.count(id)) continue;
    bool boundary = false;
    vtkIdType n;
    vtkIdType* around;
    mesh->GetPointCells(id, n, around);
    for (vtkIdType c = 0; c < n && !boundary; ++c) {
      vtkIdType np;
      const vtkIdType* pts;
      mesh->GetCellPoints(around[c], np, pts);
      // Tests both edges of this cell that meet at id. In a triangle 4, 7, 9 with id 4, k is 0, so
      // the next point is 7 and the previous one is at (0 + 3 - 1) % 3 = 2, which is 9.
      for (vtkIdType k = 0; k < np && !boundary; ++k)
        if (pts[k] == id)
          boundary = IsBoundaryEdge(mesh, around[c], id, pts[(k + 1) % np], scratch) ||
                     IsBoundaryEdge(mesh, around[c], id, pts[(k + np - 1) % np], scratch);
    }
    if (boundary) seen.insert(id), kept->InsertNextId(id);
  }
  return kept;
}
