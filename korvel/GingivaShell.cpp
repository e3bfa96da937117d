#include "korvel/GingivaShell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <map>
#include <utility>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <Eigen/Dense>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkFlyingEdges3D.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPoints.h>

#include "korvel/CMeshTree.h"
#include "korvel/CellWalk.h"

namespace {
// Rounds of averaging the vertex normals with their neighbours.
constexpr int kRounds = 0;
// The most a crease lengthens the offset (x2).
constexpr double kLeast = 0.5;
// The stiffener's foot stands this far above the base plane: a foot in the
// plane would touch the band along edges, which a written model (single
// precision) turns into edges of more than two faces.
constexpr double kFootLift = 0.05;

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;
using Vec = Eigen::Vector3d;
using Tri = std::array<vtkIdType, 3>;

// The triangles of the polydata, or false for any other polygon.
bool Triangles(vtkPolyData* data, std::vector<Tri>& faces) {
  if (!data || !data->GetPoints() || !data->GetPolys() || data->GetNumberOfPolys() == 0) return false;
  return ForEachCell(data->GetPolys(), [&](vtkIdType n, const vtkIdType* ids) {
    if (n != 3) return false;
    faces.push_back({ids[0], ids[1], ids[2]});
    return true;
  });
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

// A vertex closer than this to the far edge of its triangle makes a cap that
// single precision (as the model is written) flattens or folds over.
constexpr double kCapHeight = 1e-4;

// Flips the long edge of each cap whose neighbour across it is also kept
// (`keep` false leaves a face alone), so no kept face has a vertex within
// kCapHeight of its opposite edge; the surface moves by less than that. A
// moved tooth leaves such caps in a generated stage gum.
void FlipCaps(const std::vector<Vec>& p, std::vector<Tri>& faces, const std::vector<char>& keep) {
  auto capAt = [&](const Tri& f) {
    for (int k = 0; k < 3; ++k) {
      const Vec& a = p[f[(k + 1) % 3]];
      const Vec& b = p[f[(k + 2) % 3]];
      const Vec& m = p[f[k]];
      const Vec ab = b - a;
      const double length = ab.norm();
      if (length == 0.0) continue;
      const double t = (m - a).dot(ab) / (length * length);
      if (t > 0.0 && t < 1.0 && ab.cross(m - a).norm() / length < kCapHeight) return k;
    }
    return -1;
  };
  for (int round = 0; round < 4; ++round) {
    std::map<std::pair<vtkIdType, vtkIdType>, std::size_t> faceOf;
    std::map<std::pair<vtkIdType, vtkIdType>, int> edges;
    for (std::size_t i = 0; i < faces.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        faceOf[{faces[i][k], faces[i][(k + 1) % 3]}] = i;
        ++edges[std::minmax(faces[i][k], faces[i][(k + 1) % 3])];
      }
    std::vector<char> touched(faces.size());
    bool flipped = false;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (!keep[i] || touched[i]) continue;
      const int k = capAt(faces[i]);
      if (k < 0) continue;
      const vtkIdType m = faces[i][k], a = faces[i][(k + 1) % 3], b = faces[i][(k + 2) % 3];
      const auto across = faceOf.find({b, a});
      if (across == faceOf.end()) continue;
      const std::size_t j = across->second;
      if (!keep[j] || touched[j]) continue;
      vtkIdType x = -1;
      for (vtkIdType v : faces[j])
        if (v != a && v != b) x = v;
      if (x < 0 || x == m || edges.count(std::minmax(m, x))) continue;
      faces[i] = {m, a, x};
      faces[j] = {m, x, b};
      touched[i] = touched[j] = 1;
      flipped = true;
    }
    if (!flipped) return;
  }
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
  points->SetDataTypeToDouble();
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

// The hollow's wall as a level set: the points inside the gum deeper than
// the thickness below its top and walls, sampled on a grid laid on the base
// plane (one layer in it) and carried straight down through it. Cut at the
// base plane, the level set's rims lie in it; a band triangulated between
// them and the gum's own rim closes the shell. Unlike a vertex offset it
// cannot fold where the top meets the walls. `kept` are the gum's faces not
// on the base plane and `rim` their edges there.
bool LevelSetShell(const std::vector<Vec>& p, const std::vector<Tri>& kept,
                   const std::vector<std::pair<vtkIdType, vtkIdType>>& rim, const Vec& up, const Vec& origin,
                   double thickness, vtkSmartPointer<vtkPolyData>& out) {
  auto wallPoints = vtkSmartPointer<vtkPoints>::New();
  wallPoints->SetDataTypeToDouble();
  for (const Vec& q : p) wallPoints->InsertNextPoint(q.data());
  auto wallCells = vtkSmartPointer<vtkCellArray>::New();
  for (const Tri& f : kept) wallCells->InsertNextCell({f[0], f[1], f[2]});
  auto walls = vtkSmartPointer<vtkPolyData>::New();
  walls->SetPoints(wallPoints);
  walls->SetPolys(wallCells);
  std::shared_ptr<const CMeshTree> tree = CMeshTree::Get(walls);
  if (!tree || tree->Empty()) return false;
  Vec e1 = Vec::UnitX() - up.x() * up;
  if (e1.norm() < 0.5) e1 = Vec::UnitY() - up.y() * up;
  e1.normalize();
  const Vec e2 = up.cross(e1);  // (e1, e2, up) right-handed
  auto toLocal = [&](const Vec& q) { return Vec((q - origin).dot(e1), (q - origin).dot(e2), (q - origin).dot(up)); };
  auto toWorld = [&](const Vec& l) -> Vec { return origin + e1 * l.x() + e2 * l.y() + up * l.z(); };
  Eigen::AlignedBox3d box;
  for (const Vec& q : tree->Vertices()) box.extend(toLocal(q));
  // A quarter of the wall per cell keeps the wall within a few hundredths;
  // a gum far larger than its wall gets coarser cells, not a huge grid.
  double h = thickness / 4.0;
  const Vec size = box.sizes();
  while ((size.x() / h + 6) * (size.y() / h + 6) * (size.z() / h + 6) > 2.0e7) h *= 1.25;
  const int nx = static_cast<int>(std::ceil(size.x() / h)) + 6;
  const int ny = static_cast<int>(std::ceil(size.y() / h)) + 6;
  // Layer k lies at height (k - 2) h: layer 0 closes the hollow below the
  // base, layer 1 repeats layer 2, the one in the base plane.
  const int nz = static_cast<int>(std::ceil(std::max(box.max().z(), 0.0) / h)) + 5;
  const Vec corner(box.min().x() - 3 * h, box.min().y() - 3 * h, -2.0 * h);
  auto node = [&](int i, int j, int k) { return Vec(corner.x() + i * h, corner.y() + j * h, (k - 2) * h); };
  // The depth below the top and walls, less the thickness: negative in the hollow.
  // The last node's triangle starts the search: neighbouring nodes mostly
  // share it, which bounds the walk from its first step.
  int hint = -1;
  auto field = [&](const Vec& l) {
    const Vec q = toWorld(l);
    double squared = std::numeric_limits<double>::infinity();
    const int triangle = tree->NearestTriangle(q, squared, hint);
    if (triangle >= 0) hint = triangle;
    const CMeshTree::Closest c = triangle >= 0 ? tree->QueryTriangle(q, triangle) : tree->Query(q);
    return ((q - c.point).dot(c.normal) < 0.0 ? -c.distance : c.distance) + thickness;
  };
  // The field changes by at most the distance moved, so a node far enough
  // from the level set takes its coarse neighbour's value: only its sign
  // matters there, and no cell it belongs to crosses the level set.
  constexpr int kStep = 4;
  const int cx = (nx - 1) / kStep + 1, cy = (ny - 1) / kStep + 1, cz = (nz - 3) / kStep + 1;
  std::vector<float> coarse(static_cast<std::size_t>(cx) * cy * cz, std::numeric_limits<float>::quiet_NaN());
  const double reach = h * std::sqrt(3.0);
  auto values = vtkSmartPointer<vtkFloatArray>::New();
  values->SetNumberOfValues(static_cast<vtkIdType>(nx) * ny * nz);
  auto at = [nx, ny](int i, int j, int k) {
    return static_cast<vtkIdType>(i) + static_cast<vtkIdType>(nx) * (j + static_cast<vtkIdType>(ny) * k);
  };
  const float least = static_cast<float>(0.02 * h);  // no node on the level set: no flat triangles
  for (int k = 2; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int a = std::min((i + kStep / 2) / kStep, cx - 1), b = std::min((j + kStep / 2) / kStep, cy - 1),
                  c = std::min((k - 2 + kStep / 2) / kStep, cz - 1);
        float& near =
            coarse[static_cast<std::size_t>(a) + static_cast<std::size_t>(cx) * (b + static_cast<std::size_t>(cy) * c)];
        const Vec centre = node(a * kStep, b * kStep, c * kStep + 2);
        if (std::isnan(near)) near = static_cast<float>(field(centre));
        const Vec here = node(i, j, k);
        double value = near;
        if (std::abs(value) <= (here - centre).norm() + 2 * reach) value = field(here);
        float v = static_cast<float>(value);
        if (std::abs(v) < least) v = v < 0 ? -least : least;
        if (i == 0 || j == 0 || i == nx - 1 || j == ny - 1 || k == nz - 1) v = std::max(v, least);
        values->SetValue(at(i, j, k), v);
      }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      values->SetValue(at(i, j, 0), static_cast<float>(h));
      values->SetValue(at(i, j, 1), values->GetValue(at(i, j, 2)));
    }
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(nx, ny, nz);
  image->SetSpacing(h, h, h);
  image->SetOrigin(corner.data());
  image->GetPointData()->SetScalars(values);
  auto surface = vtkSmartPointer<vtkFlyingEdges3D>::New();
  surface->SetInputData(image);
  surface->SetValue(0, 0.0);
  surface->ComputeNormalsOff();
  surface->ComputeGradientsOff();
  surface->ComputeScalarsOff();
  surface->Update();
  vtkPolyData* level = surface->GetOutput();
  std::vector<Tri> hollow;
  if (!Triangles(level, hollow)) return false;
  const vtkIdType levelCount = level->GetNumberOfPoints();
  std::vector<Vec> lp(static_cast<std::size_t>(levelCount));
  for (vtkIdType i = 0; i < levelCount; ++i) {
    level->GetPoint(i, lp[static_cast<std::size_t>(i)].data());
    double& z = lp[static_cast<std::size_t>(i)].z();
    if (std::abs(z) < 1e-3 * h) z = 0.0;
  }
  // Facing out of the hollow's region when its volume is positive.
  double volume = 0.0;
  for (const Tri& f : hollow) volume += lp[f[0]].dot(lp[f[1]].cross(lp[f[2]]));
  const bool outward = volume > 0.0;

  // Above the base plane only; parts with no rim on it are pockets sealed
  // inside a thick wall, left solid.
  std::vector<Tri> above;
  for (const Tri& f : hollow)
    if (lp[f[0]].z() >= 0.0 && lp[f[1]].z() >= 0.0 && lp[f[2]].z() >= 0.0 &&
        !(lp[f[0]].z() == 0.0 && lp[f[1]].z() == 0.0 && lp[f[2]].z() == 0.0))
      above.push_back(outward ? Tri{f[0], f[2], f[1]} : f);  // facing the hollow
  std::vector<vtkIdType> parent(static_cast<std::size_t>(levelCount));
  for (vtkIdType i = 0; i < levelCount; ++i) parent[static_cast<std::size_t>(i)] = i;
  std::function<vtkIdType(vtkIdType)> find = [&](vtkIdType v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const Tri& f : above) {
    parent[find(f[1])] = find(f[0]);
    parent[find(f[2])] = find(f[0]);
  }
  std::map<std::pair<vtkIdType, vtkIdType>, int> directed;
  for (const Tri& f : above)
    for (int k = 0; k < 3; ++k) directed[{f[k], f[(k + 1) % 3]}] = 1;
  std::vector<std::pair<vtkIdType, vtkIdType>> cut;
  std::vector<char> open(static_cast<std::size_t>(levelCount));
  for (const auto& [edge, one] : directed)
    if (!directed.count({edge.second, edge.first})) {
      if (lp[edge.first].z() != 0.0 || lp[edge.second].z() != 0.0) return false;
      cut.push_back(edge);
      open[find(edge.first)] = 1;
    }
  if (cut.empty()) return false;

  const vtkIdType n = static_cast<vtkIdType>(p.size());
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToDouble();
  for (const Vec& q : p) points->InsertNextPoint(q.data());
  for (const Vec& l : lp) points->InsertNextPoint(toWorld(l).data());
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (const Tri& f : kept) cells->InsertNextCell({f[0], f[1], f[2]});
  for (const Tri& f : above)
    if (open[find(f[0])]) cells->InsertNextCell({n + f[0], n + f[1], n + f[2]});

  // The band: the base plane between the gum's rim and the hollow's rims.
  using Vb = CGAL::Triangulation_vertex_base_with_info_2<vtkIdType, Kernel>;
  using Fb =
      CGAL::Constrained_triangulation_face_base_2<Kernel, CGAL::Triangulation_face_base_with_info_2<int, Kernel>>;
  using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, CGAL::Triangulation_data_structure_2<Vb, Fb>,
                                                         CGAL::No_constraint_intersection_requiring_constructions_tag>;
  Cdt cdt;
  std::map<vtkIdType, Cdt::Vertex_handle> handles;
  auto vertex = [&](vtkIdType id) {
    auto it = handles.find(id);
    if (it != handles.end()) return it->second;
    const Vec l = id < n ? toLocal(p[static_cast<std::size_t>(id)]) : lp[static_cast<std::size_t>(id - n)];
    Cdt::Vertex_handle v = cdt.insert(Kernel::Point_2(l.x(), l.y()));
    v->info() = id;
    handles.emplace(id, v);
    return v;
  };
  try {
    for (const auto& [a, b] : rim) cdt.insert_constraint(vertex(a), vertex(b));
    for (const auto& [a, b] : cut)
      if (open[find(a)]) cdt.insert_constraint(vertex(n + a), vertex(n + b));
  } catch (const std::exception&) {
    return false;  // the rims cross
  }
  if (cdt.number_of_vertices() != handles.size()) return false;
  // Nesting by constrained edges crossed from the outside: the band is odd.
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = -1;
  std::vector<Cdt::Face_handle> queue{cdt.infinite_face()};
  cdt.infinite_face()->info() = 0;
  std::vector<Cdt::Face_handle> next;
  while (!queue.empty()) {
    for (std::size_t q = 0; q < queue.size(); ++q) {
      Cdt::Face_handle f = queue[q];
      for (int e = 0; e < 3; ++e) {
        Cdt::Face_handle g = f->neighbor(e);
        if (g->info() != -1) continue;
        if (cdt.is_constrained({f, e})) {
          g->info() = f->info() + 1;
          next.push_back(g);
        } else {
          g->info() = f->info();
          queue.push_back(g);
        }
      }
    }
    queue.swap(next);
    next.clear();
  }
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
    if (f->info() % 2 == 1)  // counter-clockwise seen from the gum: turned to face away from it
      cells->InsertNextCell({f->vertex(0)->info(), f->vertex(2)->info(), f->vertex(1)->info()});

  auto shell = vtkSmartPointer<vtkPolyData>::New();
  shell->SetPoints(points);
  shell->SetPolys(cells);
  // Checked as it will be written, in single precision.
  auto rounded = vtkSmartPointer<vtkPoints>::New();
  rounded->DeepCopy(points);
  for (vtkIdType i = 0; i < rounded->GetNumberOfPoints(); ++i) {
    double q[3];
    rounded->GetPoint(i, q);
    for (double& c : q) c = static_cast<float>(c);
    rounded->SetPoint(i, q);
  }
  auto check = vtkSmartPointer<vtkPolyData>::New();
  check->SetPoints(rounded);
  check->SetPolys(cells);
  Mesh mesh;
  if (!ToMesh(check, mesh)) return false;
  for (auto v : mesh.vertices())
    if (mesh.is_isolated(v)) mesh.remove_vertex(v);
  if (!CGAL::is_closed(mesh) || PMP::does_self_intersect(mesh)) return false;
  Mesh exact;
  ToMesh(shell, exact);
  for (auto v : exact.vertices())
    if (exact.is_isolated(v)) exact.remove_vertex(v);
  exact.collect_garbage();
  out = FromMesh(exact);
  return true;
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

  std::vector<char> offPlane(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i)
    offPlane[i] = !(onPlane[faces[i][0]] && onPlane[faces[i][1]] && onPlane[faces[i][2]]);
  FlipCaps(p, faces, offPlane);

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
  if (!CGAL::is_closed(mesh) || PMP::does_self_intersect(mesh)) {
    // Folded: the wall is made from the distance to the gum instead.
    vtkSmartPointer<vtkPolyData> leveled;
    if (!LevelSetShell(p, kept, rim, up, origin, m_thickness, leveled)) return false;
    m_output = leveled;
    return true;
  }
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
    const Vec placed = a + along * (q[0] * length) + side * q[1] + up * (q[2] + kFootLift);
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
