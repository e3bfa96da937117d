#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkIdList.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "PolishingMeshFixture.h"
#include "prepare/CSphericProjection.h"
#include "prepare/CSubdivideCells.h"
#include "prepare/CTravelingMeshesWithinRadius.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticShapes.h"

namespace {

using molvra::test::BorderLength;
using molvra::test::EdgeUse;
using molvra::test::MaintainedLinks;
using molvra::test::MakeGridSheet;
using molvra::test::PreparePolishingMesh;
using molvra::test::RebuiltLinks;
using molvra::test::TotalArea;
using molvra::test::TriangleArea;

constexpr int kGrid = 12;

vtkIdType GridId(int i, int j, int n = kGrid) { return static_cast<vtkIdType>(j * (n + 1) + i); }

// Rings of the sheet's triangulation (squares split along (i, j)-(i+1, j+1)).
int GridRings(int di, int dj) {
  if ((di >= 0) == (dj >= 0)) return std::max(std::abs(di), std::abs(dj));
  return std::abs(di) + std::abs(dj);
}

std::set<vtkIdType> AsSet(vtkIdList* ids) {
  std::set<vtkIdType> s;
  for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) s.insert(ids->GetId(i));
  return s;
}

std::set<vtkIdType> CellsAround(vtkPolyData* mesh, const std::set<vtkIdType>& points) {
  std::set<vtkIdType> cells;
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(c, npts, pts);
    for (vtkIdType k = 0; k < npts; ++k)
      if (points.count(pts[k])) cells.insert(c);
  }
  return cells;
}

vtkSmartPointer<vtkPolyData> Triangles(const std::vector<CVector3d>& points,
                                       const std::vector<std::array<vtkIdType, 3>>& cells) {
  vtkNew<vtkPoints> pts;
  pts->SetDataTypeToDouble();
  for (const auto& p : points) pts->InsertNextPoint(p.Data());
  vtkNew<vtkCellArray> polys;
  for (const auto& c : cells) polys->InsertNextCell(3, c.data());
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(pts);
  mesh->SetPolys(polys);
  return mesh;
}

vtkSmartPointer<vtkPolyData> Tilted(vtkPolyData* mesh, vtkTransform* t) {
  vtkNew<vtkTransformPolyDataFilter> filter;
  filter->SetInputData(mesh);
  filter->SetTransform(t);
  filter->Update();
  auto out = vtkSmartPointer<vtkPolyData>::New();
  out->DeepCopy(filter->GetOutput());
  return out;
}

void ExpectVector(const CVector3d& actual, const CVector3d& expected, double tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], tol) << "component " << k;
}

