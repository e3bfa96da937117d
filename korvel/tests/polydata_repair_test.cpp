#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkIdTypeArray.h>
#include <vtkIdList.h>
#include <vtkMath.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "korvel/CMeshBorder.h"
#include "korvel/CPolydataMethods.h"
#include "korvel/CPolydataRepairSoup.h"
#include "korvel/CSelfIntersectionMemory.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticShapes.h"
#include "tests/support/SyntheticTeeth.h"

using namespace molvra::test;

namespace {

// Cell ids of the triangles as a list per cell, for editing fixtures.
std::vector<std::vector<vtkIdType>> Cells(vtkPolyData* mesh) {
  std::vector<std::vector<vtkIdType>> cells;
  auto ids = vtkSmartPointer<vtkIdList>::New();
  mesh->GetPolys()->InitTraversal();
  while (mesh->GetPolys()->GetNextCell(ids)) {
    std::vector<vtkIdType> cell;
    for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) cell.push_back(ids->GetId(i));
    cells.push_back(cell);
  }
  return cells;
}

void SetCells(vtkPolyData* mesh, const std::vector<std::vector<vtkIdType>>& cells) {
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (const auto& cell : cells) polys->InsertNextCell(static_cast<vtkIdType>(cell.size()), cell.data());
  mesh->SetPolys(polys);
  mesh->DeleteCells();
}

// Index of a triangle in the middle of the band (about half way along it).
std::size_t MiddleTriangle(const std::vector<std::vector<vtkIdType>>& cells) { return cells.size() / 2 + 7; }

// A triangle standing on an inner edge of the band (an edge of three).
void AddFinOnAnInnerEdge(vtkPolyData* m) {
  auto cells = Cells(m);
  const auto& t = cells[MiddleTriangle(cells)];
  const vtkIdType tip = m->GetPoints()->InsertNextPoint(0, 25, 20);
  cells.push_back({t[0], t[1], tip});
  SetCells(m, cells);
}

// A triangle above the band touching it at one of its points.
void AddSheetTouchingAtOnePoint(vtkPolyData* m) {
  auto cells = Cells(m);
  const vtkIdType corner = cells[MiddleTriangle(cells)][0];
  double p[3];
  m->GetPoint(corner, p);
  const vtkIdType a = m->GetPoints()->InsertNextPoint(p[0] + 1, p[1], p[2] + 5);
  const vtkIdType b = m->GetPoints()->InsertNextPoint(p[0], p[1] + 1, p[2] + 5);
  cells.push_back({corner, a, b});
  SetCells(m, cells);
}

void ExpectCleanSurface(vtkPolyData* mesh) {
  EXPECT_GT(mesh->GetNumberOfCells(), 0);
  EXPECT_EQ(CountTriangles(mesh), mesh->GetNumberOfCells());
  EXPECT_TRUE(IsOrientedManifold(mesh));
  EXPECT_EQ(CountDegenerateTriangles(mesh), 0);
  EXPECT_FALSE(HasSelfIntersections(mesh));
}

}  // namespace

TEST(PolydataRepairTest, CleanScanIsLeftAlone) {
  auto mesh = MakeScanSurface(2000);
  const vtkIdType points = mesh->GetNumberOfPoints();
  EXPECT_EQ(CPolydataMethods::RemoveSelfIntersectionCells(mesh), 0);
  EXPECT_FALSE(CPolydataMethods::RepairPolyDataNew(mesh));
  EXPECT_EQ(mesh->GetNumberOfCells(), 2000);
  EXPECT_EQ(mesh->GetNumberOfPoints(), points);
  ExpectCleanSurface(mesh);
}

TEST(PolydataRepairTest, CrossingTrianglesAreRemovedAndTheHolesFilled) {
  auto mesh = MakeSelfIntersectingScan(4000);
  ASSERT_TRUE(HasSelfIntersections(mesh));
  const int boundaryBefore = CountBoundaryEdges(MakeScanSurface(4000));

  const vtkIdType removed = CPolydataMethods::RemoveSelfIntersectionCells(mesh);
  EXPECT_GT(removed, 0);
  EXPECT_LT(removed, 200);
  EXPECT_FALSE(HasSelfIntersections(mesh));  // checked by CGAL directly, not by the repair

  EXPECT_TRUE(CPolydataMethods::RepairPolyDataNew(mesh));
  ExpectCleanSurface(mesh);
  // The band's holes are closed again; its outer border and the sheet's
  // pieces' own borders stay open.
  EXPECT_GE(CountBoundaryEdges(mesh), boundaryBefore);
  EXPECT_FALSE(CPolydataMethods::RepairPolyDataNew(mesh)) << "a repaired surface needs no second repair";
}

