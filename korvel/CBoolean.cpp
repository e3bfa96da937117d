/*
 * Subtracts one closed triangle mesh from another by turning the polydata into CGAL surface
 * meshes, cutting them and turning the result back. Update checks the inputs, then tries
 * LocalDifference, which cuts only the faces of A near B and joins them to the untouched faces
 * through Soup. If that gives no closed surface, or B lies wholly inside A, Update runs CGAL's own
 * difference on the full meshes. Inputs must be set before Update, and the output and the fallback
 * flag describe its last run.
 */
#include "korvel/CBoolean.h"

#include <array>
#include <map>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/bbox.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>

#include "korvel/CellWalk.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Face = Mesh::Face_index;
namespace PMP = CGAL::Polygon_mesh_processing;

// A triangle mesh from the polydata's polygons; false for any polygon that is
// not a triangle or would make the surface non-manifold.
bool ToMesh(vtkPolyData* data, Mesh& mesh) {
  if (!data || !data->GetPoints() || !data->GetPolys() || data->GetNumberOfPolys() == 0) return false;
  std::vector<Mesh::Vertex_index> vertices(static_cast<std::size_t>(data->GetNumberOfPoints()));
  for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i) {
    double p[3];
    data->GetPoint(i, p);
    vertices[static_cast<std::size_t>(i)] = mesh.add_vertex(Point(p[0], p[1], p[2]));
  }
  // add_face also refuses a triangle wound against its neighbour, since a halfedge can belong to
  // one face only.
  const bool triangles = ForEachCell(data->GetPolys(), [&](vtkIdType n, const vtkIdType* ids) {
    return n == 3 && mesh.add_face(vertices[ids[0]], vertices[ids[1]], vertices[ids[2]]) != Mesh::null_face();
  });
  if (!triangles) return false;
  mesh.collect_garbage();
  return true;
}

// Triangles that share vertices by their exact coordinates.
class Soup {
 public:
  void Add(const Point& a, const Point& b, const Point& c) { m_faces.push_back({Index(a), Index(b), Index(c)}); }
  void AddFace(const Mesh& mesh, Face f, bool reversed) {
    std::array<Point, 3> p;
    int k = 0;
    for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) p[static_cast<std::size_t>(k++)] = mesh.point(v);
    // Swapping the last two corners turns the face's normal round.
    if (reversed)
      Add(p[0], p[2], p[1]);
    else
      Add(p[0], p[1], p[2]);
  }
  // A manifold surface, or false.
  bool ToMesh(Mesh& mesh) const {
    std::vector<Mesh::Vertex_index> vertices;
    vertices.reserve(m_points.size());
    for (const Point& p : m_points) vertices.push_back(mesh.add_vertex(p));
    for (const auto& f : m_faces)
      if (mesh.add_face(vertices[f[0]], vertices[f[1]], vertices[f[2]]) == Mesh::null_face()) return false;
    return true;
  }
  bool Empty() const { return m_faces.empty(); }

 private:
  // emplace leaves a known point's entry alone and hands back its old index. A new point gets
  // m_points.size(), the place it is then pushed to, so the map and the list stay in step.
  std::size_t Index(const Point& p) {
    const auto slot = m_index.emplace(std::array<double, 3>{p.x(), p.y(), p.z()}, m_points.size());
    if (slot.second) m_points.push_back(p);
    return slot.first->second;
  }
  std::map<std::array<double, 3>, std::size_t> m_index;
  std::vector<Point> m_points;
  std::vector<std::array<std::size_t, 3>> m_faces;
};

vtkSmartPointer<vtkPolyData> ToPolyData(const Mesh& mesh) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  std::map<Mesh::Vertex_index, vtkIdType> ids;
  for (auto v : mesh.vertices()) {
    const Point& p = mesh.point(v);
    ids[v] = points->InsertNextPoint(p.x(), p.y(), p.z());
  }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (Face f : mesh.faces()) {
    vtkIdType tri[3];
    int k = 0;
    for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) tri[k++] = ids[v];
    polys->InsertNextCell(3, tri);
  }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetPolys(polys);
  return out;
}

// Used for the inside tests: after corefinement no face crosses the other surface, so this one
// inner point can speak for the whole face.
Point Centroid(const Mesh& mesh, Face f) {
  double c[3] = {0, 0, 0};
  for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
    const Point& p = mesh.point(v);
    c[0] += p.x() / 3;
    c[1] += p.y() / 3;
    c[2] += p.z() / 3;
  }
  return Point(c[0], c[1], c[2]);
}