TEST(TravelingMeshesTest, AreaAndNormalTable) {
  vtkNew<vtkTransform> tilt;
  tilt->RotateWXYZ(35, 1, 2, 0.5);
  tilt->Update();
  CVector3d tiltedNormal;
  tilt->TransformVector(CVector3d(0, 0, 1).Data(), tiltedNormal.Data());

  struct Row {
    const char* name;
    vtkSmartPointer<vtkPolyData> mesh;
    CVector3d centre;
    double radius;
    std::set<vtkIdType> cells;  // empty: the cells around the points within the rings below
    int rings;
    CVector3d normal;
  };
  auto sheet = MakeGridSheet(kGrid);
  const CVector3d centre(6.1, 5.9, 0.2);  // nearest point (6, 6)
  std::vector<Row> rows;
  rows.push_back({"radius below every edge: the cells around s", sheet, centre, 0.5, {}, 0, {0, 0, 1}});
  rows.push_back({"radius 2.5: rings while the path stays below it", sheet, centre, 2.5, {}, -1, {0, 0, 1}});
  rows.push_back({"a large radius stops after six passes", sheet, centre, 100.0, {}, 5, {0, 0, 1}});
  auto tilted = Tilted(sheet, tilt);
  double tiltedCentre[3];
  tilt->TransformPoint(centre.Data(), tiltedCentre);
  rows.push_back({"a tilted flat area gives its normal", tilted, CVector3d(tiltedCentre), 3.2, {}, -1, tiltedNormal});
  // A sliver whose unit edges cross to less than 1e-5 and, were it counted,
  // would tilt the mean towards (0, -1, 1).
  rows.push_back({"a degenerate triangle adds nothing",
                  Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 1e-7, 1e-7}}, {{0, 1, 2}, {0, 1, 3}}),
                  {0, 0, 0},
                  0.1,
                  {0, 1},
                  0,
                  {0, 0, 1}});
  rows.push_back({"opposite normals cancel to zero",
                  Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}),
                  {0, 0, 0},
                  0.1,
                  {0, 1},
                  0,
                  {0, 0, 0}});

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CTravelingMeshesWithinRadius traveler;
    traveler.m_Mesh = row.mesh;
    traveler.m_Center = row.centre;
    traveler.m_Radius = row.radius;
    traveler.Update();
    std::set<vtkIdType> expected = row.cells;
    if (expected.empty()) {
      // Processed points: within the rings, and (for rows with rings -1) whose
      // straight path stays strictly below the radius; on the sheet the walk
      // reaches a point first along axis steps and diagonals.
      std::set<vtkIdType> processed;
      for (int j = 0; j <= kGrid; ++j)
        for (int i = 0; i <= kGrid; ++i) {
          const int di = i - 6, dj = j - 6;
          const int rings = GridRings(di, dj);
          if (rings > 5) continue;
          if (row.rings >= 0 && rings > row.rings) continue;
          if (row.rings < 0) {
            const int a = std::abs(di), b = std::abs(dj);
            const double path = (di >= 0) == (dj >= 0) ? std::sqrt(2.0) * std::min(a, b) + std::abs(a - b) : a + b;
            if (!(path < row.radius)) continue;
          }
          processed.insert(GridId(i, j));
        }
      expected = CellsAround(row.mesh, processed);
    }
    EXPECT_EQ(AsSet(traveler.GetTraveledCellIds()), expected);
    EXPECT_EQ(traveler.GetTraveledCellIds()->GetNumberOfIds(), static_cast<vtkIdType>(expected.size()));
    ExpectVector(traveler.GetAverageNormal(), row.normal, 1e-9);
  }
}

TEST(SphericProjectionTest, DomePointTable) {
  struct Row {
    const char* name;
    CVector3d p;
    bool moves;
    CVector3d q;
  };
  // Sphere of radius 2 about the origin, dome axis +z, strength 0.5.
  const Row rows[] = {
      {"inside, below the dome: rises onto it", {1, 0, 0}, true, {1, 0, 0.5 * std::sqrt(3.0)}},
      {"below the base plane: rises too", {0, 1, -1}, true, {0, 1, 0.5 * std::sqrt(3.0)}},
      {"exactly at distance R: stays", {2, 0, 0}, false, {2, 0, 0}},
      {"on the axis at distance R: stays", {0, 0, -2}, false, {0, 0, -2}},
      {"outside: stays", {1.5, 1.5, 0}, false, {1.5, 1.5, 0}},
      {"above the dome by more than 0.01: stays", {0, 0, 1.5}, false, {0, 0, 1.5}},
      {"above the dome by 0.01 at most: counts as moved", {0, 0, 1.005}, true, {0, 0, 1}},
  };
  CSphericProjection projection;
  projection.SetStrength(0.5);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CVector3d q(9, 9, 9);
    EXPECT_EQ(projection.ProjectPointToSphere(row.p, q, CVector3d(0, 0, 0), 2.0, CVector3d(0, 0, 1)), row.moves);
    ExpectVector(q, row.q, 1e-12);
  }
  EXPECT_EQ(CSphericProjection().m_Strength, 0.1);
}