TEST(PolydataRepairTest, CrossingsOfANonManifoldMeshAreFoundToo) {
  // A fin of two triangles hanging from an inner edge of the band: the edge
  // has three triangles, and the fin touches the band along it.
  auto mesh = MakeScanSurface(3000);
  auto cells = Cells(mesh);
  const auto edge = cells[MiddleTriangle(cells)];
  double a[3], b[3];
  mesh->GetPoint(edge[0], a);
  mesh->GetPoint(edge[1], b);
  const vtkIdType tip = mesh->GetPoints()->InsertNextPoint((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, -10);
  const vtkIdType far = mesh->GetPoints()->InsertNextPoint((a[0] + b[0]) / 2 + 3, (a[1] + b[1]) / 2, -10);
  cells.push_back({edge[0], edge[1], tip});
  cells.push_back({edge[1], far, tip});
  SetCells(mesh, cells);
  ASSERT_FALSE(IsOrientedManifold(mesh));
  EXPECT_GT(CPolydataMethods::RemoveSelfIntersectionCells(mesh), 0);
  EXPECT_FALSE(HasSelfIntersections(mesh));
  EXPECT_TRUE(CPolydataMethods::RepairPolyDataNew(mesh));
  ExpectCleanSurface(mesh);
}

// Repeated triangles and those that keep the mesh from being an oriented
// manifold go before CGAL's query, so that it runs on its half-edge mesh;
// its soup path split the points around a repeated triangle and took their
// other triangles for crossings too.
TEST(PolydataRepairTest, RepeatedAndMisorientedTrianglesDoNotHideCrossings) {
  struct Case {
    const char* name;
    std::function<void(std::vector<std::vector<vtkIdType>>&)> edit;
    vtkIdType extraRemoved;  // beyond the crossings of the sheet
  };
  const std::vector<Case> cases = {
      {"a triangle twice", [](auto& cells) { cells.push_back(cells[100]); }, 2},
      {"a triangle twice, the copy turned",
       [](auto& cells) {
         cells.push_back({cells[100][0], cells[100][2], cells[100][1]});
       },
       2},
      {"one triangle turned", [](auto& cells) { std::swap(cells[100][1], cells[100][2]); }, 0},
  };
  auto reference = MakeSelfIntersectingScan(4000);
  const vtkIdType crossings = CPolydataMethods::RemoveSelfIntersectionCells(reference);
  ASSERT_GT(crossings, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeSelfIntersectingScan(4000);
    auto cells = Cells(mesh);
    c.edit(cells);
    SetCells(mesh, cells);
    ASSERT_TRUE(HasSelfIntersections(mesh));
    EXPECT_EQ(CPolydataMethods::RemoveSelfIntersectionCells(mesh), crossings + c.extraRemoved);
    EXPECT_FALSE(HasSelfIntersections(mesh));
  }
}

// A memory carried between passes finds what a fresh query finds: nothing on
// a pass after a clean one, and a sheet pushed through the surface later.
TEST(PolydataRepairTest, PassesWithAMemoryFindWhatFreshQueriesFind) {
  auto remembered = MakeSelfIntersectingScan(4000);
  auto fresh = MakeSelfIntersectingScan(4000);
  CSelfIntersectionMemory memory;
  const vtkIdType first = CPolydataMethods::RemoveSelfIntersectionCells(remembered, &memory);
  EXPECT_GT(first, 0);
  EXPECT_EQ(first, CPolydataMethods::RemoveSelfIntersectionCells(fresh));
  EXPECT_TRUE(CPolydataMethods::RepairPolyDataNew(remembered));  // fills the holes: new triangles
  EXPECT_TRUE(CPolydataMethods::RepairPolyDataNew(fresh));
  EXPECT_EQ(CPolydataMethods::RemoveSelfIntersectionCells(remembered, &memory), 0);
  EXPECT_EQ(CPolydataMethods::RemoveSelfIntersectionCells(fresh), 0);
  ASSERT_EQ(remembered->GetNumberOfCells(), fresh->GetNumberOfCells());

  // An upright quad through the band, and a repeated triangle.
  for (vtkPolyData* mesh : {remembered.Get(), fresh.Get()}) {
    auto cells = Cells(mesh);
    double c[3];
    mesh->GetPoint(cells[1000][0], c);
    const vtkIdType a = mesh->GetPoints()->InsertNextPoint(c[0] - 0.5, c[1], -3);
    const vtkIdType b = mesh->GetPoints()->InsertNextPoint(c[0] + 0.5, c[1], -3);
    const vtkIdType d = mesh->GetPoints()->InsertNextPoint(c[0] + 0.5, c[1], 9);
    const vtkIdType e = mesh->GetPoints()->InsertNextPoint(c[0] - 0.5, c[1], 9);
    cells.push_back({a, b, d});
    cells.push_back({a, d, e});
    cells.push_back(cells[200]);
    SetCells(mesh, cells);
    ASSERT_TRUE(HasSelfIntersections(mesh));
  }
  const vtkIdType later = CPolydataMethods::RemoveSelfIntersectionCells(remembered, &memory);
  EXPECT_GT(later, 2 + 2);
  EXPECT_EQ(later, CPolydataMethods::RemoveSelfIntersectionCells(fresh));
  EXPECT_FALSE(HasSelfIntersections(remembered));
}

// The removal drops the same triangles whatever else the mesh holds; an
// array on the cells follows the kept ones, and vertex cells numbered before
// the triangles stay.
TEST(PolydataRepairTest, RemovalKeepsWhatRidesOnTheKeptTriangles) {
  auto plain = MakeSelfIntersectingScan(4000);
  const std::vector<std::vector<vtkIdType>> before = Cells(plain);
  const vtkIdType removed = CPolydataMethods::RemoveSelfIntersectionCells(plain);
  ASSERT_GT(removed, 0);
  const std::vector<std::vector<vtkIdType>> kept = Cells(plain);

  for (const bool withVertex : {false, true}) {
    SCOPED_TRACE(withVertex ? "a vertex cell and a cell array" : "a cell array");
    auto mesh = MakeSelfIntersectingScan(4000);
    const vtkIdType offset = withVertex ? 1 : 0;
    if (withVertex) {
      auto verts = vtkSmartPointer<vtkCellArray>::New();
      const vtkIdType v = 0;
      verts->InsertNextCell(1, &v);
      mesh->SetVerts(verts);
    }
    auto origin = vtkSmartPointer<vtkIdTypeArray>::New();
    origin->SetName("origin");
    for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) origin->InsertNextValue(c);
    mesh->GetCellData()->AddArray(origin);

    EXPECT_EQ(CPolydataMethods::RemoveSelfIntersectionCells(mesh), removed);
    ASSERT_EQ(Cells(mesh), kept);
    EXPECT_EQ(mesh->GetNumberOfVerts(), offset);
    auto* carried = vtkIdTypeArray::SafeDownCast(mesh->GetCellData()->GetArray("origin"));
    ASSERT_TRUE(carried);
    ASSERT_EQ(carried->GetNumberOfValues(), mesh->GetNumberOfCells());
    for (std::size_t i = 0; i < kept.size(); ++i)
      EXPECT_EQ(before[static_cast<std::size_t>(carried->GetValue(offset + static_cast<vtkIdType>(i)) - offset)],
                kept[i]);
  }
}

