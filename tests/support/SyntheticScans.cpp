#include "tests/support/SyntheticScans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkPoints.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkSTLWriter.h>

namespace molvra::test {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr double kPi = 3.14159265358979323846;

// Height of the band at arch parameter u and across parameter v (both 0..1).
double Height(double u, double v) {
  const double across = std::sin(kPi * v);
  const double bump = 0.5 + 0.5 * std::cos(2 * kPi * 14 * u);
  return 6.0 * across * across * (0.4 + 0.6 * bump);
}

// A grid of quads (two triangles each) row by row, cut off after exactly n
// triangles; map(u, v) gives the points.
template <typename Map>
vtkSmartPointer<vtkPolyData> GridSurface(int n, int columns, Map map) {
  const int rows = (n + 2 * columns - 1) / (2 * columns);
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      double p[3];
      map(static_cast<double>(c) / columns, static_cast<double>(r) / rows, p);
      points->InsertNextPoint(p);
    }
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  int made = 0;
  for (int r = 0; r < rows && made < n; ++r)
    for (int c = 0; c < columns && made < n; ++c) {
      const vtkIdType a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
      const vtkIdType first[3] = {a, b, e};
      const vtkIdType second[3] = {a, e, d};
      polys->InsertNextCell(3, first);
      if (++made < n) {
        polys->InsertNextCell(3, second);
        ++made;
      }
    }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

std::vector<std::vector<std::size_t>> Triangles(vtkPolyData* mesh) {
  std::vector<std::vector<std::size_t>> tris;
  if (!mesh || !mesh->GetPolys()) return tris;
  auto it = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    it->GetCurrentCell(n, ids);
    if (n == 3) tris.push_back({std::size_t(ids[0]), std::size_t(ids[1]), std::size_t(ids[2])});
  }
  return tris;
}

std::vector<Point> Points(vtkPolyData* mesh) {
  std::vector<Point> points;
  double p[3];
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    mesh->GetPoint(i, p);
    points.emplace_back(p[0], p[1], p[2]);
  }
  return points;
}

}  // namespace

vtkSmartPointer<vtkPolyData> MakeScanSurface(int triangles) {
  const int columns = std::max(4, static_cast<int>(std::sqrt(triangles / 2.0 * 8.0)));
  return GridSurface(triangles, columns, [](double u, double v, double p[3]) {
    const double angle = kPi * (0.05 + 0.9 * u);
    const double radius = 20.0 + 10.0 * v;
    p[0] = radius * std::cos(angle);
    p[1] = radius * std::sin(angle);
    p[2] = Height(u, v);
  });
}

double HeightAboveScanSurface(const double point[3]) {
  const double u = (std::atan2(point[1], point[0]) / kPi - 0.05) / 0.9;
  const double v = (std::hypot(point[0], point[1]) - 20.0) / 10.0;
  return point[2] - Height(std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0));
}

vtkSmartPointer<vtkPolyData> MakeTwoComponentScan(int triangles, int islandTriangles) {
  auto island = GridSurface(islandTriangles, std::max(2, static_cast<int>(std::sqrt(islandTriangles / 2.0))),
                            [](double u, double v, double p[3]) {
                              p[0] = -4 + 8 * u;
                              p[1] = -4 + 6 * v;
                              p[2] = 2.0;
                            });
  auto append = vtkSmartPointer<vtkAppendPolyData>::New();
  append->AddInputData(MakeScanSurface(triangles));
  append->AddInputData(island);
  append->Update();
  return append->GetOutput();
}

vtkSmartPointer<vtkPolyData> MakeScanInPieces(int triangles, int pieces) {
  auto append = vtkSmartPointer<vtkAppendPolyData>::New();
  for (int k = 0; k < pieces; ++k) {
    auto piece = MakeScanSurface(triangles);
    for (vtkIdType i = 0; i < piece->GetNumberOfPoints(); ++i) {
      double p[3];
      piece->GetPoint(i, p);
      piece->GetPoints()->SetPoint(i, p[0] + 80.0 * k, p[1], p[2]);
    }
    append->AddInputData(piece);
  }
  append->Update();
  return append->GetOutput();
}

