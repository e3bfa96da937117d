/*
 * Builds synthetic scans of known shape and with known defects, writes meshes or raw bytes to
 * files, and measures meshes. The surfaces start from GridSurface, which turns a map from (u, v)
 * to a point into a triangle grid; BandPoint is the map of the jaw-like band. The CGAL-based
 * measurements read a mesh through Triangles and Points, whose results fit together because both
 * keep the point ids. No state is kept between calls, and the random steps use a generator seeded
 * inside the call.
 */
#include "tests/support/SyntheticScans.h"

#include <algorithm>
#include <array>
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
  // The squared sine brings the band down to 0 at both long edges. Along the ridge (v = 0.5) the
  // height swings between 6.0 at u = k / 14 and 6.0 * 0.4 = 2.4 halfway between, like teeth in a
  // row.
  const double across = std::sin(kPi * v);
  const double bump = 0.5 + 0.5 * std::cos(2 * kPi * 14 * u);
  return 6.0 * across * across * (0.4 + 0.6 * bump);
}

// A grid of quads (two triangles each) row by row, cut off after exactly n
// triangles; map(u, v) gives the points.
template <typename Map>
vtkSmartPointer<vtkPolyData> GridSurface(int n, int columns, Map map) {
  // Rounded up, so the last row may be only partly used: n = 201 with 10 columns gives 220 / 20 =
  // 11 rows and a last row of one triangle. Its points are made anyway, so some may belong to no
  // triangle.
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
    // Cells that are not triangles are left out, so a position in the result equals the cell id
    // only in an all-triangle mesh.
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

namespace {

// The band's point at arch parameter u and across parameter v.
void BandPoint(double u, double v, double p[3]) {
  // The arch runs from 9 to 171 degrees at radii 20 to 30; its middle, u = v = 0.5, is at (0, 25,
  // 6).
  const double angle = kPi * (0.05 + 0.9 * u);
  const double radius = 20.0 + 10.0 * v;
  p[0] = radius * std::cos(angle);
  p[1] = radius * std::sin(angle);
  p[2] = Height(u, v);
}

}  // namespace

vtkSmartPointer<vtkPolyData> MakeScanSurface(int triangles) {
  // Eight times as many columns as rows, for a band about 71 long and 10 wide, keeps the quads
  // roughly square. 20000 triangles give 282 columns and 36 rows.
  const int columns = std::max(4, static_cast<int>(std::sqrt(triangles / 2.0 * 8.0)));
  return GridSurface(triangles, columns, BandPoint);
}

double HeightAboveScanSurface(const double point[3]) {
  // Undoes BandPoint to find u and v, then compares heights along z, not along the shortest way.
  // (0, 25, 10) gives u = v = 0.5 and 10 - 6 = 4; off the band, the height at the clamped u and v
  // is used.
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
  // The sheet reaches from z = -3 to 9 while the band lies between 0 and 6, so it passes right
  // through. Appending merges no points, so the crossing shows only in the geometry.
  append->AddInputData(MakeScanSurface(triangles));
  append->AddInputData(sheet);
  append->Update();
  return append->GetOutput();
}

namespace {

using Corners = std::array<vtkIdType, 3>;

// The scan surface `base` with the defects of MakeDefectiveScan.
vtkSmartPointer<vtkPolyData> WithScanDefects(vtkPolyData* base) {
  // Each step sees the points and triangles as the earlier ones left them, so reordering changes
  // the result. The hole comes before the duplicates, flap and debris and so takes none of them
  // away.
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  points->DeepCopy(base->GetPoints());
  std::vector<Corners> tris;
  tris.reserve(static_cast<std::size_t>(base->GetNumberOfCells()) + 2000);
  {
    auto it = vtk::TakeSmartPointer(base->GetPolys()->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
      vtkIdType n;
      const vtkIdType* ids;
      it->GetCurrentCell(n, ids);
      tris.push_back({ids[0], ids[1], ids[2]});
    }
  }
  auto place = [&](vtkIdType i) {
    std::array<double, 3> p;
    points->GetPoint(i, p.data());
    return p;
  };
  auto distance = [](const std::array<double, 3>& a, const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  auto nearest = [&](double u, double v) {
    double at[3];
    BandPoint(u, v, at);
    vtkIdType best = 0;
    double bestDistance = 1e30;
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
      const double d = distance(place(i), at);
      if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
  };
  const Corners& first = tris.front();
  // The first two corners are neighbours on the inner edge, where the height is 0, so this is the
  // grid step along the arch at radius 20. The reference is not used again, which matters because
  // tris is swapped and grown below.
  const double spacing = distance(place(first[0]), place(first[1]).data());
  std::mt19937 random(11);

  // Folds: every other point near a few spots thrown off by three grid spacings.
  std::normal_distribution<double> jitter(0, 3 * spacing);
  const double foldSpots[][2] = {{0.15, 0.5}, {0.45, 0.3}, {0.62, 0.7}, {0.85, 0.5}};
  for (const auto& spot : foldSpots) {
    double centre[3];
    BandPoint(spot[0], spot[1], centre);
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); i += 2) {
      std::array<double, 3> p = place(i);
      if (distance(p, centre) > 0.8) continue;
      for (double& c : p) c += jitter(random);
      points->SetPoint(i, p.data());
    }
  }
  // Spikes.
  for (int k = 0; k < 12; ++k) {
    const vtkIdType i = nearest(0.08 + 0.07 * k, 0.6);
    std::array<double, 3> p = place(i);
    p[2] += 3.0;
    points->SetPoint(i, p.data());
  }
  // A hole 2 mm across.
  {
    double centre[3];
    BandPoint(0.3, 0.55, centre);
    std::vector<Corners> kept;
    kept.reserve(tris.size());
    for (const Corners& t : tris) {
      bool inside = false;
      for (vtkIdType v : t) inside = inside || distance(place(v), centre) < 1.0;
      if (!inside) kept.push_back(t);
    }
    tris.swap(kept);
  }
  // Duplicate faces, every other one turned.
  const std::size_t surfaceTriangles = tris.size();
  // The bound was taken before the loop, so copies are not copied again. Face 0 is repeated as it
  // is, face 500 with reversed winding, face 1000 as it is.
  for (std::size_t f = 0; f < surfaceTriangles; f += 500) {
    Corners copy = tris[f];
    if ((f / 500) % 2) std::swap(copy[1], copy[2]);
    tris.push_back(copy);
  }
  // An upright flap of 12 triangles on one edge of the surface.
  {
    const vtkIdType a = nearest(0.7, 0.45);
    vtkIdType b = -1;
    // Takes the edge that leaves a in the first surface triangle using it. Inside the surface that
    // edge already has two triangles, so the flap becomes a third one on it.
    for (std::size_t f = 0; f < surfaceTriangles && b < 0; ++f)
      for (int k = 0; k < 3; ++k)
        if (tris[f][k] == a) b = tris[f][(k + 1) % 3];
    vtkIdType lowA = a, lowB = b;
    for (int level = 1; level <= 6; ++level) {
      std::array<double, 3> pa = place(a), pb = place(b);
      // Offsets count from the foot a-b, not from the level below: level 6 is 1.8 up and 0.3
      // aside.
      pa[2] += 0.3 * level, pb[2] += 0.3 * level;
      pa[0] += 0.05 * level, pb[0] += 0.05 * level;
      const vtkIdType upA = points->InsertNextPoint(pa.data()), upB = points->InsertNextPoint(pb.data());
      tris.push_back({lowA, lowB, upB});
      tris.push_back({lowA, upB, upA});
      lowA = upA, lowB = upB;
    }
  }
  // Debris: small tetrahedra above the surface, open patches below it, and a
  // few tetrahedra standing on one of its points.
  std::uniform_real_distribution<double> unit(0, 1);
  // The apex is passed as an id so that it can be a new point, for loose debris, or one of the
  // surface's own. The winding turns all four faces outward.
  auto tetrahedron = [&](vtkIdType a, const double corner[3], double size) {
    vtkIdType ids[3];
    for (int k = 0; k < 3; ++k) {
      double p[3] = {corner[0], corner[1], corner[2]};
      p[k] += size;
      ids[k] = points->InsertNextPoint(p);
    }
    tris.push_back({a, ids[1], ids[0]});
    tris.push_back({a, ids[0], ids[2]});
    tris.push_back({a, ids[2], ids[1]});
    tris.push_back({ids[0], ids[1], ids[2]});
  };
  for (int k = 0; k < 120; ++k) {
    double p[3];
    BandPoint(unit(random), unit(random), p);
    p[2] += 2.0 + 3.0 * unit(random);
    tetrahedron(points->InsertNextPoint(p), p, 0.3);
  }
  for (int k = 0; k < 8; ++k) {
    double centre[3];
    BandPoint(unit(random), unit(random), centre);
    vtkIdType grid[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        grid[r][c] = points->InsertNextPoint(centre[0] + 0.2 * c, centre[1] + 0.2 * r, centre[2] - 2.0);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        tris.push_back({grid[r][c], grid[r][c + 1], grid[r + 1][c + 1]});
        tris.push_back({grid[r][c], grid[r + 1][c + 1], grid[r + 1][c]});
      }
  }
  for (int k = 0; k < 6; ++k) {
    const vtkIdType a = nearest(0.1 + 0.15 * k, 0.35);
    std::array<double, 3> p = place(a);
    p[2] += 0.05;
    // Only a is shared, so the surface and the tetrahedron are joined at a single point without a
    // common edge.
    tetrahedron(a, p.data(), 0.3);
  }

  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->AllocateExact(static_cast<vtkIdType>(tris.size()), static_cast<vtkIdType>(3 * tris.size()));
  for (const Corners& t : tris) polys->InsertNextCell(3, t.data());
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

}  // namespace

vtkSmartPointer<vtkPolyData> MakeDefectiveScan(int triangles) {
  // The defects add and take away triangles: the surface is sized so that the
  // whole comes to about the count asked for.
  int surface = triangles;
  vtkSmartPointer<vtkPolyData> scan;
  // Each round rebuilds the scan from a surface size corrected by the last surplus. Flap and
  // debris add a fixed 12 + 480 + 64 + 24 = 580 triangles, but the hole and the duplicates depend
  // on the grid, so one correction may miss. After three rounds the last scan is returned even if
  // the count is still off.
  for (int round = 0; round < 3; ++round) {
    scan = WithScanDefects(MakeScanSurface(surface));
    const int off = static_cast<int>(scan->GetNumberOfCells()) - triangles;
    if (off == 0) break;
    surface -= off;
  }
  return scan;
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
  // Lowest byte first whatever the machine, as binary STL wants: 162 goes out as a2 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void PutFloat(std::string& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// 8 * (1 + high / 128 + 64 / 2^15 + 64 / 2^23): the bytes 0x40 0x40 high 0x41.
float PrintableFloat(int step) {
  // Step 0 gives about 11.0157, and each further step adds 4 to the third byte and 0.25 to the
  // value. Steps 0 to 19 keep that byte printable.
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
      // 1e30 still fits a float, so the corner is finite but very far out, and only in this
      // triangle's record; its neighbours keep the true place.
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
    // 9 * u is a whole number but for rounding; lround keeps it from dropping to the step below.
    // 162 triangles in 9 columns make 9 full rows, so the steps run from 0 to 9 both ways.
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
  // The tree's primitives refer to elements of the vector, so it must be complete before this line
  // and stay unchanged while the tree is used.
  Tree tree(triangles.begin(), triangles.end());
  tree.accelerate_distance_queries();
  const std::vector<Point> points = Points(from);
  double worst = 0;
  // Keeps the largest squared distance; the root is taken once at the end. Only a corner, an edge
  // middle and the centroid of each triangle are sampled, and only from one mesh to the other, so
  // the result is a lower bound and swapping the arguments can change it.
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
  // Equal points are neighbours after sorting, so three at one place count as 2. The comparison is
  // exact, with no tolerance.
  for (std::size_t i = 1; i < points.size(); ++i) count += points[i] == points[i - 1];
  return count;
}

bool HasSelfIntersections(vtkPolyData* mesh) {
  std::vector<Point> points = Points(mesh);
  std::vector<std::vector<std::size_t>> tris = Triangles(mesh);
  // A face that uses a point twice cannot go into the mesh built below, so it is reported here.
  for (const auto& t : tris)
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) return true;
  // Building the mesh needs consistent winding and no edge with three faces. orient_polygon_soup
  // turns faces and doubles points to get there, on local copies, so the input stays as it is.
  if (!PMP::is_polygon_soup_a_polygon_mesh(tris)) PMP::orient_polygon_soup(points, tris);
  Mesh surface;
  PMP::polygon_soup_to_polygon_mesh(points, tris, surface);
  return PMP::does_self_intersect(surface);
}

// Judges by point ids alone: an edge may be used once in each direction. Faces that merely
// coincide in position, with separate points, count as unconnected.
bool IsOrientedManifold(vtkPolyData* mesh) { return PMP::is_polygon_soup_a_polygon_mesh(Triangles(mesh)); }

int CountDegenerateTriangles(vtkPolyData* mesh) {
  const std::vector<Point> points = Points(mesh);
  int count = 0;
  // The test is exact, so a very thin triangle is not counted, while one that repeats a corner is.
  for (const auto& t : Triangles(mesh)) count += CGAL::collinear(points[t[0]], points[t[1]], points[t[2]]);
  return count;
}

namespace {

// Edges used by one triangle only, by point ids, lower id first.
std::vector<std::pair<vtkIdType, vtkIdType>> BorderEdgeIds(vtkPolyData* mesh) {
  // Sorting the two ids makes both directions of an edge one key. Triangles 0 1 2 and 0 2 3 use
  // (0, 2) twice, so the other four edges are the border; an edge with three triangles is not
  // border either.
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
    // Ends and list are both ordered by coordinates, so meshes with differently numbered points
    // give equal lists if their borders match.
    if (q < p) std::swap(p, q);
    places.push_back({p[0], p[1], p[2], q[0], q[1], q[2]});
  }
  std::sort(places.begin(), places.end());
  return places;
}

int CountBorderLoops(vtkPolyData* mesh) {
  std::map<vtkIdType, vtkIdType> parent;
  // Union-find over the border points: a point enters as its own root, and walking up shortens the
  // path. Each border edge then joins the groups of its two ends.
  auto root = [&](vtkIdType v) {
    parent.try_emplace(v, v);
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& [a, b] : BorderEdgeIds(mesh)) parent[root(a)] = root(b);
  int loops = 0;
  // One root is left per connected group of border edges, so two loops that share a point count as
  // one, and a closed mesh gives 0.
  for (const auto& [v, up] : parent) loops += v == up;
  return loops;
}

int CountRegions(vtkPolyData* mesh) {
  auto connectivity = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
  connectivity->SetInputData(mesh);
  connectivity->SetExtractionModeToAllRegions();
  // Regions connect through shared point ids, so parts that merely touch or overlap in space count
  // separately.
  connectivity->Update();
  return connectivity->GetNumberOfExtractedRegions();
}

void JitterEveryThirdPoint(vtkPolyData* mesh, double sigma, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> jitter(0, sigma);
  // Points 0, 3, 6 and so on move in place, each coordinate on its own; the triangles stay as they
  // are.
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); i += 3) {
    double p[3];
    mesh->GetPoint(i, p);
    for (double& x : p) x += jitter(random);
    mesh->GetPoints()->SetPoint(i, p);
  }
}

}  // namespace molvra::test
