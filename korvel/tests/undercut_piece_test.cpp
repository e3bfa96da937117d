// The printable undercut piece: a patch with the faults an undercut patch can
// bring (polygons, repeated, reversed and empty faces, a third face on an
// edge) is mended into a closed piece that faces the way the patch did;
// what cannot be mended is refused with its reason.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "korvel/CUndercutPiece.h"
#include "korvel/CVector3d.h"
#include "tests/support/ClosedShells.h"

namespace {

constexpr double kLift = 0.05;
constexpr int kSide = 4;  // squares along each side of the patch

// A flat patch of kSide x kSide unit squares in z = 0, point (i, j) at
// index j * (kSide + 1) + i; its faces are added by the rows.
struct Patch {
  std::vector<CVector3d> points;
  std::vector<std::vector<vtkIdType>> faces;

  Patch() {
    for (int j = 0; j <= kSide; ++j)
      for (int i = 0; i <= kSide; ++i) points.emplace_back(i, j, 0);
  }
  static vtkIdType At(int i, int j) { return j * (kSide + 1) + i; }
  // Every square as two triangles, counter-clockwise seen from +z.
  void Triangles() {
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        faces.push_back({At(i, j), At(i + 1, j), At(i + 1, j + 1)});
        faces.push_back({At(i, j), At(i + 1, j + 1), At(i, j + 1)});
      }
  }
  void Quads() {
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) faces.push_back({At(i, j), At(i + 1, j), At(i + 1, j + 1), At(i, j + 1)});
  }
  vtkSmartPointer<vtkPolyData> Mesh() const {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> p;
    for (const CVector3d& q : points) p->InsertNextPoint(q[0], q[1], q[2]);
    vtkNew<vtkCellArray> cells;
    for (const auto& f : faces) cells->InsertNextCell(static_cast<vtkIdType>(f.size()), f.data());
    mesh->SetPoints(p);
    mesh->SetPolys(cells);
    return mesh;
  }
};

std::vector<std::array<float, 9>> Triangles(vtkPolyData* mesh) {
  std::vector<std::array<float, 9>> out;
  auto iter = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
  for (iter->GoToFirstCell(); !iter->IsDoneWithTraversal(); iter->GoToNextCell()) {
    vtkIdType n;
    const vtkIdType* ids;
    iter->GetCurrentCell(n, ids);
    EXPECT_EQ(n, 3);
    std::array<float, 9> t{};
    for (int k = 0; k < 3; ++k) {
      double p[3];
      mesh->GetPoint(ids[k], p);
      for (int a = 0; a < 3; ++a) t[3 * k + a] = static_cast<float>(p[a]);
    }
    out.push_back(t);
  }
  return out;
}

TEST(UndercutPiece, AMendablePatchBecomesAClosedPieceFacingTheWayMostOfItFaced) {
  struct Row {
    const char* what;
    std::function<void(Patch&)> make;
    int triangles;  // of the piece; -1 not counted
    int facing;     // +1: the lifted side faces +z
  };
  // Two layers of 32 triangles and a wall of two under each of the 16 rim edges.
  constexpr int kWhole = 2 * 32 + 2 * 16;
  const Row rows[] = {
      {"triangles", [](Patch& p) { p.Triangles(); }, kWhole, 1},
      {"quads", [](Patch& p) { p.Quads(); }, kWhole, 1},
      {"a face twice and one again reversed",
       [](Patch& p) {
         p.Triangles();
         p.faces.push_back(p.faces[0]);
         p.faces.push_back({p.faces[3][2], p.faces[3][1], p.faces[3][0]});
       },
       kWhole, 1},
      {"one face reversed",
       [](Patch& p) {
         p.Triangles();
         std::swap(p.faces[5][0], p.faces[5][1]);
       },
       kWhole, 1},
      {"all faces reversed but one",
       [](Patch& p) {
         p.Triangles();
         for (std::size_t k = 1; k < p.faces.size(); ++k) std::swap(p.faces[k][0], p.faces[k][1]);
       },
       kWhole, -1},
      {"faces without area",
       [](Patch& p) {
         p.Triangles();
         p.faces.push_back({Patch::At(0, 0), Patch::At(0, 0), Patch::At(1, 0)});
         p.faces.push_back({Patch::At(0, 0), Patch::At(1, 0), Patch::At(2, 0)});
       },
       kWhole, 1},
      {"points no face uses",
       [](Patch& p) {
         p.Triangles();
         p.points.emplace_back(9, 9, 9);
       },
       kWhole, 1},
      {"a third face on an edge",
       [](Patch& p) {
         p.Triangles();
         p.points.emplace_back(1.5, 1.5, 1.0);
         p.faces.push_back({Patch::At(1, 1), Patch::At(2, 2), static_cast<vtkIdType>(p.points.size() - 1)});
       },
       -1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Patch patch;
    row.make(patch);
    std::string error = "untouched";
    vtkSmartPointer<vtkPolyData> piece = CUndercutPiece::Build(patch.Mesh(), kLift, &error);
    ASSERT_NE(piece, nullptr) << error;
    EXPECT_TRUE(error.empty());
    const std::vector<std::array<float, 9>> triangles = Triangles(piece);
    if (row.triangles >= 0) EXPECT_EQ(static_cast<int>(triangles.size()), row.triangles);
    const molvra::test::ShellReport report = molvra::test::CheckShells(triangles);
    EXPECT_GE(report.shells, 1);
    EXPECT_EQ(report.open, 0);
    EXPECT_EQ(report.notManifold, 0);
    EXPECT_EQ(report.selfIntersecting, 0);
    // The layer lifted off the patch faces away from it.
    int lifted = 0;
    for (const auto& t : triangles) {
      const float z = static_cast<float>(row.facing * kLift);
      if (std::fabs(t[2] - z) > 1e-6f || std::fabs(t[5] - z) > 1e-6f || std::fabs(t[8] - z) > 1e-6f) continue;
      const CVector3d a(t[0], t[1], t[2]), b(t[3], t[4], t[5]), c(t[6], t[7], t[8]);
      EXPECT_GT((b - a).CrossVector(c - a)[2] * row.facing, 0.0);
      ++lifted;
    }
    EXPECT_GE(lifted, 32);
  }
}

TEST(UndercutPiece, WhatCannotBeMendedIsRefusedWithItsReason) {
  struct Row {
    const char* what;
    std::function<vtkSmartPointer<vtkPolyData>()> make;
    const char* reason;
  };
  const Row rows[] = {
      {"no patch", [] { return vtkSmartPointer<vtkPolyData>(); }, "has no faces"},
      {"no faces", [] { return Patch().Mesh(); }, "has no faces"},
      {"only faces without area",
       [] {
         Patch p;
         p.faces.push_back({Patch::At(0, 0), Patch::At(1, 0), Patch::At(2, 0)});
         p.faces.push_back({Patch::At(0, 1), Patch::At(0, 1), Patch::At(1, 1)});
         return p.Mesh();
       },
       "no face"},
      {"a point that is no number",
       [] {
         Patch p;
         p.Triangles();
         p.points[7] = CVector3d(std::numeric_limits<double>::quiet_NaN(), 0, 0);
         return p.Mesh();
       },
       "not finite"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string error;
    EXPECT_EQ(CUndercutPiece::Build(row.make(), kLift, &error), nullptr);
    EXPECT_NE(error.find(row.reason), std::string::npos) << error;
  }
}

}  // namespace
