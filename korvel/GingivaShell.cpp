#include "korvel/GingivaShell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <Eigen/Dense>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>

namespace {
// Rounds of averaging the vertex normals with their neighbours.
constexpr int kRounds = 0;
// The most a crease lengthens the offset (x2).
constexpr double kLeast = 0.5;

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;
using Vec = Eigen::Vector3d;
using Tri = std::array<vtkIdType, 3>;

// The triangles of the polydata, or false for any other polygon.
bool Triangles(vtkPolyData* data, std::vector<Tri>& faces) {
  if (!data || !data->GetPoints() || !data->GetPolys() || data->GetNumberOfPolys() == 0) return false;
  auto iter = vtk::TakeSmartPointer(data->GetPolys()->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    iter->GetCurrentCell(n, ids);
    if (n != 3) return false;
    faces.push_back({ids[0], ids[1], ids[2]});
  }
  return true;
}

// Whether every directed edge is used once and meets its reverse.
bool IsClosed(const std::vector<Tri>& faces) {
  std::map<std::pair<vtkIdType, vtkIdType>, int> edges;
  for (const Tri& f : faces)
    for (int k = 0; k < 3; ++k)
      if (++edges[{f[k], f[(k + 1) % 3]}] > 1) return false;
  for (const auto& [edge, count] : edges)
    if (!edges.count({edge.second, edge.first})) return false;
  return true;
}

bool ToMesh(vtkPolyData* data, Mesh& mesh) {
  std::vector<Tri> faces;
  if (!Triangles(data, faces)) return false;
  std::vector<Mesh::Vertex_index> vertices(static_cast<std::size_t>(data->GetNumberOfPoints()));
  for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i) {
    double p[3];
    data->GetPoint(i, p);
    vertices[static_cast<std::size_t>(i)] = mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
  }
  for (const Tri& f : faces)
    if (mesh.add_face(vertices[f[0]], vertices[f[1]], vertices[f[2]]) == Mesh::null_face()) return false;
  return true;
}

vtkSmartPointer<vtkPolyData> FromMesh(const Mesh& mesh) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  std::map<Mesh::Vertex_index, vtkIdType> index;
  for (auto v : mesh.vertices()) {
    const auto& p = mesh.point(v);
    index[v] = points->InsertNextPoint(CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z()));
  }
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (auto f : mesh.faces()) {
    vtkIdType ids[3];
    int k = 0;
    for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) ids[k++ % 3] = index[v];
    if (k == 3) cells->InsertNextCell(3, ids);
  }
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetPolys(cells);
  return out;
}

// A binary STL of at most 2 million triangles whose size matches its count.
vtkSmartPointer<vtkPolyData> ReadBinaryStl(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 84) return nullptr;
  in.seekg(80);
  std::uint32_t count = 0;
  in.read(reinterpret_cast<char*>(&count), 4);
  if (count == 0 || count > 2000000u || size != 84 + 50 * static_cast<std::streamoff>(count)) return nullptr;
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  std::map<std::array<float, 3>, vtkIdType> shared;
  char record[50];
  for (std::uint32_t t = 0; t < count && in.read(record, 50); ++t) {
    vtkIdType ids[3];
    for (int k = 0; k < 3; ++k) {
      std::array<float, 3> p;
      std::memcpy(p.data(), record + 12 + 12 * k, 12);
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return nullptr;
      auto [it, fresh] = shared.emplace(p, points->GetNumberOfPoints());
      if (fresh) points->InsertNextPoint(p[0], p[1], p[2]);
      ids[k] = it->second;
    }
    cells->InsertNextCell(3, ids);
  }
  if (!in) return nullptr;
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->SetPoints(points);
  out->SetPolys(cells);
  return out;
}

}  // namespace

GingivaShell::GingivaShell(int arch) : m_arch(arch), m_output(vtkSmartPointer<vtkPolyData>::New()) {}

void GingivaShell::SetTopControlPoints(const std::vector<CVector3d>& first, const std::vector<CVector3d>& second) {
  m_topControlPoints[0] = first;
  m_topControlPoints[1] = second;
}