TEST(PolydataRepairTest, DegenerateTrianglesCountAsSelfIntersecting) {
  auto mesh = MakeScanSurface(500);
  auto cells = Cells(mesh);
  cells.push_back({cells[10][0], cells[10][1], cells[10][0]});  // repeated corner
  SetCells(mesh, cells);
  EXPECT_EQ(CPolydataMethods::RemoveSelfIntersectionCells(mesh), 1);
  EXPECT_EQ(mesh->GetNumberOfCells(), 500);
}

// Each scanner fault, built into a small band, is mended into one clean
// surface.
TEST(PolydataRepairTest, RepairMendsEachFault) {
  struct Case {
    std::string name;
    std::function<void(vtkPolyData*)> damage;
    std::function<void(vtkPolyData*)> check;
  };
  const int n = 3000;
  const int border = CountBoundaryEdges(MakeScanSurface(n));
  const std::vector<Case> cases = {
      {"small hole",
       [](vtkPolyData* m) {
         auto cells = Cells(m);
         const std::size_t at = MiddleTriangle(cells);
         cells.erase(cells.begin() + at, cells.begin() + at + 4);
         SetCells(m, cells);
       },
       [&](vtkPolyData* m) { EXPECT_EQ(CountBoundaryEdges(m), border); }},
      {"flipped triangles",
       [](vtkPolyData* m) {
         auto cells = Cells(m);
         for (std::size_t i = 100; i < 130; i += 3) std::swap(cells[i][1], cells[i][2]);
         SetCells(m, cells);
       },
       [&](vtkPolyData* m) { EXPECT_EQ(m->GetNumberOfCells(), n); }},
      {"duplicate triangle",
       [](vtkPolyData* m) {
         auto cells = Cells(m);
         cells.push_back(cells[MiddleTriangle(cells)]);
         SetCells(m, cells);
       },
       [&](vtkPolyData* m) { EXPECT_EQ(m->GetNumberOfCells(), n); }},
      {"quads and strips",
       [](vtkPolyData* m) {
         auto cells = Cells(m);
         // Merge two triangles of a grid quad (a, b, e) + (a, e, d) into (a, b, e, d).
         const std::size_t at = MiddleTriangle(cells) & ~std::size_t(1);
         cells[at] = {cells[at][0], cells[at][1], cells[at][2], cells[at + 1][2]};
         cells.erase(cells.begin() + at + 1);
         SetCells(m, cells);
         auto line = vtkSmartPointer<vtkCellArray>::New();
         const vtkIdType ends[2] = {0, 1};
         line->InsertNextCell(2, ends);
         m->SetLines(line);
       },
       [&](vtkPolyData* m) {
         EXPECT_EQ(m->GetNumberOfCells(), n);
         EXPECT_EQ(m->GetNumberOfLines(), 0);
       }},
      {"fin on an inner edge", AddFinOnAnInnerEdge, [&](vtkPolyData* m) { EXPECT_LE(m->GetNumberOfCells(), n); }},
      {"second sheet touching at one point", AddSheetTouchingAtOnePoint,
       [&](vtkPolyData* m) { EXPECT_EQ(CountRegions(m), 1); }},
      {"unmerged copy of a point",
       [](vtkPolyData* m) {
         auto cells = Cells(m);
         auto& t = cells[MiddleTriangle(cells)];
         double p[3];
         m->GetPoint(t[0], p);
         t[0] = m->GetPoints()->InsertNextPoint(p);
         SetCells(m, cells);
       },
       [&](vtkPolyData* m) {
         EXPECT_EQ(m->GetNumberOfCells(), n);
         EXPECT_EQ(CountBoundaryEdges(m), border);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeScanSurface(n);
    c.damage(mesh);
    EXPECT_TRUE(CPolydataMethods::RepairPolyDataNew(mesh));
    ExpectCleanSurface(mesh);
    c.check(mesh);
    EXPECT_FALSE(CPolydataMethods::RepairPolyDataNew(mesh));
  }
}

// The copy made an oriented manifold without a geometric test: each fault
// that keeps a scan from being one is mended by keeping, turning or
// splitting, never by dropping a triangle that is no repeat; the input stays
// as it was.
TEST(PolydataRepairTest, OrientedManifoldCopyMendsByKeepingTurningAndSplitting) {
  struct Case {
    std::string name;
    std::function<void(vtkPolyData*)> damage;
    vtkIdType triangles;  // of the copy, beyond the band's
    int splitPoints;      // copies of points at one place
  };
  const int n = 3000;
  const std::vector<Case> cases = {
      {"clean", [](vtkPolyData*) {}, 0, 0},
      {"repeated triangles, one of them turned",
       [](vtkPolyData* m) {
         auto cells = Cells(m);
         cells.push_back(cells[MiddleTriangle(cells)]);
         cells.push_back({cells[40][0], cells[40][2], cells[40][1]});
         SetCells(m, cells);
       },
       0, 0},
      {"a turned region",
       [](vtkPolyData* m) {
         auto cells = Cells(m);
         for (std::size_t i = 100; i < 1300; ++i) std::swap(cells[i][1], cells[i][2]);
         SetCells(m, cells);
       },
       0, 0},
      {"a fin on an inner edge", AddFinOnAnInnerEdge, 1, 2},
      {"a sheet touching at one point", AddSheetTouchingAtOnePoint, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeScanSurface(n);
    c.damage(mesh);
    const vtkIdType cells = mesh->GetNumberOfCells();
    vtkSmartPointer<vtkPolyData> copy = CPolydataMethods::OrientedManifoldCopy(mesh);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(mesh->GetNumberOfCells(), cells);
    EXPECT_EQ(copy->GetNumberOfCells(), n + c.triangles);
    EXPECT_EQ(CountTriangles(copy), copy->GetNumberOfCells());
    EXPECT_TRUE(IsOrientedManifold(copy));
    EXPECT_EQ(CountCoincidentPoints(copy), c.splitPoints);
  }
  auto lines = vtkSmartPointer<vtkPolyData>::New();
  lines->SetPoints(MakeScanSurface(n)->GetPoints());
  lines->SetPolys(vtkSmartPointer<vtkCellArray>::New());
  EXPECT_EQ(CPolydataMethods::OrientedManifoldCopy(lines), nullptr);
}

TEST(PolydataRepairTest, HoleWhoseFillingWouldCrossTheSurfaceStaysOpen) {
  auto mesh = MakeScanSurface(3000);
  auto cells = Cells(mesh);
  const std::size_t at = MiddleTriangle(cells) & ~std::size_t(1);
  // Centre of the two grid quads taken out.
  double centre[3] = {0, 0, 0};
  for (std::size_t i = at; i < at + 4; ++i)
    for (vtkIdType id : cells[i]) {
      double p[3];
      mesh->GetPoint(id, p);
      for (int k = 0; k < 3; ++k) centre[k] += p[k] / 12;
    }
  cells.erase(cells.begin() + at, cells.begin() + at + 4);
  // A narrow upright sheet through the hole, touching nothing.
  const vtkIdType a = mesh->GetPoints()->InsertNextPoint(centre[0] - 0.05, centre[1], centre[2] - 2);
  const vtkIdType b = mesh->GetPoints()->InsertNextPoint(centre[0] + 0.05, centre[1], centre[2] - 2);
  const vtkIdType c = mesh->GetPoints()->InsertNextPoint(centre[0] + 0.05, centre[1], centre[2] + 2);
  const vtkIdType d = mesh->GetPoints()->InsertNextPoint(centre[0] - 0.05, centre[1], centre[2] + 2);
  cells.push_back({a, b, c});
  cells.push_back({a, c, d});
  SetCells(mesh, cells);
  ASSERT_FALSE(HasSelfIntersections(mesh));
  const int border = CountBoundaryEdges(mesh);
  EXPECT_FALSE(CPolydataMethods::RepairPolyDataNew(mesh));
  EXPECT_EQ(CountBoundaryEdges(mesh), border);
  EXPECT_FALSE(HasSelfIntersections(mesh));
}

TEST(PolydataRepairTest, ZeroAreaTriangleIsCollapsed) {
  // A flat grid with a sliver on its lower border: (0,0) (1,0) (2,0) in a row.
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int y = 0; y <= 4; ++y)
    for (int x = 0; x <= 4; ++x) points->InsertNextPoint(2.0 * x, 2.0 * y + 1, 0);
  const vtkIdType mid = points->InsertNextPoint(1, 1, 0);  // on the edge (0,1)-(2,1)
  mesh->SetPoints(points);
  std::vector<std::vector<vtkIdType>> cells;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const vtkIdType a = y * 5 + x, b = a + 1, d = a + 5, e = d + 1;
      cells.push_back({a, b, e});
      cells.push_back({a, e, d});
    }
  cells.push_back({0, mid, 1});  // zero area, on the border edge 0-1
  SetCells(mesh, cells);
  ASSERT_EQ(CountDegenerateTriangles(mesh), 1);
  EXPECT_TRUE(CPolydataMethods::RepairPolyDataNew(mesh));
  ExpectCleanSurface(mesh);
  EXPECT_EQ(mesh->GetNumberOfCells(), 32);
}

TEST(PolydataRepairTest, LargeOpeningsStayOpen) {
  auto mesh = MakeScanSurface(3000);
  auto cells = Cells(mesh);
  // Cut a window of 30 x 8 grid quads (about 20 x 6 mm) out of the band's
  // middle; the band's grid has 109 quads per row.
  std::vector<std::vector<vtkIdType>> kept;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::size_t quad = i / 2, row = quad / 109, column = quad % 109;
    if (row >= 3 && row < 11 && column >= 40 && column < 70) continue;
    kept.push_back(cells[i]);
  }
  SetCells(mesh, kept);
  const int border = CountBoundaryEdges(mesh);
  EXPECT_FALSE(CPolydataMethods::RepairPolyDataNew(mesh));
  EXPECT_EQ(CountBoundaryEdges(mesh), border);
  EXPECT_EQ(CPolydataMethods::RemoveSelfIntersectionCells(nullptr), 0);
  EXPECT_FALSE(CPolydataMethods::RepairPolyDataNew(nullptr));
}