TEST(SphericProjectionTest, UpdateMovesEachVertexOnceFromItsOwnPosition) {
  auto sheet = MakeGridSheet(kGrid);
  // The fan around (6, 6), listed twice over and in both orders.
  std::set<vtkIdType> fan = CellsAround(sheet, {GridId(6, 6)});
  vtkNew<vtkIdList> cells;
  for (const vtkIdType c : fan) cells->InsertNextId(c);
  for (auto it = fan.rbegin(); it != fan.rend(); ++it) cells->InsertNextId(*it);

  std::set<vtkIdType> fanPoints;
  for (const vtkIdType c : fan) {
    vtkIdType npts;
    const vtkIdType* pts;
    sheet->GetCellPoints(c, npts, pts);
    fanPoints.insert(pts, pts + npts);
  }
  auto before = vtkSmartPointer<vtkPolyData>::New();
  before->DeepCopy(sheet);
  CSphericProjection projection;
  projection.m_Mesh = sheet;
  projection.SetCellIds(cells);
  projection.SetCenter(CVector3d(6, 6, 0));
  projection.SetRadius(1.5);
  projection.SetDirection(CVector3d(0, 0, 1));
  projection.SetStrength(0.4);
  projection.Update();
  for (vtkIdType i = 0; i < sheet->GetNumberOfPoints(); ++i) {
    const CVector3d p(before->GetPoint(i));
    const double fromAxis = std::hypot(p[0] - 6, p[1] - 6);
    // The dome over the base plane z = 0, in which every listed vertex lies.
    const bool listed = fanPoints.count(i) > 0;
    const double expectedZ = listed && fromAxis < 1.5 ? 0.4 * std::sqrt(1.5 * 1.5 - fromAxis * fromAxis) : 0.0;
    EXPECT_NEAR(sheet->GetPoint(i)[2], expectedZ, 1e-12) << "point " << i;
    EXPECT_EQ(sheet->GetPoint(i)[0], p[0]);
    EXPECT_EQ(sheet->GetPoint(i)[1], p[1]);
  }
}

// The invariants of a subdivided mesh.
void ExpectSoundSubdivision(const molvra::test::PolishingMesh& m, CSubdivideCells& kernel, double borderLength) {
  vtkPolyData* mesh = m.mesh;
  for (const auto& [edge, count] : EdgeUse(mesh)) ASSERT_LE(count, 2) << edge.first << "-" << edge.second;
  // A hanging midpoint would leave the unsplit edge and its two halves on
  // the border.
  EXPECT_NEAR(BorderLength(mesh), borderLength, 1e-9);
  ASSERT_EQ(m.locator->GetPoints()->GetNumberOfPoints(), mesh->GetNumberOfPoints());
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double a[3], b[3];
    mesh->GetPoint(i, a);
    m.locator->GetPoints()->GetPoint(i, b);
    ASSERT_EQ(CVector3d(a), CVector3d(b)) << "point " << i;
  }
  EXPECT_EQ(MaintainedLinks(mesh), RebuiltLinks(mesh));
  vtkDataArray* areas = mesh->GetCellData()->GetScalars();
  ASSERT_EQ(areas->GetNumberOfTuples(), mesh->GetNumberOfCells());
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    const double cached = areas->GetTuple1(c);
    if (cached != -1.0) EXPECT_NEAR(cached, TriangleArea(mesh, c), 1e-6) << "cell " << c;
  }
  // No recorded edge still shared by its two cells breaks the circumcircle
  // rule (c2's far corner strictly inside c1's circumcircle; the sheets here
  // are flat).
  for (const auto& [key, cells] : kernel.m_EdgeCells) {
    const vtkIdType a = std::stoll(key.substr(0, key.find('&')));
    const vtkIdType b = std::stoll(key.substr(key.find('&') + 1));
    vtkIdType n1, n2;
    const vtkIdType *t1, *t2;
    mesh->GetCellPoints(cells.first, n1, t1);
    mesh->GetCellPoints(cells.second, n2, t2);
    auto has = [](const vtkIdType* t, vtkIdType v) { return t[0] == v || t[1] == v || t[2] == v; };
    if (!has(t1, a) || !has(t1, b) || !has(t2, a) || !has(t2, b)) continue;
    double p[3][3], o[3], centre[3];
    for (int k = 0; k < 3; ++k) mesh->GetPoint(t1[k], p[k]);
    for (int k = 0; k < 3; ++k)
      if (t2[k] != a && t2[k] != b) mesh->GetPoint(t2[k], o);
    // Circumcentre in the plane z = const.
    const double ax = p[0][0], ay = p[0][1], bx = p[1][0], by = p[1][1], cx = p[2][0], cy = p[2][1];
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    centre[0] =
        ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
    centre[1] =
        ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
    const double r = std::hypot(ax - centre[0], ay - centre[1]);
    EXPECT_GE(std::hypot(o[0] - centre[0], o[1] - centre[1]), r - 1e-9) << "edge " << key;
  }
  // Every triangle with an area keeps the sheet's side.
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    if (TriangleArea(mesh, c) == 0.0) continue;
    vtkIdType npts;
    const vtkIdType* pts;
    mesh->GetCellPoints(c, npts, pts);
    double p0[3], p1[3], p2[3];
    mesh->GetPoint(pts[0], p0);
    mesh->GetPoint(pts[1], p1);
    mesh->GetPoint(pts[2], p2);
    EXPECT_GT((p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0]), 0.0) << "cell " << c;
  }
}