void GingivaShell::SetBaseControlPoints(const std::vector<CVector3d>& first, const std::vector<CVector3d>& second) {
  m_baseControlPoints[0] = first;
  m_baseControlPoints[1] = second;
}

void GingivaShell::SetIsAddStiffener(bool add, const std::string& path, int kind) {
  m_isAddStiffener = add;
  m_stiffenerPath = path;
  m_stiffenerKind = kind;
}

bool GingivaShell::Update() {
  m_output = vtkSmartPointer<vtkPolyData>::New();
  m_stiffenerAdded = false;
  if (!BuildShell()) {
    m_output = vtkSmartPointer<vtkPolyData>::New();
    return false;
  }
  if (m_isAddStiffener) m_stiffenerAdded = AddStiffener();
  return true;
}

bool GingivaShell::BuildShell() {
  if (!(m_thickness > 0.0) || !m_basePlane || !m_outer) return false;
  std::vector<Tri> faces;
  if (!Triangles(m_outer, faces) || !IsClosed(faces)) return false;
  std::vector<Vec> p(static_cast<std::size_t>(m_outer->GetNumberOfPoints()));
  for (vtkIdType i = 0; i < m_outer->GetNumberOfPoints(); ++i)
    m_outer->GetPoint(i, p[static_cast<std::size_t>(i)].data());

  Vec up(m_basePlane->GetNormal());
  const Vec origin(m_basePlane->GetOrigin());
  if (up.norm() == 0.0) return false;
  up.normalize();
  double mean = 0.0;
  for (const Vec& q : p) mean += (q - origin).dot(up);
  if (mean < 0.0) up = -up;  // towards the gum
  double extent = 0.0;
  for (const Vec& q : p) extent = std::max(extent, (q - p[0]).norm());
  const double tolerance = std::max(1e-6 * extent, 1e-9);
  std::vector<char> onPlane(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) onPlane[i] = std::abs((p[i] - origin).dot(up)) <= tolerance;

  // The top and walls: every face not lying in the base plane.
  std::vector<Tri> kept;
  for (const Tri& f : faces)
    if (!(onPlane[f[0]] && onPlane[f[1]] && onPlane[f[2]])) kept.push_back(f);
  if (kept.size() == faces.size() || kept.empty()) return false;
  const vtkIdType n = static_cast<vtkIdType>(p.size());

  std::vector<Vec> faceNormal(kept.size());
  std::vector<Vec> normal(p.size(), Vec::Zero());
  std::vector<std::vector<std::size_t>> facesAt(p.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const Tri& f = kept[k];
    const Vec cross = (p[f[1]] - p[f[0]]).cross(p[f[2]] - p[f[0]]);
    if (cross.norm() == 0.0) return false;
    faceNormal[k] = cross.normalized();
    for (vtkIdType v : f) {
      facesAt[v].push_back(k);
    }
  }
  std::map<std::pair<vtkIdType, vtkIdType>, int> directed;
  for (const Tri& f : kept)
    for (int k = 0; k < 3; ++k) directed[{f[k], f[(k + 1) % 3]}] = 1;
  std::vector<std::pair<vtkIdType, vtkIdType>> rim;
  std::vector<char> onRim(p.size());
  for (const auto& [edge, one] : directed)
    if (!directed.count({edge.second, edge.first})) {
      if (!onPlane[edge.first] || !onPlane[edge.second]) return false;
      rim.push_back(edge);
      onRim[edge.first] = onRim[edge.second] = 1;
    }

  // Smoothed normals: a round of averaging over the faces around a vertex;
  // the rim's stay in the plane so the inner rim lies on it too.
  // Each direction of the faces around counts once, however the faces are
  // cut, so a crease or a corner gets the mean of its sides.
  for (std::size_t i = 0; i < p.size(); ++i) {
    std::vector<Vec> seen;
    for (std::size_t k : facesAt[i]) {
      bool again = false;
      for (const Vec& s : seen) again = again || (s - faceNormal[k]).norm() < 1e-6;
      if (!again) seen.push_back(faceNormal[k]);
    }
    for (const Vec& s : seen) normal[i] += s;
    if (!facesAt[i].empty()) normal[i].normalize();
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Vec> next(p.size(), Vec::Zero());
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const Vec sum = normal[kept[k][0]] + normal[kept[k][1]] + normal[kept[k][2]];
      for (vtkIdType v : kept[k]) next[v] += sum;
    }
    for (std::size_t i = 0; i < p.size(); ++i)
      if (!facesAt[i].empty()) normal[i] = next[i].normalized();
  }
  std::vector<Vec> inner(p);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (facesAt[i].empty()) continue;
    Vec d = normal[i];
    if (onRim[i]) d = (d - d.dot(up) * up).normalized();
    // Lengthened where the faces around turn away, so that each face's plane
    // stays a thickness away (a right-angled crease gets sqrt 2).
    double least = 1.0;
    for (std::size_t k : facesAt[i]) least = std::min(least, d.dot(faceNormal[k]));
    if (!std::isfinite(least)) return false;
    inner[i] = p[i] - d * (m_thickness / std::max(least, kLeast));
  }

  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  points->SetNumberOfPoints(2 * n);
  for (vtkIdType i = 0; i < n; ++i) {
    points->SetPoint(i, p[static_cast<std::size_t>(i)].data());
    points->SetPoint(n + i, inner[static_cast<std::size_t>(i)].data());
  }
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (const Tri& f : kept) {
    cells->InsertNextCell({f[0], f[1], f[2]});
    cells->InsertNextCell({n + f[0], n + f[2], n + f[1]});  // facing the hollow
  }
  for (const auto& [a, b] : rim) {
    cells->InsertNextCell({b, a, n + a});
    cells->InsertNextCell({b, n + a, n + b});
  }
  auto shell = vtkSmartPointer<vtkPolyData>::New();
  shell->SetPoints(points);
  shell->SetPolys(cells);
  // Unused points (the base face's own) are dropped on the way through CGAL,
  // which also refuses a wall that folds through itself.
  Mesh mesh;
  if (!ToMesh(shell, mesh)) return false;
  for (auto v : mesh.vertices())
    if (mesh.is_isolated(v)) mesh.remove_vertex(v);
  mesh.collect_garbage();
  if (!CGAL::is_closed(mesh) || PMP::does_self_intersect(mesh)) return false;
  m_output = FromMesh(mesh);
  return true;
}