// ---- closing the holes a repair cut ----

namespace {

// The mesh without the triangles whose centre lies in the box x0..x1, y0..y1
// (unused points stay).
vtkSmartPointer<vtkPolyData> WithoutTrianglesIn(vtkPolyData* mesh, double x0, double x1, double y0, double y1) {
  auto result = vtkSmartPointer<vtkPolyData>::New();
  result->DeepCopy(mesh);
  std::vector<std::vector<vtkIdType>> kept;
  for (const auto& cell : Cells(result)) {
    double c[3] = {0, 0, 0};
    for (vtkIdType id : cell) {
      double p[3];
      result->GetPoint(id, p);
      for (int a = 0; a < 3; ++a) c[a] += p[a] / cell.size();
    }
    if (!(x0 < c[0] && c[0] < x1 && y0 < c[1] && c[1] < y1)) kept.push_back(cell);
  }
  SetCells(result, kept);
  return result;
}

bool OnTheSheetsRim(const std::array<double, 6>& edge) {
  auto onRim = [](double x, double y) { return x == 0 || x == 10 || y == 0 || y == 10; };
  return onRim(edge[0], edge[1]) && onRim(edge[3], edge[4]);
}

}  // namespace

// Holes whose rims are not the border the mesh had before a repair are
// closed: a hole inside whole, a notch cut into the border up to a straight
// edge between the ends of the cut; the mesh's own border stays open.
TEST(PolydataRepairTest, HolesARepairCutAreClosedAndTheOwnBorderStays) {
  const vtkSmartPointer<vtkPolyData> sheet = MakeGridSheet(10);  // 200 triangles, 40 border edges
  struct Case {
    const char* name;
    vtkSmartPointer<vtkPolyData> mesh;
    vtkSmartPointer<vtkPolyData> before;  // the border that is the mesh's own
    vtkIdType closed;
    std::size_t borderEdges;
  };
  const Case cases[] = {
      {"a hole inside", MakeGridSheet(10, 4, 6), sheet, 1, 40},
      {"a notch cut into the border", WithoutTrianglesIn(sheet, 4, 6, 0, 2), sheet, 1, 39},
      {"a hole and a notch", WithoutTrianglesIn(MakeGridSheet(10, 6, 8), 2, 4, 0, 2), sheet, 2, 39},
      {"a hole that was there before", MakeGridSheet(10, 4, 6), MakeGridSheet(10, 4, 6), 0, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vtkIdType open = -1;
    EXPECT_EQ(CPolydataMethods::CloseHolesOutside(c.mesh, CMeshBorder(c.before), &open), c.closed);
    EXPECT_EQ(open, 0);
    ExpectCleanSurface(c.mesh);
    EXPECT_EQ(CountRegions(c.mesh), 1);
    const auto border = BorderEdgePlaces(c.mesh);
    EXPECT_EQ(border.size(), c.borderEdges);
    if (c.closed > 0) {
      EXPECT_EQ(CountBorderLoops(c.mesh), 1);
      for (const auto& edge : border) EXPECT_TRUE(OnTheSheetsRim(edge));
    }
  }
}

namespace {

// The scan surface with every other point within `radius` (mm) of the point
// farthest from its border thrown off by about three grid spacings, as a
// scanner leaves a crumpled patch; the removal and the repair then cut a
// hole out of it whose rim is long and crumpled too.
vtkSmartPointer<vtkPolyData> CrumpledPatchCutOut(vtkPolyData* scan, double radius) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->DeepCopy(scan);
  double a[3], b[3];
  const auto first = Cells(mesh).front();
  mesh->GetPoint(first[0], a);
  mesh->GetPoint(first[1], b);
  const double spacing = std::sqrt(vtkMath::Distance2BetweenPoints(a, b));
  std::vector<std::array<double, 3>> rim;
  for (const auto& edge : BorderEdgePlaces(mesh)) rim.push_back({edge[0], edge[1], edge[2]});
  vtkIdType spot = 0;
  double farthest = 0;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); i += 7) {
    mesh->GetPoint(i, a);
    double nearest = 1e30;
    for (const auto& r : rim) nearest = std::min(nearest, vtkMath::Distance2BetweenPoints(a, r.data()));
    if (nearest > farthest) farthest = nearest, spot = i;
  }
  double centre[3];
  mesh->GetPoint(spot, centre);
  std::mt19937 random(3);
  std::normal_distribution<double> jitter(0, 3 * spacing);
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); i += 2) {
    mesh->GetPoint(i, a);
    if (vtkMath::Distance2BetweenPoints(a, centre) > radius * radius) continue;
    for (double& c : a) c += jitter(random);
    mesh->GetPoints()->SetPoint(i, a);
  }
  CPolydataMethods::RemoveSelfIntersectionCells(mesh);
  CPolydataMethods::RepairPolyDataNew(mesh);
  return mesh;
}

}  // namespace

