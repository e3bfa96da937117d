// molvra-attachment-shapes <program folder>: writes the attachment shapes
// shipped with the program into "attachments/": one mesh block (layout 0) per
// kind "a1" ... "h3" and "f1DeformPt.txt" for the deformable kind. Each shape
// is a closed loft of convex rings, base at z = 0, height along +z, its x, y
// and z extents inside the kind's three size pairs. The build runs it, so no
// mesh files are kept in the sources.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "attachment/AttachmentFactory.h"
#include "core/SafeFileWriter.h"
#include "korvel/CPolydataMethods.h"

namespace {

// One ring of the loft at height fraction t: centre offset, half extents and
// the superellipse exponent of its outline.
struct Ring {
  double cx = 0, cy = 0, hx = 1, hy = 1;
};

enum class Family { RoundedBox, Dome, Wedge, SideWedge, Bar };

constexpr int kRingPoints = 32;
constexpr int kLevels = 10;

double SignedPower(double v, double p) { return v < 0 ? -std::pow(-v, p) : std::pow(v, p); }

// The ring of a family at t in [0, 1] for half extents (a, b).
Ring RingAt(Family family, double t, double a, double b) {
  Ring r;
  r.hx = a;
  r.hy = b;
  switch (family) {
    case Family::RoundedBox: {
      const double s = t < 0.6 ? 1.0 : std::sqrt(1.0 - std::pow((t - 0.6) / 0.4, 2) * 0.85);
      r.hx = a * s;
      r.hy = b * s;
      break;
    }
    case Family::Dome: {
      const double s = std::sqrt(1.0 - 0.92 * t * t);
      r.hx = a * s;
      r.hy = b * s;
      break;
    }
    case Family::Wedge:  // the top leans toward -y
      r.hy = b * (1.0 - 0.6 * t);
      r.cy = -b * 0.6 * t;
      r.hx = a * (1.0 - 0.1 * t);
      break;
    case Family::SideWedge:  // the top leans toward -x
      r.hx = a * (1.0 - 0.6 * t);
      r.cx = -a * 0.6 * t;
      r.hy = b * (1.0 - 0.1 * t);
      break;
    case Family::Bar:
      r.hx = a * (1.0 - 0.25 * t);
      r.hy = b * (1.0 - 0.1 * t);
      break;
  }
  return r;
}

vtkSmartPointer<vtkPolyData> Loft(Family family, double width, double depth, double height) {
  const double exponent = family == Family::Dome ? 1.0 : 0.5;  // 1: ellipse, 0.5: rounded rectangle
  vtkNew<vtkPoints> points;
  points->SetDataTypeToDouble();
  vtkNew<vtkCellArray> cells;
  for (int level = 0; level <= kLevels; ++level) {
    const double t = static_cast<double>(level) / kLevels;
    const Ring r = RingAt(family, t, width / 2, depth / 2);
    for (int j = 0; j < kRingPoints; ++j) {
      const double angle = 2.0 * M_PI * j / kRingPoints;
      const double x = r.cx + r.hx * SignedPower(std::cos(angle), exponent);
      const double y = r.cy + r.hy * SignedPower(std::sin(angle), exponent);
      points->InsertNextPoint(x, y, height * t);
    }
  }
  const Ring bottom = RingAt(family, 0.0, width / 2, depth / 2);
  const Ring top = RingAt(family, 1.0, width / 2, depth / 2);
  const vtkIdType bottomCentre = points->InsertNextPoint(bottom.cx, bottom.cy, 0.0);
  const vtkIdType topCentre = points->InsertNextPoint(top.cx, top.cy, height);
  auto at = [](int level, int j) { return static_cast<vtkIdType>(level * kRingPoints + (j % kRingPoints)); };
  for (int level = 0; level < kLevels; ++level)
    for (int j = 0; j < kRingPoints; ++j) {
      const vtkIdType a = at(level, j), b = at(level, j + 1), c = at(level + 1, j + 1), d = at(level + 1, j);
      const vtkIdType t1[3] = {a, b, c};
      const vtkIdType t2[3] = {a, c, d};
      cells->InsertNextCell(3, t1);
      cells->InsertNextCell(3, t2);
    }
  for (int j = 0; j < kRingPoints; ++j) {
    const vtkIdType down[3] = {bottomCentre, at(0, j + 1), at(0, j)};
    const vtkIdType up[3] = {topCentre, at(kLevels, j), at(kLevels, j + 1)};
    cells->InsertNextCell(3, down);
    cells->InsertNextCell(3, up);
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(cells);
  return mesh;
}

Family FamilyOf(const std::string& name) {
  switch (name[0]) {
    case 'a':
    case 'f':
      return Family::RoundedBox;
    case 'b':
      return Family::Dome;
    case 'c':
    case 'g':
      return Family::Wedge;
    case 'd':
      return Family::SideWedge;
    default:
      return Family::Bar;
  }
}

// A size low in the kind's range, so the editing tools can grow it.
double SizeIn(const double pair[2]) {
  const double size = pair[0] + 0.15 * (pair[1] - pair[0]);
  return size < 0.8 && pair[1] >= 0.8 ? 0.8 : size;
}

bool WriteFile(const std::string& path, const std::function<bool(std::ostream&)>& write) {
  SafeFileWriter writer(path);
  if (!writer.IsOpen() || !write(writer.Stream())) return false;
  return writer.Commit();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molvra-attachment-shapes <program folder>\n");
    return 2;
  }
  const std::string folder = (std::filesystem::u8path(argv[1]) / "attachments").u8string() + "/";
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(folder), ec);
  const char letters[] = "abcdefgh";
  for (int kind = 0; kind <= 30; ++kind) {
    const std::string name = std::string(1, letters[kind / 4]) + std::to_string(kind % 4 + 1);
    const AttachmentKindRow& row = AttachmentFactory::KindRow(kind);
    vtkSmartPointer<vtkPolyData> mesh =
        Loft(FamilyOf(name), SizeIn(row.pairs[0]), SizeIn(row.pairs[1]), SizeIn(row.pairs[2]));
    if (!WriteFile(folder + name + ".dat",
                   [&](std::ostream& out) { return CPolydataMethods::WritepdInToFile(out, mesh, 0); })) {
      std::fprintf(stderr, "molvra-attachment-shapes: %s.dat was not written\n", name.c_str());
      return 1;
    }
  }
  // "f1": four underside points at its base and their partners above them.
  const AttachmentKindRow& f1 = AttachmentFactory::KindRow(20);
  const double x = 0.35 * SizeIn(f1.pairs[0]), y = 0.35 * SizeIn(f1.pairs[1]), z = 0.6 * SizeIn(f1.pairs[2]);
  const double corners[4][2] = {{x, y}, {-x, y}, {-x, -y}, {x, -y}};
  const bool written = WriteFile(folder + "f1DeformPt.txt", [&](std::ostream& out) {
    for (double h : {0.0, z})
      for (const auto& c : corners) out << c[0] << "," << c[1] << "," << h << "\n";
    return static_cast<bool>(out);
  });
  if (!written) {
    std::fprintf(stderr, "molvra-attachment-shapes: f1DeformPt.txt was not written\n");
    return 1;
  }
  return 0;
}