bool GingivaShell::AddStiffener() {
  const std::vector<CVector3d>& line = m_baseControlPoints[0];
  if (line.size() < 4) return false;
  const std::size_t last = line.size() - 1;
  const CVector3d from = m_stiffenerKind == 1 ? line[last / 4] : line[0];
  const CVector3d to = m_stiffenerKind == 1 ? line[last - last / 4] : line[last];
  vtkSmartPointer<vtkPolyData> bar = ReadBinaryStl(m_stiffenerPath);
  if (!bar) return false;
  Vec up(m_basePlane->GetNormal());
  up.normalize();
  const Vec origin(m_basePlane->GetOrigin());
  Vec a(from.Data()), b(to.Data());
  a -= (a - origin).dot(up) * up;
  b -= (b - origin).dot(up) * up;
  Vec along = b - a;
  const double length = along.norm();
  if (length < 1e-6) return false;
  along /= length;
  // The gum side: the side most of the shell is on.
  double mean = 0.0;
  for (vtkIdType i = 0; i < m_output->GetNumberOfPoints(); ++i) {
    Vec q;
    m_output->GetPoint(i, q.data());
    mean += (q - origin).dot(up);
  }
  if (mean < 0.0) up = -up;
  const Vec side = up.cross(along);
  for (vtkIdType i = 0; i < bar->GetNumberOfPoints(); ++i) {
    double q[3];
    bar->GetPoint(i, q);
    const Vec placed = a + along * (q[0] * length) + side * q[1] + up * q[2];
    bar->GetPoints()->SetPoint(i, placed.data());
  }
  Mesh shell, stiffener, united;
  if (!ToMesh(m_output, shell) || !ToMesh(bar, stiffener) || !CGAL::is_closed(stiffener)) return false;
  if (PMP::does_self_intersect(stiffener)) return false;
  try {
    if (!PMP::corefine_and_compute_union(shell, stiffener, united)) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (!CGAL::is_closed(united)) return false;
  m_output = FromMesh(united);
  return true;
}