// A hole with a long crumpled rim (about a hundred points, no plane it lies
// flat in, too long for CGAL's exhaustive search) is closed in the one call,
// without a crossing.
TEST(PolydataRepairTest, ALongCrumpledRimIsClosed) {
  const vtkSmartPointer<vtkPolyData> scan = MakeScanSurface(120000);
  vtkSmartPointer<vtkPolyData> mesh = CrumpledPatchCutOut(scan, 1.2);
  const int ownEdges = CountBoundaryEdges(scan);
  ASSERT_GT(CountBoundaryEdges(mesh) - ownEdges, 100) << "the fixture cut a long rim";
  vtkIdType open = -1;
  EXPECT_GT(CPolydataMethods::CloseHolesOutside(mesh, CMeshBorder(scan), &open), 0);
  EXPECT_EQ(open, 0);
  ExpectCleanSurface(mesh);
  EXPECT_EQ(CountBorderLoops(mesh), 1);
}

// A filling that would cross the surface goes with what it crosses, and the
// larger hole is filled; a mesh the closing cannot work on is left alone.
TEST(PolydataRepairTest, AFillingThatWouldCrossTakesWhatItCrossesAlong) {
  // An upright strip standing in the hole, through the sheet's plane; its rim
  // was there before the hole.
  auto addStrip = [](vtkPolyData* mesh) {
    const vtkIdType a = mesh->GetPoints()->InsertNextPoint(5, 4.5, -1);
    const vtkIdType b = mesh->GetPoints()->InsertNextPoint(5, 5.5, -1);
    const vtkIdType c = mesh->GetPoints()->InsertNextPoint(5, 5.5, 1);
    const vtkIdType d = mesh->GetPoints()->InsertNextPoint(5, 4.5, 1);
    const vtkIdType strip[2][3] = {{a, b, c}, {a, c, d}};
    for (const auto& t : strip) mesh->GetPolys()->InsertNextCell(3, t);
  };
  auto before = MakeGridSheet(10);
  addStrip(before);
  auto mesh = MakeGridSheet(10, 3, 7);
  addStrip(mesh);
  vtkIdType open = -1;
  EXPECT_EQ(CPolydataMethods::CloseHolesOutside(mesh, CMeshBorder(before), &open), 1);
  EXPECT_EQ(open, 0);
  ExpectCleanSurface(mesh);
  EXPECT_EQ(CountBorderLoops(mesh), 1);
  double bounds[6];
  mesh->GetBounds(bounds);
  EXPECT_EQ(bounds[4], 0) << "the strip went with the filling it crossed";
  EXPECT_EQ(bounds[5], 0);

  // Three triangles on one edge: not a mesh the closing works on.
  auto fin = MakeGridSheet(10, 4, 6);
  const vtkIdType apex = fin->GetPoints()->InsertNextPoint(1.5, 1.5, 3);
  const vtkIdType third[3] = {12, 24, apex};  // on the diagonal (1, 1)-(2, 2)
  fin->GetPolys()->InsertNextCell(3, third);
  const vtkIdType cells = fin->GetNumberOfCells();
  EXPECT_EQ(CPolydataMethods::CloseHolesOutside(fin, CMeshBorder(MakeGridSheet(10)), &open), 0);
  EXPECT_EQ(fin->GetNumberOfCells(), cells);
}