vtkSmartPointer<vtkPolyData> MakeSelfIntersectingScan(int triangles) {
  // An upright sheet through the middle of the band at the front teeth.
  auto sheet = GridSurface(200, 10, [](double u, double v, double p[3]) {
    p[0] = -2 + 4 * u;
    p[1] = 25.0;
    p[2] = -3 + 12 * v;
  });
  auto append = vtkSmartPointer<vtkAppendPolyData>::New();
  append->AddInputData(MakeScanSurface(triangles));
  append->AddInputData(sheet);
  append->Update();
  return append->GetOutput();
}

void WriteStl(vtkPolyData* mesh, const std::string& path, bool binary) {
  auto writer = vtkSmartPointer<vtkSTLWriter>::New();
  writer->SetInputData(mesh);
  writer->SetFileName(path.c_str());
  if (binary)
    writer->SetFileTypeToBinary();
  else
    writer->SetFileTypeToASCII();
  writer->Write();
}

void WriteGarbageFile(const std::string& path, int bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(byte(random)));
}

namespace {

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void PutFloat(std::string& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// 8 * (1 + high / 128 + 64 / 2^15 + 64 / 2^23): the bytes 0x40 0x40 high 0x41.
float PrintableFloat(int step) {
  const unsigned char bytes[4] = {0x40, 0x40, static_cast<unsigned char>(0x30 + 4 * step), 0x41};
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | bytes[i];
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace

void WriteBinaryStlBytes(vtkPolyData* mesh, const std::string& path, const std::string& header,
                         const std::vector<int>& implausible) {
  const auto tris = Triangles(mesh);
  std::string out = header.substr(0, 80);
  out.resize(80, ' ');
  PutU32(out, static_cast<std::uint32_t>(tris.size()));
  std::vector<char> far(tris.size(), 0);
  for (int t : implausible) far.at(static_cast<std::size_t>(t)) = 1;
  const float normal = PrintableFloat(0);  // readers recompute normals; printable keeps the patch printable
  for (std::size_t t = 0; t < tris.size(); ++t) {
    for (int k = 0; k < 3; ++k) PutFloat(out, normal);
    for (int k = 0; k < 3; ++k) {
      double p[3];
      mesh->GetPoint(static_cast<vtkIdType>(tris[t][k]), p);
      if (far[t] && k == 0) p[0] = 1e30;
      for (double c : p) PutFloat(out, static_cast<float>(c));
    }
    out += "  ";  // attribute bytes, printable as well
  }
  std::ofstream(path, std::ios::binary) << out;
}

void WriteTextStlNamed(vtkPolyData* mesh, const std::string& path, const std::string& solidName) {
  std::string out = "solid " + solidName + "\n";
  char line[160];
  for (const auto& t : Triangles(mesh)) {
    out += "  facet normal 0 0 1\n    outer loop\n";
    for (std::size_t v : t) {
      double p[3];
      mesh->GetPoint(static_cast<vtkIdType>(v), p);
      std::snprintf(line, sizeof line, "      vertex %.9g %.9g %.9g\n", p[0], p[1], p[2]);
      out += line;
    }
    out += "    endloop\n  endfacet\n";
  }
  out += "endsolid " + solidName + "\n";
  std::ofstream(path, std::ios::binary) << out;
}

vtkSmartPointer<vtkPolyData> MakePrintableBytesPatch() {
  return GridSurface(162, 9, [](double u, double v, double p[3]) {
    p[0] = PrintableFloat(static_cast<int>(std::lround(9 * u)));
    p[1] = PrintableFloat(static_cast<int>(std::lround(9 * v)));
    p[2] = PrintableFloat(4);
  });
}

double MaxDistanceToSurface(vtkPolyData* from, vtkPolyData* to) {
  using Triangle = Kernel::Triangle_3;
  using Primitive = CGAL::AABB_triangle_primitive<Kernel, std::vector<Triangle>::const_iterator>;
  using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;
  const std::vector<Point> targetPoints = Points(to);
  std::vector<Triangle> triangles;
  for (const auto& t : Triangles(to))
    triangles.emplace_back(targetPoints[t[0]], targetPoints[t[1]], targetPoints[t[2]]);
  Tree tree(triangles.begin(), triangles.end());
  tree.accelerate_distance_queries();
  const std::vector<Point> points = Points(from);
  double worst = 0;
  auto sample = [&](const Point& p) { worst = std::max(worst, tree.squared_distance(p)); };
  for (const auto& t : Triangles(from)) {
    const Point &a = points[t[0]], &b = points[t[1]], &c = points[t[2]];
    sample(a);
    sample(CGAL::midpoint(a, b));
    sample(CGAL::centroid(a, b, c));
  }
  return std::sqrt(worst);
}

int CountCoincidentPoints(vtkPolyData* mesh) {
  std::vector<Point> points = Points(mesh);
  std::sort(points.begin(), points.end());
  int count = 0;
  for (std::size_t i = 1; i < points.size(); ++i) count += points[i] == points[i - 1];
  return count;
}

bool HasSelfIntersections(vtkPolyData* mesh) {
  std::vector<Point> points = Points(mesh);
  std::vector<std::vector<std::size_t>> tris = Triangles(mesh);
  for (const auto& t : tris)
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) return true;
  if (!PMP::is_polygon_soup_a_polygon_mesh(tris)) PMP::orient_polygon_soup(points, tris);
  Mesh surface;
  PMP::polygon_soup_to_polygon_mesh(points, tris, surface);
  return PMP::does_self_intersect(surface);
}

bool IsOrientedManifold(vtkPolyData* mesh) { return PMP::is_polygon_soup_a_polygon_mesh(Triangles(mesh)); }

int CountDegenerateTriangles(vtkPolyData* mesh) {
  const std::vector<Point> points = Points(mesh);
  int count = 0;
  for (const auto& t : Triangles(mesh)) count += CGAL::collinear(points[t[0]], points[t[1]], points[t[2]]);
  return count;
}

namespace {

// Edges used by one triangle only, by point ids, lower id first.
std::vector<std::pair<vtkIdType, vtkIdType>> BorderEdgeIds(vtkPolyData* mesh) {
  std::map<std::pair<vtkIdType, vtkIdType>, int> uses;
  vtkIdType n;
  const vtkIdType* ids;
  vtkCellArray* polys = mesh->GetPolys();
  for (polys->InitTraversal(); polys->GetNextCell(n, ids);)
    for (vtkIdType k = 0; k < n; ++k) ++uses[std::minmax(ids[k], ids[(k + 1) % n])];
  std::vector<std::pair<vtkIdType, vtkIdType>> border;
  for (const auto& [edge, count] : uses)
    if (count == 1) border.push_back(edge);
  return border;
}

}  // namespace

std::vector<std::array<double, 6>> BorderEdgePlaces(vtkPolyData* mesh) {
  std::vector<std::array<double, 6>> places;
  for (const auto& [a, b] : BorderEdgeIds(mesh)) {
    std::array<double, 3> p, q;
    mesh->GetPoint(a, p.data());
    mesh->GetPoint(b, q.data());
    if (q < p) std::swap(p, q);
    places.push_back({p[0], p[1], p[2], q[0], q[1], q[2]});
  }
  std::sort(places.begin(), places.end());
  return places;
}

int CountBorderLoops(vtkPolyData* mesh) {
  std::map<vtkIdType, vtkIdType> parent;
  auto root = [&](vtkIdType v) {
    parent.try_emplace(v, v);
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& [a, b] : BorderEdgeIds(mesh)) parent[root(a)] = root(b);
  int loops = 0;
  for (const auto& [v, up] : parent) loops += v == up;
  return loops;
}

int CountRegions(vtkPolyData* mesh) {
  auto connectivity = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
  connectivity->SetInputData(mesh);
  connectivity->SetExtractionModeToAllRegions();
  connectivity->Update();
  return connectivity->GetNumberOfExtractedRegions();
}

}  // namespace molvra::test