CGAL::Bbox_3 FaceBox(const Mesh& mesh, Face f) {
  CGAL::Bbox_3 box;
  for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) box += mesh.point(v).bbox();
  return box;
}

// A - B on the patch of A near B; false when the patch does not close up.
bool LocalDifference(const Mesh& a, const Mesh& b, Mesh& result) {
  CGAL::Bbox_3 box = PMP::bbox(b);
  // A face that misses the grown box cannot meet B, so the cut stays off the patch's rim. The rim
  // points keep their coordinates, which lets Soup join the patch to the rest.
  const double m = CBoolean::kPatchMargin;
  box = CGAL::Bbox_3(box.xmin() - m, box.ymin() - m, box.zmin() - m, box.xmax() + m, box.ymax() + m, box.zmax() + m);

  Soup kept;
  Soup patchSoup;
  for (Face f : a.faces()) {
    if (CGAL::do_overlap(FaceBox(a, f), box))
      patchSoup.AddFace(a, f, false);
    else
      kept.AddFace(a, f, false);
  }
  if (patchSoup.Empty()) {  // B is nowhere near
    result = a;
    return true;
  }
  // The patch as a mesh of its own, open: its rim stays with the rest. A
  // closed patch is all of A, better left to the whole corefinement.
  Mesh patch;
  if (!patchSoup.ToMesh(patch) || CGAL::is_closed(patch)) return false;
  // corefine splits faces in both meshes, so B is cut as a copy.
  Mesh cutter = b;
  PMP::corefine(patch, cutter);
  CGAL::Side_of_triangle_mesh<Mesh, Kernel> insideCutter(cutter);
  CGAL::Side_of_triangle_mesh<Mesh, Kernel> insideCarrier(a);
  // What remains of A is the part outside B. The walls of the cut are B's faces inside A, added
  // reversed so that they face out of the result. A face whose centroid lies on the other surface
  // is dropped here, and if that leaves a hole the closed check below returns false.
  for (Face f : patch.faces())
    if (insideCutter(Centroid(patch, f)) == CGAL::ON_UNBOUNDED_SIDE) kept.AddFace(patch, f, false);
  for (Face f : cutter.faces())
    if (insideCarrier(Centroid(cutter, f)) == CGAL::ON_BOUNDED_SIDE) kept.AddFace(cutter, f, true);
  return kept.ToMesh(result) && CGAL::is_closed(result);
}

}  // namespace

CBoolean::CBoolean() = default;

CBoolean::~CBoolean() = default;

void CBoolean::SetInputData(vtkPolyData* a, vtkPolyData* b) {
  m_a = a;
  m_b = b;
}

bool CBoolean::Update() {
  // Reset first, so that a run that fails leaves an empty output and not the last result.
  m_output = vtkSmartPointer<vtkPolyData>::New();
  m_usedWholeCarrier = false;
  Mesh a, b;
  if (m_type != kDifference || !ToMesh(m_a, a) || !ToMesh(m_b, b)) return false;
  if (!CGAL::is_closed(a) || !CGAL::is_closed(b)) return false;
  Mesh result;
  bool done = false;
  try {
    // A part wholly inside the carrier would leave a cavity no patch shows.
    const bool touching = PMP::do_intersect(a, b);
    CGAL::Side_of_triangle_mesh<Mesh, Kernel> insideCarrier(a);
    // With no contact, a B in one piece lies wholly on one side of A, and its first vertex tells
    // which.
    const bool enclosed = !touching && insideCarrier(*b.points().begin()) == CGAL::ON_BOUNDED_SIDE;
    if (!enclosed) done = LocalDifference(a, b, result);
    if (!done) {
      m_usedWholeCarrier = true;
      Mesh carrier = a, cutter = b;
      // LocalDifference may have left part of a surface in result before giving up.
      result.clear();
      done = PMP::corefine_and_compute_difference(carrier, cutter, result) && CGAL::is_closed(result);
    }
  } catch (const std::exception&) {
    done = false;
  }
  // A mesh without faces counts as closed, so the case of B swallowing all of A is caught by the
  // face count.
  if (!done || result.number_of_faces() == 0) return false;
  m_output = ToPolyData(result);
  return true;
}