namespace {

using Corners = std::array<vtkIdType, 3>;

// The triangles as sorted corner triples.
std::multiset<Corners> CornerSets(vtkPolyData* mesh) {
  std::multiset<Corners> sets;
  for (auto cell : Cells(mesh)) {
    std::sort(cell.begin(), cell.end());
    sets.insert({cell[0], cell[1], cell[2]});
  }
  return sets;
}

// The triangles CGAL's own query finds crossing another (or degenerate) on
// the mesh's half-edge structure.
std::multiset<Corners> CrossingByCgal(vtkPolyData* mesh) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
  Mesh cgal;
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    cgal.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
  }
  for (const auto& cell : Cells(mesh))
    EXPECT_NE(cgal.add_face(Mesh::Vertex_index(static_cast<Mesh::size_type>(cell[0])),
                            Mesh::Vertex_index(static_cast<Mesh::size_type>(cell[1])),
                            Mesh::Vertex_index(static_cast<Mesh::size_type>(cell[2]))),
              Mesh::null_face());
  std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
  CGAL::Polygon_mesh_processing::self_intersections(faces(cgal), cgal, std::back_inserter(pairs));
  std::set<Mesh::Face_index> crossing;
  for (const auto& pair : pairs) crossing.insert({pair.first, pair.second});
  std::multiset<Corners> sets;
  for (Mesh::Face_index f : crossing) {
    Corners c;
    int k = 0;
    for (Mesh::Vertex_index v : CGAL::vertices_around_face(cgal.halfedge(f), cgal)) c[k++] = static_cast<vtkIdType>(v);
    std::sort(c.begin(), c.end());
    sets.insert(c);
  }
  return sets;
}

