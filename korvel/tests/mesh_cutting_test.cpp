/*
 * Checks walking along mesh borders, cutting a surface in two and dropping small parts, on
 * synthetic meshes whose answers can be worked out by hand. The two cutting tests share a sphere
 * whose equator is a ring of mesh vertices. One builds the cutting line itself, the other gets it
 * from a few loop points, and both then mark cells on either side and read the "cellType" cell
 * array that marking leaves on the mesh. Marking changes the mesh in place, so each test builds
 * its own sphere.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <vtkAppendPolyData.h>
#include <vtkCellData.h>
#include <vtkCleanPolyData.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPointLocator.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "korvel/CPolydataMethods.h"
#include "tests/support/SyntheticShapes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

CVector3d PointOf(vtkPolyData* mesh, vtkIdType id) { return CVector3d(mesh->GetPoint(id)); }

// A sphere of radius 10 whose latitude rings include the equator (z = 0).
vtkSmartPointer<vtkPolyData> Sphere() {
  vtkNew<vtkSphereSource> source;
  source->SetRadius(10);
  source->SetThetaResolution(32);
  // The count must be odd for a ring to fall on z = 0: 33 rings leave 32 steps of 5.625 degrees,
  // and step 16 is at 90. An even count would put the equator inside a band of triangles.
  source->SetPhiResolution(33);  // rings every 180 / 32 degrees, poles included
  source->SetOutputPointsPrecision(vtkAlgorithm::DOUBLE_PRECISION);
  vtkNew<vtkCleanPolyData> clean;
  clean->SetInputConnection(source->GetOutputPort());
  clean->Update();
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->DeepCopy(clean->GetOutput());
  return mesh;
}

// Every polygon of the mesh above the equator has one type, every one below the other.
void ExpectSplitAtTheEquator(vtkPolyData* mesh) {
  vtkDataArray* types = mesh->GetCellData()->GetArray("cellType");
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->GetNumberOfTuples(), mesh->GetNumberOfCells());
  std::set<int> above, below;
  for (vtkIdType c = 0; c < mesh->GetNumberOfCells(); ++c) {
    double b[6];
    // b[4] and b[5] are the lowest and highest z, so their sum has the sign of the cell's middle
    // height. A triangle standing on the equator, with z from 0 to 1, counts as above.
    mesh->GetCellBounds(c, b);
    (b[4] + b[5] > 0 ? above : below).insert(static_cast<int>(types->GetTuple1(c)));
  }
  ASSERT_EQ(above.size(), 1u);
  ASSERT_EQ(below.size(), 1u);
  EXPECT_NE(*above.begin(), *below.begin());
  // Either side may hold type 1; only the pair of values is fixed here.
  EXPECT_EQ(std::set<int>({*above.begin(), *below.begin()}), std::set<int>({1, 2}));
}

}  // namespace

TEST(MeshCuttingTest, RimWalksFollowTheStartDirection) {
  // A 10 x 10 sheet with the 2 x 2 hole [4, 6]^2: its rim is 8 points.
  auto sheet = molvra::test::MakeGridSheet(10, 4, 6);
  // Ten cells make 11 points a row, so id(4, 4) is 4 * 11 + 4 = 48.
  auto id = [](int i, int j) { return static_cast<vtkIdType>(j * 11 + i); };
  struct Case {
    vtkIdType start;
    CVector3d direction;
    std::vector<vtkIdType> expectedStart;  // the first ids of the walk
    vtkIdType size;
  };
  // The first two cases share a corner and differ only in direction, which picks the neighbour
  // visited first. The third starts in the middle of a side with a slightly slanted direction, so
  // the better aligned neighbour must win.
  const Case cases[] = {
      {id(4, 4), {1, 0, 0}, {id(4, 4), id(5, 4), id(6, 4), id(6, 5)}, 8},
      {id(4, 4), {0, 1, 0}, {id(4, 4), id(4, 5), id(4, 6), id(5, 6)}, 8},
      {id(5, 6), {1, 0.1, 0}, {id(5, 6), id(6, 6), id(6, 5)}, 8},
      {id(0, 0), {1, 0, 0}, {id(0, 0), id(1, 0), id(2, 0)}, 40},  // the outer border
  };
  for (const Case& c : cases) {
    vtkNew<vtkIdList> ids;
    vtkNew<vtkPoints> points;
    EXPECT_TRUE(CPolydataMethods::FindPdBoundary(sheet, c.start, ids, c.direction, points));
    ASSERT_EQ(ids->GetNumberOfIds(), c.size);
    EXPECT_EQ(points->GetNumberOfPoints(), c.size);
    for (std::size_t k = 0; k < c.expectedStart.size(); ++k) EXPECT_EQ(ids->GetId(k), c.expectedStart[k]);
    // Each step is one boundary edge long, and no point repeats.
    std::set<vtkIdType> seen;
    for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) {
      seen.insert(ids->GetId(k));
      // The modulo pairs the last point with the first, so the closing edge is measured too.
      const double step = (PointOf(sheet, ids->GetId(k)) - PointOf(sheet, ids->GetId((k + 1) % c.size))).Length();
      EXPECT_DOUBLE_EQ(step, 1.0);
    }
    EXPECT_EQ(static_cast<vtkIdType>(seen.size()), c.size);
  }
  // Not on a boundary, or out of range: nothing.
  vtkNew<vtkIdList> ids;
  // A leftover id shows that a failed walk empties the list.
  ids->InsertNextId(99);
  EXPECT_FALSE(CPolydataMethods::FindPdBoundary(sheet, id(2, 2), ids, CVector3d(1, 0, 0), nullptr));
  EXPECT_EQ(ids->GetNumberOfIds(), 0);
  EXPECT_FALSE(CPolydataMethods::FindPdBoundary(sheet, 10000, ids, CVector3d(1, 0, 0), nullptr));
}

TEST(MeshCuttingTest, MarkedPartsOfASphereCutAtItsEquator) {
  auto sphere = Sphere();
  vtkNew<vtkPoints> equator;
  std::vector<std::pair<double, CVector3d>> ring;
  for (vtkIdType i = 0; i < sphere->GetNumberOfPoints(); ++i) {
    const CVector3d p = PointOf(sphere, i);
    if (std::abs(p[2]) < 1e-9) ring.emplace_back(std::atan2(p[1], p[0]), p);
  }
  ASSERT_EQ(ring.size(), 32u);
  // The marker gets the line as an ordered ring, so the points are sorted by angle. A vertex at
  // the -x axis may come out as -pi or +pi; it lands at one end or the other, and the ring order
  // stays the same.
  std::sort(ring.begin(), ring.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& r : ring) equator->InsertNextPoint(r.second.Data());
  vtkNew<vtkPointLocator> locator;
  locator->SetDataSet(sphere);
  locator->BuildLocator();
  CPolydataMethods::MarkCellsTypeTwoPart(sphere, locator, equator, 1, 2, false);
  ExpectSplitAtTheEquator(sphere);
  // Swapped: the other way round; an empty line leaves one part.
  const int firstBefore = static_cast<int>(sphere->GetCellData()->GetArray("cellType")->GetTuple1(0));
  CPolydataMethods::MarkCellsTypeTwoPart(sphere, locator, equator, 1, 2, true);
  // 3 - type exchanges 1 and 2.
  EXPECT_EQ(static_cast<int>(sphere->GetCellData()->GetArray("cellType")->GetTuple1(0)), 3 - firstBefore);
  vtkNew<vtkPoints> none;
  CPolydataMethods::MarkCellsTypeTwoPart(sphere, locator, none, 1, 2, false);
  vtkDataArray* types = sphere->GetCellData()->GetArray("cellType");
  // Cells marked 2 by the earlier calls must return to 1, so old marks do not survive.
  for (vtkIdType c = 0; c < sphere->GetNumberOfCells(); ++c) EXPECT_EQ(types->GetTuple1(c), 1.0);
}

TEST(MeshCuttingTest, CuttingLineThroughLoopPointsFollowsTheSurfaceAndSplitsIt) {
  auto sphere = Sphere();
  // Twelve clicks a little off the equator, every 30 degrees.
  vtkNew<vtkPoints> loop;
  for (int k = 0; k < 12; ++k) {
    // The radius below keeps each click 10 from the centre. The next vertex ring is about 0.98
    // away in z, so an offset of 0.05 still leaves an equator vertex nearest: click 1, at about
    // 30.6 degrees, is closest to the one at 33.75.
    const double a = 2 * kPi * k / 12 + 0.01, z = k % 2 ? 0.05 : -0.05;
    const double r = std::sqrt(100 - z * z);
    loop->InsertNextPoint(r * std::cos(a), r * std::sin(a), z);
  }
  vtkNew<vtkPointLocator> locator;
  locator->SetDataSet(sphere);
  locator->BuildLocator();
  // Starts at a value no result can have, so the call must set it.
  int count = -1;
  auto line = CPolydataMethods::CalcCuttingLine(loop, sphere, locator, count);
  // The shortest edge paths between equator points run along the equator.
  ASSERT_EQ(count, 32);
  ASSERT_EQ(line->GetNumberOfPoints(), 32);
  auto meshIds = vtkIdTypeArray::SafeDownCast(line->GetPointData()->GetArray("MeshPointIds"));
  ASSERT_NE(meshIds, nullptr);
  for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) {
    EXPECT_NEAR(line->GetPoint(i)[2], 0.0, 1e-9);
    // Compared without tolerance: line points are exact copies of the mesh vertices their ids
    // name.
    EXPECT_EQ(PointOf(line, i), PointOf(sphere, meshIds->GetValue(i)));
  }
  CPolydataMethods::MarkCellsTypeTwoPart(sphere, locator, line->GetPoints(), 1, 2, false);
  ExpectSplitAtTheEquator(sphere);

  // Too few distinct points: nothing.
  vtkNew<vtkPoints> two;
  two->InsertNextPoint(10, 0, 0);
  two->InsertNextPoint(0, 10, 0);
  // Two points enclose nothing. The result is still an object, with no points, and count drops
  // from 32 to 0.
  EXPECT_EQ(CPolydataMethods::CalcCuttingLine(two, sphere, nullptr, count)->GetNumberOfPoints(), 0);
  EXPECT_EQ(count, 0);
}

TEST(MeshCuttingTest, RepairKeepsTheLargestPartWhenAsked) {
  auto big = molvra::test::MakeGridCube(4.0, 6);
  auto small = molvra::test::MakeGridCube(0.5, 1);
  vtkNew<vtkTransform> away;
  // The small cube now spans x from 10 to 10.5, clear of the big one, which ends at 4. The largest
  // x therefore tells which parts remain.
  away->Translate(10, 0, 0);
  vtkNew<vtkTransformPolyDataFilter> moved;
  moved->SetInputData(small);
  moved->SetTransform(away);
  vtkNew<vtkAppendPolyData> both;
  both->AddInputData(big);
  both->AddInputConnection(moved->GetOutputPort());
  both->Update();
  for (bool keepLargest : {false, true}) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    // Repair works in place, so each pass needs a fresh copy of the joined mesh.
    mesh->DeepCopy(both->GetOutput());
    CPolydataMethods::RepairPolyData(mesh, keepLargest);
    EXPECT_EQ(mesh->GetNumberOfPolys(), big->GetNumberOfPolys() + (keepLargest ? 0 : small->GetNumberOfPolys()));
    double b[6];
    mesh->GetBounds(b);
    EXPECT_NEAR(b[1], keepLargest ? 4.0 : 10.5, 1e-6);
    // The dropped part's points must go as well, not just its polygons.
    if (keepLargest) EXPECT_EQ(mesh->GetNumberOfPoints(), big->GetNumberOfPoints());
  }
}
