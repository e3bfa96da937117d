/*
 * Generates the bar as rings of four corners joined by triangles, and writes that mesh triangle by
 * triangle to an STL file.
 */
#include "tests/support/StiffenerBar.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include <vtkCellArray.h>
#include <vtkPoints.h>

namespace molvra::test {

vtkSmartPointer<vtkPolyData> MakeStiffenerBar() {
  constexpr int kSegments = 8;
  constexpr double kHalfWidth = 1.5, kHeight = 2.5;
  // Corners are (y, z), counter-clockwise seen from +x; the windings below rely on this to face
  // outwards.
  const double corners[4][2] = {{-kHalfWidth, 0.0}, {kHalfWidth, 0.0}, {kHalfWidth, kHeight}, {-kHalfWidth, kHeight}};
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int s = 0; s <= kSegments; ++s)
    for (const auto& c : corners) points->InsertNextPoint(static_cast<double>(s) / kSegments, c[0], c[1]);
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  for (int s = 0; s < kSegments; ++s)
    for (int k = 0; k < 4; ++k) {
      // Corner k of ring s is point 4 * s + k, and c and d are a and b one ring further. The 8
      // segments give 64 side triangles, and the two end caps add 4.
      const vtkIdType a = 4 * s + k, b = 4 * s + (k + 1) % 4, c = a + 4, d = b + 4;
      cells->InsertNextCell({a, b, d});
      cells->InsertNextCell({a, d, c});
    }
  const vtkIdType end = 4 * kSegments;
  cells->InsertNextCell({0, 2, 1});
  cells->InsertNextCell({0, 3, 2});
  cells->InsertNextCell({end, end + 1, end + 2});
  cells->InsertNextCell({end, end + 2, end + 3});
  auto bar = vtkSmartPointer<vtkPolyData>::New();
  bar->SetPoints(points);
  bar->SetPolys(cells);
  return bar;
}

bool WriteStiffenerStl(const std::string& path) {
  vtkSmartPointer<vtkPolyData> bar = MakeStiffenerBar();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  char header[80] = {};
  // A binary STL header should not begin with "solid", which readers take as the mark of the text
  // form.
  std::memcpy(header, "stiffener", 9);
  out.write(header, 80);
  const std::uint32_t count = static_cast<std::uint32_t>(bar->GetNumberOfCells());
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (vtkIdType c = 0; c < bar->GetNumberOfCells(); ++c) {
    // Twelve floats: a normal, left at zero, then three corners. With the two attribute bytes a
    // record takes 50 bytes, so 68 triangles make a file of 84 + 3400 = 3484 bytes.
    float record[12] = {};
    vtkIdType n;
    const vtkIdType* ids;
    bar->GetCellPoints(c, n, ids);
    for (int k = 0; k < 3; ++k) {
      double p[3];
      bar->GetPoint(ids[k], p);
      for (int j = 0; j < 3; ++j) record[3 + 3 * k + j] = static_cast<float>(p[j]);
    }
    out.write(reinterpret_cast<const char*>(record), 48);
    out.write("\0\0", 2);
  }
  // A failed open leaves the stream in a failed state, so the writes do nothing and the result is
  // false.
  return static_cast<bool>(out);
}

}  // namespace molvra::test