// The scan band with every third point thrown off by a third of the grid
// spacing: folds all over it, and still an oriented manifold.
vtkSmartPointer<vtkPolyData> JitteredBand(int triangles) {
  auto mesh = MakeScanSurface(triangles);
  const auto cells = Cells(mesh);
  double a[3], b[3];
  mesh->GetPoint(cells[0][0], a);
  mesh->GetPoint(cells[0][1], b);
  const double spacing =
      std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  molvra::test::JitterEveryThirdPoint(mesh, spacing / 3);
  return mesh;
}

}  // namespace

// On an oriented manifold the removal runs its own query on the triangles
// (in bands, side by side): it takes exactly what CGAL's query finds on the
// half-edge mesh, with or without a memory.
TEST(PolydataRepairTest, TheRemovalTakesWhatCgalsQueryFinds) {
  struct Case {
    const char* name;
    std::function<vtkSmartPointer<vtkPolyData>()> make;
  };
  const Case cases[] = {
      {"a sheet through the band", [] { return MakeSelfIntersectingScan(20000); }},
      {"folds all over the band", [] { return JitteredBand(60000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = c.make();
    ASSERT_TRUE(IsOrientedManifold(mesh));
    const std::multiset<Corners> crossing = CrossingByCgal(mesh);
    ASSERT_GT(crossing.size(), 10u);
    std::multiset<Corners> expected = CornerSets(mesh);
    for (const Corners& t : crossing) expected.erase(expected.find(t));
    auto remembered = vtkSmartPointer<vtkPolyData>::New();
    remembered->DeepCopy(mesh);
    EXPECT_EQ(CPolydataMethods::RemoveSelfIntersectionCells(mesh), static_cast<vtkIdType>(crossing.size()));
    EXPECT_EQ(CornerSets(mesh), expected);
    CSelfIntersectionMemory memory;
    CPolydataMethods::RemoveSelfIntersectionCells(remembered, &memory);
    EXPECT_EQ(CornerSets(remembered), expected);
  }
}

// What lets the removal skip the half-edge mesh: each edge once or twice in
// opposite directions, and one fan at each point, closed or open.
TEST(PolydataRepairTest, OnlyAnOrientedManifoldCountsAsOne) {
  const auto soupOf = [](vtkPolyData* mesh) {
    std::vector<repair_soup::Tri> tris;
    for (const auto& cell : Cells(mesh))
      tris.push_back({static_cast<int>(cell[0]), static_cast<int>(cell[1]), static_cast<int>(cell[2])});
    return tris;
  };
  struct Case {
    const char* name;
    std::function<void(vtkPolyData*)> change;
    bool manifold;
  };
  const Case cases[] = {
      {"the band as it is", [](vtkPolyData*) {}, true},
      {"a triangle turned",
       [](vtkPolyData* m) {
         auto cells = Cells(m);
         std::swap(cells[MiddleTriangle(cells)][1], cells[MiddleTriangle(cells)][2]);
         SetCells(m, cells);
       },
       false},
      {"a fin on an inner edge", AddFinOnAnInnerEdge, false},
      {"a sheet touching at a point", AddSheetTouchingAtOnePoint, false},
      {"a closed box touching at an inner point",
       [](vtkPolyData* m) {
         // The sheet closed into a tetrahedron: two closed fans meet at the point.
         AddSheetTouchingAtOnePoint(m);
         auto cells = Cells(m);
         const std::vector<vtkIdType> sheet = cells.back();
         double p[3];
         m->GetPoint(sheet[0], p);
         const vtkIdType top = m->GetPoints()->InsertNextPoint(p[0], p[1], p[2] + 6);
         cells.back() = {sheet[0], sheet[2], sheet[1]};
         cells.push_back({sheet[0], sheet[1], top});
         cells.push_back({sheet[0], top, sheet[2]});
         cells.push_back({sheet[1], sheet[2], top});
         SetCells(m, cells);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeScanSurface(3000);
    c.change(mesh);
    EXPECT_EQ(repair_soup::IsOrientedManifold(soupOf(mesh), static_cast<std::size_t>(mesh->GetNumberOfPoints())),
              c.manifold);
  }
}
