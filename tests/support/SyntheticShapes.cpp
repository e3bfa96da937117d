/*
 * Builds plain test meshes of known geometry: a cube and a flat sheet on integer grids, and a
 * rounded closed body refined from an icosahedron. In all three, neighbouring triangles use the
 * same point ids, because mesh connectivity is read from ids and not from equal coordinates. A
 * further function runs a VTK cube through triangulation and point merging, then writes the one
 * result under several file names.
 */
#include "tests/support/SyntheticShapes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkTriangleFilter.h>

#include "korvel/CPolydataMethods.h"

namespace molvra::test {

// Points are looked up by grid place (i, j, k), so a corner reached from several squares or faces
// gets one id. With n = 2 this gives 26 points and 48 triangles.
vtkSmartPointer<vtkPolyData> MakeGridCube(double size, int n) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  vtkNew<vtkCellArray> polys;
  std::map<std::tuple<int, int, int>, vtkIdType> ids;
  auto id = [&](int i, int j, int k) {
    auto [it, added] = ids.try_emplace({i, j, k}, 0);
    if (added) it->second = points->InsertNextPoint(size * i / n, size * j / n, size * k / n);
    return it->second;
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side : {0, n}) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
          auto corner = [&](int da, int db) {
            int c[3];
            c[axis] = side;
            c[u] = a + da;
            c[v] = b + db;
            return id(c[0], c[1], c[2]);
          };
          // (u, v, axis) is right-handed: counter-clockwise in (u, v) faces +axis.
          vtkIdType q[4] = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
          // The face at 0 looks toward -axis; exchanging two opposite corners reverses the turn
          // and keeps the square.
          if (side == 0) std::swap(q[1], q[3]);
          const vtkIdType t1[3] = {q[0], q[1], q[2]}, t2[3] = {q[0], q[2], q[3]};
          polys->InsertNextCell(3, t1);
          polys->InsertNextCell(3, t2);
        }
    }
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

// Points inside the hole are inserted too, so that an id follows from the place alone. With n = 4
// and a hole from 1 to 3, point (2, 2) belongs to no triangle.
vtkSmartPointer<vtkPolyData> MakeGridSheet(int n, int holeFrom, int holeTo) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) points->InsertNextPoint(i, j, 0);
  // Relies on the row-by-row insertion above: with n = 4, place (2, 1) is 1 * 5 + 2 = 7.
  auto id = [&](int i, int j) { return static_cast<vtkIdType>(j * (n + 1) + i); };
  vtkNew<vtkCellArray> polys;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (holeFrom <= i && i < holeTo && holeFrom <= j && j < holeTo) continue;
      const vtkIdType t1[3] = {id(i, j), id(i + 1, j), id(i + 1, j + 1)};
      const vtkIdType t2[3] = {id(i, j), id(i + 1, j + 1), id(i, j + 1)};
      polys->InsertNextCell(3, t1);
      polys->InsertNextCell(3, t2);
    }
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

// The splitting happens on the flat icosahedron faces; the points go onto the sphere once, after
// the last level. One level gives 42 points and 80 triangles.
vtkSmartPointer<vtkPolyData> MakeLumpyEgg(int subdivisions) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<std::array<double, 3>> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<int, 3>> tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                          {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                          {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                          {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int level = 0; level < subdivisions; ++level) {
    std::unordered_map<std::uint64_t, int> middle;
    auto mid = [&](int a, int b) {
      // The smaller index goes into the high half, so both triangles at an edge find the same
      // midpoint. With two separate midpoints the surface would crack there.
      const std::uint64_t key =
          (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
      auto [it, added] = middle.try_emplace(key, static_cast<int>(points.size()));
      if (added) {
        const auto &p = points[a], &q = points[b];
        // The midpoint is computed in full before the vector grows; after that, p and q may
        // dangle.
        points.push_back({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
      }
      return it->second;
    };
    std::vector<std::array<int, 3>> finer;
    finer.reserve(tris.size() * 4);
    for (const auto& tri : tris) {
      const int ab = mid(tri[0], tri[1]), bc = mid(tri[1], tri[2]), ca = mid(tri[2], tri[0]);
      finer.push_back({tri[0], ab, ca});
      finer.push_back({tri[1], bc, ab});
      finer.push_back({tri[2], ca, bc});
      finer.push_back({ab, bc, ca});
    }
    tris.swap(finer);
  }
  vtkNew<vtkPoints> out;
  out->SetDataTypeToFloat();
  out->SetNumberOfPoints(static_cast<vtkIdType>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const double x = p[0] / length, y = p[1] / length, z = p[2] / length;
    // The factor stays within 0.91 and 1.09. Being positive, it moves points along their rays from
    // the centre, so the surface cannot fold over itself.
    const double lump = 1 + 0.06 * std::sin(7 * x) * std::cos(9 * y) * std::sin(11 * z) + 0.03 * std::cos(17 * x * y);
    out->SetPoint(static_cast<vtkIdType>(i), 30 * x * lump, 18 * y * lump, 9 * z * lump);
  }
  vtkNew<vtkCellArray> polys;
  polys->AllocateExact(static_cast<vtkIdType>(tris.size()), static_cast<vtkIdType>(tris.size() * 3));
  for (const auto& tri : tris) {
    const vtkIdType ids[3] = {tri[0], tri[1], tri[2]};
    polys->InsertNextCell(3, ids);
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(out);
  mesh->SetPolys(polys);
  return mesh;
}

// The folder is joined to the name as it stands, so it must end in a separator and exist already:
// "shapes/" and "A" give "shapes/A.dat".
void WriteBlockAttachmentShapes(const std::string& folder, std::initializer_list<const char*> names) {
  vtkNew<vtkCubeSource> cube;
  cube->SetBounds(-1.2, 1.2, -0.8, 0.8, -0.5, 0.5);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cube->GetOutputPort());
  // The cube source gives each face its own four corners, 24 points in all. Merging equal ones
  // leaves 8 and closes the block.
  vtkNew<vtkCleanPolyData> welded;
  welded->SetInputConnection(triangles->GetOutputPort());
  welded->Update();
  for (const char* name : names) {
    std::ofstream out(folder + name + ".dat", std::ios::binary);
    CPolydataMethods::WritepdInToFile(out, welded->GetOutput(), 0);
  }
}

}  // namespace molvra::test