struct DivisionRun {
  std::string out;
  int listCount = -1;
  int divisions = -1;
};

DivisionRun Divide(const molvra::test::PolishingMesh& m, CSubdivideCells& kernel, std::vector<vtkIdType> area,
                   double threshold) {
  vtkNew<vtkIdList> ids;
  for (const vtkIdType c : area) ids->InsertNextId(c);
  kernel.m_Mesh = m.mesh;
  kernel.m_PointLocator = m.locator;
  kernel.SetCellIdsOfDivisionArea(ids);
  kernel.SetAreaThreshold(threshold);
  testing::internal::CaptureStdout();
  kernel.Update();
  DivisionRun run;
  run.out = testing::internal::GetCapturedStdout();
  std::smatch match;
  static const std::regex first(
      R"(^fDivision time: \d+\.\d\dms  \(m_CellIdsOfDivisionArea->GetNumberOfIds\(\)\)(\d+)   (\d+)\n)");
  if (std::regex_search(run.out, match, first)) {
    run.listCount = std::stoi(match[1]);
    run.divisions = std::stoi(match[2]);
  }
  return run;
}

// The first triangle of the square whose lower-left corner is (i, j).
vtkIdType SquareCell(int i, int j, int n) { return 2 * (j * n + i); }

TEST(SubdivideCellsTest, DivisionTable) {
  constexpr int n = 4;  // 32 triangles of area 0.5
  struct Row {
    const char* name;
    std::vector<vtkIdType> area;
    double threshold;
    int divisions;  // -1: more than one
    int addedCells;
    int addedPoints;
  };
  const Row rows[] = {
      {"nothing above the threshold: unchanged", {0, 5, 9, 17}, 1.0, 0, 0, 0},
      {"between the threshold and four times it: divided once, outside neighbours split",
       {SquareCell(1, 1, n)},
       0.2,
       1,
       6,
       3},
      {"larger: divided again through its children", {SquareCell(1, 1, n)}, 0.1, -1, -1, -1},
      {"a border edge: its midpoint without a neighbour split", {SquareCell(1, 0, n)}, 0.2, 1, 5, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto m = PreparePolishingMesh(MakeGridSheet(n));
    const double border = BorderLength(m.mesh), area = TotalArea(m.mesh);
    auto before = vtkSmartPointer<vtkPolyData>::New();
    before->DeepCopy(m.mesh);
    CSubdivideCells kernel;
    const DivisionRun run = Divide(m, kernel, row.area, row.threshold);
    ExpectSoundSubdivision(m, kernel, border);
    EXPECT_NEAR(TotalArea(m.mesh), area, 1e-9);
    vtkIdList* list = kernel.GetCellIdsOfDivisionArea();
    EXPECT_EQ(run.listCount, list->GetNumberOfIds());

    if (row.divisions == 0) {
      EXPECT_EQ(run.divisions, 0);
      // One timing line, no flip phase.
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
      EXPECT_TRUE(kernel.m_EdgeCells.empty());
      ASSERT_EQ(m.mesh->GetNumberOfCells(), before->GetNumberOfCells());
      ASSERT_EQ(m.mesh->GetNumberOfPoints(), before->GetNumberOfPoints());
      for (vtkIdType c = 0; c < before->GetNumberOfCells(); ++c) {
        vtkIdType n1, n2;
        const vtkIdType *a, *b;
        before->GetCellPoints(c, n1, a);
        m.mesh->GetCellPoints(c, n2, b);
        EXPECT_TRUE(std::equal(a, a + n1, b, b + n2)) << "cell " << c;
      }
      continue;
    }
    EXPECT_NE(run.out.find("\nfind edge time: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nEdgeFlip time: "), std::string::npos) << run.out;
    std::regex lines(R"(^fDivision time: .*\nfind edge time: \d+\.\d\dms\nEdgeFlip time: \d+\.\d\dms\n$)");
    EXPECT_TRUE(std::regex_match(run.out, lines)) << run.out;

    if (row.divisions == 1) {
      EXPECT_EQ(run.divisions, 1);
      EXPECT_EQ(m.mesh->GetNumberOfCells(), before->GetNumberOfCells() + row.addedCells);
      EXPECT_EQ(m.mesh->GetNumberOfPoints(), before->GetNumberOfPoints() + row.addedPoints);
      // The area: the divided triangle and its three children, nothing more.
      EXPECT_EQ(list->GetNumberOfIds(), 4);
      const std::set<vtkIdType> areaCells = AsSet(list);
      for (vtkIdType c = 0; c < m.mesh->GetNumberOfCells(); ++c)
        if (!areaCells.count(c)) {
          // Outside the area the new halves stay above the threshold:
          // nobody refines them.
          const double a = TriangleArea(m.mesh, c);
          EXPECT_TRUE(std::abs(a - 0.5) < 1e-12 || std::abs(a - 0.25) < 1e-12) << "cell " << c << " area " << a;
        }
    } else {
      EXPECT_GT(run.divisions, 1);
      EXPECT_GT(list->GetNumberOfIds(), 4);
      for (vtkIdType k = 1; k < list->GetNumberOfIds(); ++k)
        EXPECT_LE(TriangleArea(m.mesh, list->GetId(k)), 0.1) << "area cell " << list->GetId(k);
    }
  }
}

TEST(SubdivideCellsTest, AMidpointTheLocatorAddsReachesTheMeshEvenWhenTheTriangleStaysWhole) {
  // A sheet and, apart from it, a triangle whose first and last corner lie
  // on one spot: its first two midpoints coincide, so it is not divided, but
  // the locator has added the first one.
  auto sheet = MakeGridSheet(4);
  const vtkIdType a = sheet->GetPoints()->InsertNextPoint(10, 10, 0);
  const vtkIdType b = sheet->GetPoints()->InsertNextPoint(11, 10, 0);
  const vtkIdType c = sheet->GetPoints()->InsertNextPoint(10, 10, 0);
  const vtkIdType pinched[3] = {a, b, c};
  const vtkIdType pinchedCell = sheet->GetPolys()->InsertNextCell(3, pinched);
  sheet->GetPolys()->Modified();
  auto m = PreparePolishingMesh(sheet);
  // Its neighbour-free border and the sheet's.
  const double border = BorderLength(m.mesh);
  {
    CSubdivideCells kernel;
    const DivisionRun run = Divide(m, kernel, {pinchedCell}, -1.0);
    EXPECT_EQ(run.divisions, 1);
    EXPECT_EQ(m.locator->GetPoints()->GetNumberOfPoints(), m.mesh->GetNumberOfPoints());
  }
  // A later division on the same mesh and locator still builds sound cells.
  CSubdivideCells kernel;
  const DivisionRun run = Divide(m, kernel, {SquareCell(1, 1, 4)}, 0.2);
  EXPECT_EQ(run.divisions, 1);
  ExpectSoundSubdivision(m, kernel, border);
}

// Points u, o1, w, o2 of a thin triangle c1 = (u, o1, w) and c2 = (w, o2, u)
// whose far corner o2 lies inside c1's circumcircle, with one more triangle
// on each of the sides (o2, u) and (o1, w).
struct Quad {
  vtkSmartPointer<vtkPolyData> mesh =
      Triangles({{0, 0, 0}, {1, -0.1, 0}, {2, 0, 0}, {1, 1, 0}, {-0.5, 1, 0}, {2, -1, 0}},
                {{0, 1, 2}, {2, 3, 0}, {0, 3, 4}, {2, 1, 5}});
  static constexpr vtkIdType u = 0, o1 = 1, w = 2, o2 = 3, c1 = 0, c2 = 1, c3 = 2, c4 = 3;
};

TEST(SubdivideCellsTest, AFlipChangesItsTwoTrianglesAndTheSideRecordsFollow) {
  Quad quad;
  auto m = PreparePolishingMesh(quad.mesh);
  m.mesh->BuildLinks();
  CSubdivideCells kernel;
  kernel.m_Mesh = m.mesh;
  kernel.m_PointLocator = m.locator;
  kernel.SetEdgeCells(Quad::u, Quad::w, {Quad::c1, Quad::c2});
  kernel.SetEdgeCells(Quad::o2, Quad::u, {Quad::c2, Quad::c3});
  kernel.SetEdgeCells(Quad::o1, Quad::w, {Quad::c1, Quad::c4});
  const double area = TotalArea(m.mesh);

  ASSERT_TRUE(kernel.FlipEdge(Quad::c1, Quad::c2, Quad::u, Quad::w));
  auto cell = [&](vtkIdType c) {
    vtkIdType npts;
    const vtkIdType* pts;
    m.mesh->GetCellPoints(c, npts, pts);
    return std::vector<vtkIdType>(pts, pts + npts);
  };
  EXPECT_EQ(cell(Quad::c1), (std::vector<vtkIdType>{Quad::o2, Quad::u, Quad::o1}));
  EXPECT_EQ(cell(Quad::c2), (std::vector<vtkIdType>{Quad::o1, Quad::w, Quad::o2}));
  EXPECT_EQ(cell(Quad::c3), (std::vector<vtkIdType>{0, 3, 4}));
  EXPECT_EQ(cell(Quad::c4), (std::vector<vtkIdType>{2, 1, 5}));
  EXPECT_EQ(kernel.GetEdgeCells(Quad::o1, Quad::o2), CSubdivideCells::CellPair(Quad::c1, Quad::c2));
  EXPECT_EQ(kernel.GetEdgeCells(Quad::u, Quad::o2), CSubdivideCells::CellPair(Quad::c1, Quad::c3));
  EXPECT_EQ(kernel.GetEdgeCells(Quad::w, Quad::o1), CSubdivideCells::CellPair(Quad::c2, Quad::c4));
  EXPECT_EQ(kernel.GetEdgeCells(4, 5), CSubdivideCells::CellPair(-1, -1));
  EXPECT_EQ(MaintainedLinks(m.mesh), RebuiltLinks(m.mesh));
  EXPECT_NEAR(TotalArea(m.mesh), area, 1e-12);
  for (const vtkIdType c : {Quad::c1, Quad::c2})
    EXPECT_NEAR(m.mesh->GetCellData()->GetScalars()->GetTuple1(c), TriangleArea(m.mesh, c), 1e-6);
  for (const auto& [edge, count] : EdgeUse(m.mesh)) EXPECT_LE(count, 2);

  // The old record of (u, w) is stale now: its cells no longer share u and w.
  auto before = vtkSmartPointer<vtkPolyData>::New();
  before->DeepCopy(m.mesh);
  EXPECT_FALSE(kernel.FlipEdge(Quad::c1, Quad::c2, Quad::u, Quad::w));
  for (vtkIdType c = 0; c < 4; ++c) {
    vtkIdType npts;
    const vtkIdType* pts;
    before->GetCellPoints(c, npts, pts);
    EXPECT_EQ(cell(c), std::vector<vtkIdType>(pts, pts + npts)) << "cell " << c;
  }
  // The new diagonal keeps the rule: flipping it back is refused.
  EXPECT_FALSE(kernel.FlipEdge(Quad::c1, Quad::c2, Quad::o1, Quad::o2));
  EXPECT_FALSE(kernel.FlipEdge(Quad::c1, Quad::c1, Quad::o1, Quad::o2));
  EXPECT_FALSE(kernel.FlipEdge(Quad::c1, Quad::c2, Quad::o1, Quad::o1));
}

TEST(SubdivideCellsTest, ARecordWhoseCellsNoLongerShareTheEdgeIsSkipped) {
  // c2 = (B, C, A) still holds the edge (A, B); c5 = (B, H, G) holds only B,
  // yet C lies inside c5's circumcircle, so a flip on the record would
  // rebuild both cells from unrelated corners.
  auto mesh = Triangles({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -0.3, 0}, {1, 3, 0}, {3, 1, 0}},
                        {{0, 3, 1}, {1, 2, 0}, {1, 5, 4}});
  auto m = PreparePolishingMesh(mesh);
  m.mesh->BuildLinks();
  auto before = vtkSmartPointer<vtkPolyData>::New();
  before->DeepCopy(m.mesh);
  CSubdivideCells kernel;
  kernel.m_Mesh = m.mesh;
  kernel.m_PointLocator = m.locator;
  EXPECT_FALSE(kernel.FlipEdge(2, 1, 0, 1));
  for (vtkIdType c = 0; c < 3; ++c) {
    vtkIdType n1, n2;
    const vtkIdType *a, *b;
    before->GetCellPoints(c, n1, a);
    m.mesh->GetCellPoints(c, n2, b);
    EXPECT_TRUE(std::equal(a, a + n1, b, b + n2)) << "cell " << c;
  }
  EXPECT_TRUE(kernel.m_EdgeCells.empty());
}

