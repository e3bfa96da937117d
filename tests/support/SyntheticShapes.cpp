#include "tests/support/SyntheticShapes.h"

#include <fstream>
#include <map>
#include <tuple>
#include <utility>

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkCubeSource.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkTriangleFilter.h>

#include "korvel/CPolydataMethods.h"

namespace molvra::test {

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

vtkSmartPointer<vtkPolyData> MakeGridSheet(int n, int holeFrom, int holeTo) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) points->InsertNextPoint(i, j, 0);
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

void WriteBlockAttachmentShapes(const std::string& folder, std::initializer_list<const char*> names) {
  vtkNew<vtkCubeSource> cube;
  cube->SetBounds(-1.2, 1.2, -0.8, 0.8, -0.5, 0.5);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cube->GetOutputPort());
  vtkNew<vtkCleanPolyData> welded;
  welded->SetInputConnection(triangles->GetOutputPort());
  welded->Update();
  for (const char* name : names) {
    std::ofstream out(folder + name + ".dat", std::ios::binary);
    CPolydataMethods::WritepdInToFile(out, welded->GetOutput(), 0);
  }
}

}  // namespace molvra::test