TEST(SubdivideCellsTest, FlipsOnAFoldedAreaKeepTheSurfaceSound) {
  // The area round a cube's corner spans three faces: the walk records
  // edges across the ridges, where a flip would either repeat an existing
  // diagonal or fold a new triangle over its neighbour.
  for (const int n : {2, 6}) {
    SCOPED_TRACE("grid " + std::to_string(n));
    auto m = PreparePolishingMesh(molvra::test::MakeGridCube(4.0, n));
    CTravelingMeshesWithinRadius traveler;
    traveler.m_Center = CVector3d(4.0, 4.0, 2.1);
    traveler.m_Radius = 2.2;
    traveler.m_Mesh = m.mesh;
    traveler.Update();
    CSubdivideCells kernel;
    std::vector<vtkIdType> area;
    for (vtkIdType k = 0; k < traveler.GetTraveledCellIds()->GetNumberOfIds(); ++k)
      area.push_back(traveler.GetTraveledCellIds()->GetId(k));
    const double volumeArea = TotalArea(m.mesh);
    const DivisionRun run = Divide(m, kernel, area, 0.03);
    ASSERT_GT(run.divisions, 0);
    for (const auto& [edge, count] : EdgeUse(m.mesh)) ASSERT_EQ(count, 2) << edge.first << "-" << edge.second;
    EXPECT_EQ(MaintainedLinks(m.mesh), RebuiltLinks(m.mesh));
    EXPECT_TRUE(molvra::test::IsOrientedManifold(m.mesh));
    EXPECT_FALSE(molvra::test::HasSelfIntersections(m.mesh));
    // Chamfering a ridge may shave a little off, never add.
    EXPECT_LE(TotalArea(m.mesh), volumeArea + 1e-9);
  }
}

TEST(SubdivideCellsTest, NoFlipRepeatsAnEdgeTheMeshAlreadyHas) {
  // A closed tetrahedron: flipping the edge between two faces would give
  // the other two faces a second, reversed copy, yet its new triangles do
  // not face against the old ones.
  auto tetra =
      Triangles({{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}});
  auto m = PreparePolishingMesh(tetra);
  m.mesh->BuildLinks();
  CSubdivideCells kernel;
  kernel.m_Mesh = m.mesh;
  kernel.m_PointLocator = m.locator;
  EXPECT_FALSE(kernel.FlipEdge(0, 1, 0, 2));
  for (const auto& [edge, count] : EdgeUse(m.mesh)) EXPECT_EQ(count, 2) << edge.first << "-" << edge.second;
  EXPECT_TRUE(molvra::test::IsOrientedManifold(m.mesh));
}

}  // namespace
