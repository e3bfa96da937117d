#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkAppendPolyData.h>
#include <vtkCellPicker.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkCleanPolyData.h>
#include <vtkProp3DCollection.h>
#include <vtkSphereSource.h>

#include "core/CMToLocalXFM.h"
#include "core/ArchObject.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ScanImport.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include "platform/PlatformPaths.h"
#include "tests/support/SyntheticCase.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticShapes.h"
#include "tests/support/StandardToothFolder.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;
using namespace molvra::test;

namespace {

void ExpectRepairedJaw(vtkPolyData* mesh) {
  ASSERT_GT(mesh->GetNumberOfCells(), 0);
  EXPECT_EQ(CountTriangles(mesh), mesh->GetNumberOfCells());
  EXPECT_EQ(CountRegions(mesh), 1);
  EXPECT_TRUE(IsOrientedManifold(mesh));
  EXPECT_EQ(CountDegenerateTriangles(mesh), 0);
  EXPECT_FALSE(HasSelfIntersections(mesh));  // CGAL's own query, independent of the repair
}

bool InPickList(vtkCellPicker* picker, vtkActor* actor) { return picker->GetPickList()->IsItemPresent(actor) != 0; }

CVector3d Centre(vtkPolyData* mesh) {
  double c[3];
  mesh->GetCenter(c);
  return CVector3d(c);
}

class ScanImportTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = MakeTempDir("scan-import"); }
  void TearDown() override { fs::remove_all(dir); }

  // Loads the folder as a new case.
  void Load(MolvraData& data) {
    data.SetWorkPath(dir + "/");
    data.SetCaseId("case9");
    EXPECT_FALSE(data.LoadData());
  }

  std::string dir;
};

}  // namespace

// ---- the import steps ----

TEST(ScanImportStepsTest, OnlyScansAboveTheBoundAreDecimated) {
  auto exact = MakeScanSurface(300000);
  auto bounded = molvra::scan::BoundScanCells(exact);
  EXPECT_EQ(bounded->GetNumberOfCells(), 300000);
  EXPECT_EQ(bounded->GetNumberOfPoints(), exact->GetNumberOfPoints());
  EXPECT_NE(bounded.Get(), exact.Get());

  auto large = MakeScanSurface(450000);
  bounded = molvra::scan::BoundScanCells(large);
  EXPECT_EQ(bounded->GetNumberOfCells(), 300000);
  EXPECT_EQ(CountTriangles(bounded), bounded->GetNumberOfCells());
  EXPECT_TRUE(IsOrientedManifold(bounded));
  EXPECT_LE(MaxDistanceToSurface(bounded, large), 0.01);

  // A scan that is no oriented manifold (one triangle turned) is still
  // reduced to about the bound.
  vtkIdType n;
  const vtkIdType* ids;
  large->GetPolys()->GetCellAtId(1000, n, ids);
  const vtkIdType reversed[3] = {ids[0], ids[2], ids[1]};
  large->GetPolys()->ReplaceCellAtId(1000, 3, reversed);
  bounded = molvra::scan::BoundScanCells(large);
  EXPECT_LE(bounded->GetNumberOfCells(), 300000);
  EXPECT_GE(bounded->GetNumberOfCells(), 295000);
  EXPECT_EQ(CountTriangles(bounded), bounded->GetNumberOfCells());
}

namespace {

// n closed specks (tetrahedra 0.5 mm across) on a grid 1 mm apart: a mesh no
// edge collapse can reduce without changing what it is.
vtkSmartPointer<vtkPolyData> Specks(int n) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (int i = 0; i < n; ++i) {
    const double x = i % 60, y = i / 60;
    const vtkIdType a = points->InsertNextPoint(x, y, 0), b = points->InsertNextPoint(x + 0.5, y, 0),
                    c = points->InsertNextPoint(x, y + 0.5, 0), d = points->InsertNextPoint(x, y, 0.5);
    const vtkIdType faces[4][3] = {{a, c, b}, {a, b, d}, {b, c, d}, {c, a, d}};
    for (const auto& face : faces) polys->InsertNextCell(3, face);
  }
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

}  // namespace

// The reduction never ends above its budget, whichever way it reduces, and
// with keepBorder leaves the border as it was.
TEST(ScanImportStepsTest, ReductionsEndWithinTheBudget) {
  auto turned = MakeScanSurface(60000);
  vtkIdType n;
  const vtkIdType* ids;
  turned->GetPolys()->GetCellAtId(1000, n, ids);
  const vtkIdType reversed[3] = {ids[0], ids[2], ids[1]};
  turned->GetPolys()->ReplaceCellAtId(1000, 3, reversed);
  struct Case {
    const char* name;
    vtkSmartPointer<vtkPolyData> mesh;
    vtkIdType budget;
    bool keepBorder;
    vtkIdType atLeast;
  };
  const Case cases[] = {
      {"an oriented manifold", MakeScanSurface(60000), 40000, false, 40000},
      {"its border kept", MakeScanSurface(60000), 40000, true, 40000},
      {"one triangle turned (VTK's decimation)", turned, 40001, false, 39000},
      {"a few above the budget (VTK's decimation)", turned, 59990, false, 59000},
      {"specks the edge collapse cannot take (VTK's decimation)", Specks(3000), 10000, false, 9000},
      {"at the budget", MakeScanSurface(40000), 40000, false, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vtkSmartPointer<vtkPolyData> reduced = molvra::scan::ReduceToAtMost(c.mesh, c.budget, c.keepBorder);
    ASSERT_NE(reduced.Get(), c.mesh.Get());
    EXPECT_LE(reduced->GetNumberOfCells(), c.budget);
    EXPECT_GE(reduced->GetNumberOfCells(), c.atLeast);
    EXPECT_EQ(CountTriangles(reduced), reduced->GetNumberOfCells());
    if (c.keepBorder) EXPECT_TRUE(BorderEdgePlaces(reduced) == BorderEdgePlaces(c.mesh));
  }
}

// A scan with the defects scans bring (spikes, a flap, repeated faces,
// debris, a hole, folds) is no oriented manifold: the bound mends it into
// one first, so that the edge collapse (not VTK's decimation) takes it to
// exactly the budget, close to the scan; the passes then end with one clean
// surface whose only border is the band's.
TEST(ScanImportStepsTest, AScanWithDefectsIsMendedThenReducedByEdgeCollapse) {
  vtkSmartPointer<vtkPolyData> scan = MakeDefectiveScan(60000);
  ASSERT_FALSE(IsOrientedManifold(scan));
  ASSERT_TRUE(HasSelfIntersections(scan));
  molvra::scan::ImportTimes times;
  vtkSmartPointer<vtkPolyData> mesh = molvra::scan::ReduceToAtMost(scan, 40000, false, &times);
  EXPECT_GT(times.mend, 0);
  EXPECT_EQ(mesh->GetNumberOfCells(), 40000);
  EXPECT_TRUE(IsOrientedManifold(mesh));
  EXPECT_LE(MaxDistanceToSurface(mesh, scan), 0.05);

  molvra::scan::RepairReport report;
  molvra::scan::RunRepairPasses(mesh, 40000, molvra::scan::DefaultRepairSteps(), nullptr, &report);
  ExpectRepairedJaw(mesh);
  EXPECT_LE(mesh->GetNumberOfCells(), 40000);
  EXPECT_GE(mesh->GetNumberOfCells(), 38000);
  EXPECT_EQ(CountBorderLoops(mesh), 1);
  EXPECT_EQ(report.holesLeftOpen, 0);
  EXPECT_LT(report.keptShare, 1.0);  // the debris and the flap
  EXPECT_GT(report.keptShare, 0.95);
}

// A closed scan of over a million triangles is bounded without opening it,
// and its passes have nothing to mend.
TEST(ScanImportStepsTest, AClosedScanStaysClosedThroughTheBoundAndThePasses) {
  vtkSmartPointer<vtkPolyData> mesh = MakeLumpyEgg(8);
  ASSERT_GT(mesh->GetNumberOfCells(), 1000000);
  ASSERT_EQ(CountBoundaryEdges(mesh), 0);
  mesh = molvra::scan::BoundScanCells(mesh);
  EXPECT_EQ(mesh->GetNumberOfCells(), 300000);
  EXPECT_EQ(CountBoundaryEdges(mesh), 0);
  EXPECT_TRUE(IsOrientedManifold(mesh));
  molvra::scan::RepairReport report;
  EXPECT_EQ(molvra::scan::RunRepairPasses(mesh, 300000, molvra::scan::DefaultRepairSteps(), nullptr, &report), 2);
  EXPECT_EQ(mesh->GetNumberOfCells(), 300000);
  EXPECT_EQ(CountBoundaryEdges(mesh), 0);
  EXPECT_EQ(report.keptShare, 1.0);
}

TEST(ScanImportStepsTest, TwoPassesUnlessTheSecondRepairChangedSomething) {
  struct Case {
    std::vector<bool> repairResults;
    int passes;
  };
  const Case cases[] = {
      {{false, false, false, false}, 2},
      {{true, false, true, true}, 2},
      {{false, true, false, true}, 3},
      {{true, true, true, true}, 3},
  };
  for (const Case& c : cases) {
    int removals = 0, repairs = 0;
    molvra::scan::RepairSteps steps;
    steps.removeSelfIntersections = [&](vtkPolyData*) {
      ++removals;
      return vtkIdType{0};
    };
    steps.repair = [&](vtkPolyData*) { return static_cast<bool>(c.repairResults[repairs++]); };
    vtkSmartPointer<vtkPolyData> mesh = MakeScanSurface(1000);
    EXPECT_EQ(molvra::scan::RunRepairPasses(mesh, 1000, steps), c.passes);
    EXPECT_EQ(removals, c.passes);
    EXPECT_EQ(repairs, c.passes);
    EXPECT_EQ(mesh->GetNumberOfCells(), 1000);
  }
}

TEST(ScanImportStepsTest, PassesKeepTheLargestPieceAndNeverGrowTheMesh) {
  vtkSmartPointer<vtkPolyData> mesh = MakeTwoComponentScan(4000, 300);
  ASSERT_EQ(CountRegions(mesh), 2);
  const int passes = molvra::scan::RunRepairPasses(mesh, 4000);
  EXPECT_GE(passes, 2);
  EXPECT_LE(passes, 3);
  EXPECT_EQ(mesh->GetNumberOfCells(), 4000);
  ExpectRepairedJaw(mesh);
  double bounds[6];
  mesh->GetBounds(bounds);
  EXPECT_LT(bounds[4], 0.5);  // the band reaches z = 0; the island floats at z = 2
}

// A noisy scan (every third point thrown off by a normal jitter, so
// triangles fold over their neighbours) still ends as one clean surface;
// mild noise loses next to nothing.
TEST(ScanImportStepsTest, JitteredScansEndAsOneCleanSurface) {
  struct Case {
    double sigma;  // mm; the grid spacing is about 0.3 mm
    double keptShare;
  };
  for (const Case& c : {Case{0.1, 0.99}, Case{0.3, 0.8}}) {
    SCOPED_TRACE(c.sigma);
    vtkSmartPointer<vtkPolyData> mesh = MakeScanSurface(20000);
    molvra::test::JitterEveryThirdPoint(mesh, c.sigma);
    ASSERT_TRUE(HasSelfIntersections(mesh));
    molvra::scan::RunRepairPasses(mesh, 20000);
    ExpectRepairedJaw(mesh);
    EXPECT_GE(mesh->GetNumberOfCells(), c.keptShare * 20000);
    EXPECT_LE(mesh->GetNumberOfCells(), 20000);
  }
}

namespace {

// A closed box whose top is pushed down through its own bottom.
vtkSmartPointer<vtkPolyData> BoxPushedThroughItself() {
  auto box = MakeGridCube(30, 40);
  for (vtkIdType i = 0; i < box->GetNumberOfPoints(); ++i) {
    double p[3];
    box->GetPoint(i, p);
    if (p[2] > 29.9 && std::abs(p[0] - 15) < 5 && std::abs(p[1] - 15) < 5) {
      p[2] = -3;
      box->GetPoints()->SetPoint(i, p);
    }
  }
  return box;
}

// Two closed balls, one partly inside the other, in one mesh.
vtkSmartPointer<vtkPolyData> OverlappingBalls() {
  auto both = vtkSmartPointer<vtkAppendPolyData>::New();
  for (double x : {0.0, 18.0}) {
    auto ball = vtkSmartPointer<vtkSphereSource>::New();
    ball->SetThetaResolution(120);
    ball->SetPhiResolution(120);
    ball->SetRadius(x == 0 ? 15 : 10);
    ball->SetCenter(x, 0.3, 0.2);
    both->AddInputConnection(ball->GetOutputPort());
  }
  auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
  clean->SetInputConnection(both->GetOutputPort());
  clean->Update();
  return clean->GetOutput();
}

// The scan surface with every third point thrown off by about the grid
// spacing: folds everywhere, many of them at its border.
vtkSmartPointer<vtkPolyData> HeavilyJitteredScan() {
  vtkSmartPointer<vtkPolyData> mesh = MakeScanSurface(20000);
  molvra::test::JitterEveryThirdPoint(mesh, 0.3);
  return mesh;
}

}  // namespace

// What the passes cut out of a surface (crossing triangles) they fill again,
// so the only border left is the scan's own: none on a closed surface, the
// one round the open base of a scan.
TEST(ScanImportStepsTest, HolesThePassesCutAreClosedAgain) {
  struct Case {
    const char* name;
    vtkSmartPointer<vtkPolyData> mesh;
    int borderLoops;
  };
  const Case cases[] = {
      {"a closed box pushed through itself", BoxPushedThroughItself(), 0},
      {"two closed balls crossing each other", OverlappingBalls(), 0},
      {"an open scan folded everywhere", HeavilyJitteredScan(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(HasSelfIntersections(c.mesh));
    vtkSmartPointer<vtkPolyData> mesh = c.mesh;
    const vtkIdType cells = mesh->GetNumberOfCells();
    molvra::scan::RepairReport report;
    molvra::scan::RunRepairPasses(mesh, cells, molvra::scan::DefaultRepairSteps(), nullptr, &report);
    ExpectRepairedJaw(mesh);
    EXPECT_LE(mesh->GetNumberOfCells(), cells);
    EXPECT_EQ(CountBorderLoops(mesh), c.borderLoops);
    EXPECT_GT(report.holesClosed, 0);
    EXPECT_EQ(report.holesLeftOpen, 0);
  }
}

// The share of the surface in the largest region, as the passes report it.
TEST(ScanImportStepsTest, PassesReportTheShareTheLargestRegionKept) {
  struct Case {
    const char* name;
    vtkSmartPointer<vtkPolyData> mesh;
    double keptShare;
  };
  const Case cases[] = {
      {"one piece", MakeScanSurface(3000), 1.0},
      {"two equal pieces", MakeScanInPieces(3000, 2), 0.5},
      {"four equal pieces", MakeScanInPieces(3000, 4), 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vtkSmartPointer<vtkPolyData> mesh = c.mesh;
    molvra::scan::RepairReport report;
    molvra::scan::RunRepairPasses(mesh, mesh->GetNumberOfCells(), molvra::scan::DefaultRepairSteps(), nullptr, &report);
    EXPECT_DOUBLE_EQ(report.keptShare, c.keptShare);
    EXPECT_EQ(mesh->GetNumberOfCells(), 3000);
  }
}

// The default steps of one scan skip a pass over a mesh they already found
// clean, and only that: a mesh changed in place since (same point and cell
// arrays) is removed from and repaired as fresh steps would.
TEST(ScanImportStepsTest, DefaultStepsRepeatOnlyOnAnUnchangedMesh) {
  struct Case {
    const char* name;
    std::function<void(vtkPolyData*)> change;
    bool repairChanges;
  };
  const Case cases[] = {
      {"unchanged", [](vtkPolyData*) {}, false},
      {"points jittered so that triangles fold",
       [](vtkPolyData* mesh) {
         molvra::test::JitterEveryThirdPoint(mesh, 0.1);
         ASSERT_TRUE(HasSelfIntersections(mesh));
       },
       true},
      {"triangle turned",
       [](vtkPolyData* mesh) {
         vtkIdType n;
         const vtkIdType* ids;
         mesh->GetPolys()->GetCellAtId(700, n, ids);
         const vtkIdType reversed[3] = {ids[0], ids[2], ids[1]};
         mesh->GetPolys()->ReplaceCellAtId(700, 3, reversed);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vtkSmartPointer<vtkPolyData> mesh = MakeScanSurface(20000);
    const molvra::scan::RepairSteps steps = molvra::scan::DefaultRepairSteps();
    steps.removeSelfIntersections(mesh);
    ASSERT_FALSE(steps.repair(mesh));
    ASSERT_EQ(mesh->GetNumberOfCells(), 20000);

    c.change(mesh);
    auto copy = vtkSmartPointer<vtkPolyData>::New();
    copy->DeepCopy(mesh);
    const molvra::scan::RepairSteps fresh = molvra::scan::DefaultRepairSteps();
    fresh.removeSelfIntersections(copy);
    const bool freshChanged = fresh.repair(copy);
    steps.removeSelfIntersections(mesh);
    EXPECT_EQ(steps.repair(mesh), freshChanged);
    EXPECT_EQ(freshChanged, c.repairChanges);
    EXPECT_EQ(mesh->GetNumberOfCells(), copy->GetNumberOfCells());
    EXPECT_EQ(mesh->GetNumberOfPoints(), copy->GetNumberOfPoints());
    EXPECT_EQ(HasSelfIntersections(mesh), HasSelfIntersections(copy));
  }
}

// ---- reading ----

namespace {

// "患者张三上颌扫描" ("patient Zhang San, upper jaw scan"), as scanner software
// writes it into the solid name.
const std::string kUtf8Name =
    "\xe6\x82\xa3\xe8\x80\x85\xe5\xbc\xa0\xe4\xb8\x89\xe4\xb8\x8a\xe9\xa2\x8c\xe6\x89\xab\xe6\x8f\x8f";
const std::string kGbkName = "\xbb\xbc\xd5\xdf\xd5\xc5\xc8\xfd\xc9\xcf\xf2\xa2\xc9\xa8\xc3\xe8";

}  // namespace

// Text against binary as the formats decide it: the size of a binary file,
// the "solid" and "facet" lines of a text one, whatever bytes the name holds
// or the header starts with.
TEST(ScanReadTest, TextAndBinaryAreToldApartAsTheFormatsDo) {
  const std::string dir = MakeTempDir("scan-read");
  auto scan = MakeScanSurface(2000);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
    vtkIdType cells;
  };
  const std::vector<Case> cases = {
      {"text, ASCII name", [&](const std::string& path) { WriteTextStlNamed(scan, path, "upper"); }, 2000},
      {"text, UTF-8 name", [&](const std::string& path) { WriteTextStlNamed(scan, path, kUtf8Name); }, 2000},
      {"text, GBK name", [&](const std::string& path) { WriteTextStlNamed(scan, path, kGbkName); }, 2000},
      {"binary, header starting with solid",
       [&](const std::string& path) { WriteBinaryStlBytes(scan, path, "solid " + kUtf8Name); }, 2000},
      {"binary of printable bytes, header starting with solid",
       [](const std::string& path) { WriteBinaryStlBytes(MakePrintableBytesPatch(), path, "solid patch"); }, 162},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/scan.stl";
    c.write(path);
    vtkSmartPointer<vtkPolyData> mesh = molvra::scan::ReadScan(path);
    EXPECT_EQ(mesh->GetNumberOfCells(), c.cells);
    EXPECT_TRUE(IsOrientedManifold(mesh));
    double bounds[6];
    mesh->GetBounds(bounds);
    EXPECT_LT(bounds[1] - bounds[0], 100);
  }
  fs::remove_all(dir);
}

// Implausible triangles (a corner at 1e30 mm) are dropped and counted; only
// when they are most of the file is it no scan.
// Corners are merged where their coordinates are equal as floats, and only
// there: -0 and 0 are one place, a point one float step away is another; a
// triangle that merging leaves over a repeated point is dropped (its points
// stay, as the STL reader keeps them). Points keep the order in which the
// file first names them.
TEST(ScanReadTest, PointsMergeWhereTheyAreEqualOnly) {
  const std::string dir = MakeTempDir("scan-merge");
  const std::string path = dir + "/scan.stl";
  {
    std::ofstream out(path);
    const char* facets[][3] = {
        {"0 0 0", "1 0 0", "0 1 0"},
        {"1 0 0", "1 1 0", "-0 1 -0"},         // shares (1,0,0) and (0,1,0)
        {"1 1 0", "2 1 0", "1.00000012 1 0"},  // the last one float step from (1,1,0)
        {"2 1 0", "2 1 0", "3 3 3"},           // over a repeated point
    };
    out << "solid merge\n";
    for (const auto& facet : facets) {
      out << " facet normal 0 0 1\n  outer loop\n";
      for (const char* corner : facet) out << "   vertex " << corner << "\n";
      out << "  endloop\n endfacet\n";
    }
    out << "endsolid merge\n";
  }
  vtkSmartPointer<vtkPolyData> mesh = molvra::scan::ReadScan(path);
  ASSERT_EQ(mesh->GetNumberOfCells(), 3);
  ASSERT_EQ(mesh->GetNumberOfPoints(), 7);
  const double expected[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1.00000012, 1, 0}, {3, 3, 3}};
  for (vtkIdType i = 0; i < 7; ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(static_cast<float>(p[a]), static_cast<float>(expected[i][a])) << i;
  }
  const vtkIdType cells[3][3] = {{0, 1, 2}, {1, 3, 2}, {3, 4, 5}};
  for (vtkIdType c = 0; c < 3; ++c) {
    vtkIdType n;
    const vtkIdType* ids;
    mesh->GetPolys()->GetCellAtId(c, n, ids);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::vector<vtkIdType>(ids, ids + 3), std::vector<vtkIdType>(cells[c], cells[c] + 3)) << c;
  }
  fs::remove_all(dir);
}

TEST(ScanReadTest, ImplausibleTrianglesAreDroppedUnlessTheyAreMost) {
  const std::string dir = MakeTempDir("scan-read");
  auto scan = MakeScanSurface(2000);
  struct Case {
    int implausible;
    vtkIdType cells;
  };
  for (const Case& c :
       {Case{1, 1999}, Case{20, 1980}, Case{40, 1960}, Case{1000, 1000}, Case{1001, 0}, Case{1900, 0}, Case{2000, 0}}) {
    SCOPED_TRACE(c.implausible);
    std::vector<int> far;
    for (int i = 0; i < c.implausible; ++i) far.push_back(i * 2000 / c.implausible);
    WriteBinaryStlBytes(scan, dir + "/scan.stl", "binary scan", far);
    vtkIdType dropped = -1;
    vtkSmartPointer<vtkPolyData> mesh = molvra::scan::ReadScan(dir + "/scan.stl", nullptr, &dropped);
    EXPECT_EQ(mesh->GetNumberOfCells(), c.cells);
    EXPECT_EQ(dropped, c.implausible);
    if (c.cells > 0) {
      double bounds[6];
      mesh->GetBounds(bounds);
      EXPECT_LT(bounds[1] - bounds[0], 100);
    }
  }
  fs::remove_all(dir);
}

// ---- LoadArchScans through the case's LoadData ----

TEST_F(ScanImportTest, LowerScanOnly) {
  WriteStl(MakeSelfIntersectingScan(3000), dir + "/x0.stl");
  MolvraData data;
  Load(data);
  MouthObject* mouth = data.GetMouthObject();
  EXPECT_EQ(data.GetExistArch(), 1);
  ArchObject* upper = mouth->GetArchObject(kUpperArch);
  ArchObject* lower = mouth->GetArchObject(kLowerArch);
  EXPECT_FALSE(upper->GetArchExist());
  EXPECT_EQ(upper->GetArchPolyData()->GetNumberOfCells(), 0);
  EXPECT_FALSE(InPickList(mouth->GetArchPicker(), upper->GetArchActor()));
  EXPECT_TRUE(InPickList(mouth->GetArchPicker(), lower->GetArchActor()));
  ExpectRepairedJaw(lower->GetArchPolyData());
  EXPECT_LE(lower->GetArchPolyData()->GetNumberOfCells(), 3200);
  EXPECT_TRUE(fs::is_directory(dir + "/UserDataInfo"));

  // One jaw: the mouth frame's origin is that jaw's centre.
  CVector3d origin;
  mouth->GetMouthTransform()->GetLocalOrigin(origin);
  EXPECT_LT((origin - Centre(lower->GetArchPolyData())).Length(), 1e-6);
  // Picking reaches the jaw's cells (its locators were built on the final mesh).
  EXPECT_EQ(lower->GetCellLocator()->GetDataSet(), lower->GetArchPolyData().Get());
}

TEST_F(ScanImportTest, BothScansTextAndBinary) {
  auto upperScan = MakeScanSurface(2000);
  WriteStl(upperScan, dir + "/s0.stl", false);
  auto lowerScan = MakeScanSurface(2500);
  WriteStl(lowerScan, dir + "/x0.stl", true);
  MolvraData data;
  Load(data);
  MouthObject* mouth = data.GetMouthObject();
  EXPECT_EQ(data.GetExistArch(), 2);
  ArchObject* upper = mouth->GetArchObject(kUpperArch);
  ArchObject* lower = mouth->GetArchObject(kLowerArch);
  EXPECT_EQ(upper->GetArchPolyData()->GetNumberOfCells(), 2000);
  EXPECT_EQ(lower->GetArchPolyData()->GetNumberOfCells(), 2500);
  CVector3d origin;
  mouth->GetMouthTransform()->GetLocalOrigin(origin);
  const CVector3d mid = (Centre(upper->GetArchPolyData()) + Centre(lower->GetArchPolyData())) * 0.5;
  EXPECT_LT((origin - mid).Length(), 1e-6);
}

TEST_F(ScanImportTest, TextScansWithChineseSolidNames) {
  WriteTextStlNamed(MakeScanSurface(2000), dir + "/s0.stl", kUtf8Name);
  WriteTextStlNamed(MakeScanSurface(2500), dir + "/x0.stl", kGbkName);
  MolvraData data;
  Load(data);
  EXPECT_EQ(data.GetExistArch(), 2);
  MouthObject* mouth = data.GetMouthObject();
  EXPECT_EQ(mouth->GetArchObject(kUpperArch)->GetArchPolyData()->GetNumberOfCells(), 2000);
  EXPECT_EQ(mouth->GetArchObject(kLowerArch)->GetArchPolyData()->GetNumberOfCells(), 2500);
}

// A scan with one or two implausible triangles in a hundred keeps its jaw;
// the dropped ones are counted in the log.
TEST_F(ScanImportTest, AFewImplausibleTrianglesAreDroppedAndLogged) {
  std::vector<int> far;
  for (int i = 0; i < 45; ++i) far.push_back(17 + 61 * i);  // 1.5 % of 3000
  WriteBinaryStlBytes(MakeScanSurface(3000), dir + "/x0.stl", "scan", far);
  MolvraData data;
  testing::internal::CaptureStdout();
  Load(data);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(data.GetExistArch(), 1);
  EXPECT_NE(log.find("x0.stl: 45 triangles beyond 100 m or not finite were dropped"), std::string::npos) << log;
  vtkPolyData* jaw = data.GetMouthObject()->GetArchObject(kLowerArch)->GetArchPolyData();
  EXPECT_LE(jaw->GetNumberOfCells(), 2955);
  EXPECT_GE(jaw->GetNumberOfCells(), 2850);
  ExpectRepairedJaw(jaw);
  double bounds[6];
  jaw->GetBounds(bounds);
  EXPECT_LT(bounds[1] - bounds[0], 100);
}

TEST_F(ScanImportTest, NoScansLeaveAnEmptyCaseWithItsFolder) {
  MolvraData data;
  Load(data);
  EXPECT_EQ(data.GetExistArch(), -1);
  EXPECT_TRUE(fs::is_directory(dir + "/UserDataInfo"));
  vtkMatrix4x4* m = data.GetMouthObject()->GetMouthTransform()->GetMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m->GetElement(i / 4, i % 4), i % 5 == 0 ? 1.0 : 0.0);
}

// A scan that yields no triangles counts as missing, with an error.
TEST_F(ScanImportTest, UnreadableUpperScanLeavesTheJawAbsent) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
  };
  const std::vector<Case> cases = {
      {"random bytes", [](const std::string& path) { WriteGarbageFile(path, 5000); }},
      {"random bytes of a binary STL's size", [](const std::string& path) { WriteGarbageFile(path, 84 + 50 * 90, 3); }},
      {"empty file", [](const std::string& path) { std::ofstream(path, std::ios::binary); }},
      {"text without facets",
       [](const std::string& path) { std::ofstream(path) << "solid nothing\nendsolid nothing\n"; }},
      {"cut binary header",
       [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(60, 'x'); }},
      {"mostly implausible triangles",
       [](const std::string& path) {
         std::vector<int> far;
         for (int i = 0; i < 1200; ++i) far.push_back(i);
         WriteBinaryStlBytes(MakeScanSurface(2000), path, "scan", far);
       }},
  };
  WriteStl(MakeScanSurface(2000), dir + "/x0.stl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write(dir + "/s0.stl");
    MolvraData data;
    testing::internal::CaptureStdout();
    Load(data);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[ERR]"), std::string::npos) << log;
    EXPECT_NE(log.find("s0.stl"), std::string::npos) << log;
    EXPECT_EQ(data.GetExistArch(), 1);
    MouthObject* mouth = data.GetMouthObject();
    EXPECT_FALSE(InPickList(mouth->GetArchPicker(), mouth->GetArchObject(kUpperArch)->GetArchActor()));
  }
}

namespace {

// n triangles side by side along x, each `size` mm long.
vtkSmartPointer<vtkPolyData> LooseTriangles(int n, double size) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (int i = 0; i < n; ++i) {
    const vtkIdType ids[3] = {points->InsertNextPoint(size * i, 0, 0), points->InsertNextPoint(size * (i + 1), 0, 0),
                              points->InsertNextPoint(size * i, size, 0)};
    polys->InsertNextCell(3, ids);
  }
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

vtkSmartPointer<vtkPolyData> Scaled(vtkSmartPointer<vtkPolyData> mesh, double factor) {
  for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
    double p[3];
    mesh->GetPoint(i, p);
    mesh->GetPoints()->SetPoint(i, p[0] * factor, p[1] * factor, p[2] * factor);
  }
  return mesh;
}

}  // namespace

// A scan too small to be a jaw is refused as an unreadable one is: the jaw
// stays absent, with an error naming the scan.
TEST_F(ScanImportTest, AScanTooSmallToBeAJawLeavesTheJawAbsent) {
  struct Case {
    const char* name;
    vtkSmartPointer<vtkPolyData> scan;
    bool jaw;
  };
  const Case cases[] = {
      {"one triangle", LooseTriangles(1, 50), false},
      {"two triangles", LooseTriangles(2, 30), false},
      {"four triangles", LooseTriangles(4, 20), false},
      {"fewer triangles than a jaw has", MakeScanSurface(1800), false},
      {"a tooth's size (10 mm)", Scaled(MakeScanSurface(20000), 1.0 / 6), false},
      {"the fewest triangles a jaw has", MakeScanSurface(2000), true},
  };
  ASSERT_EQ(molvra::scan::kMinScanCells, 2000);
  WriteStl(MakeScanSurface(2000), dir + "/x0.stl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStl(c.scan, dir + "/s0.stl");
    EXPECT_EQ(molvra::scan::IsJawSized(c.scan), c.jaw);
    MolvraData data;
    testing::internal::CaptureStdout();
    Load(data);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(data.GetExistArch(), c.jaw ? 2 : 1);
    MouthObject* mouth = data.GetMouthObject();
    EXPECT_EQ(InPickList(mouth->GetArchPicker(), mouth->GetArchObject(kUpperArch)->GetArchActor()), c.jaw);
    EXPECT_EQ(log.find("s0.stl is too small to be a jaw") != std::string::npos, !c.jaw) << log;
  }
}

// A scan in pieces keeps its largest one; the share it held is logged and
// kept for the user, for each jaw.
TEST_F(ScanImportTest, TheShareOfAScanInPiecesIsLoggedAndKept) {
  WriteStl(MakeScanInPieces(3000, 2), dir + "/x0.stl");
  WriteStl(MakeScanSurface(3000), dir + "/s0.stl");
  MolvraData data;
  testing::internal::CaptureStdout();
  Load(data);
  const std::string log = testing::internal::GetCapturedStdout();
  MouthObject* mouth = data.GetMouthObject();
  EXPECT_EQ(data.GetExistArch(), 2);
  EXPECT_DOUBLE_EQ(mouth->GetScanKeptShare(kLowerArch), 0.5);
  EXPECT_DOUBLE_EQ(mouth->GetScanKeptShare(kUpperArch), 1.0);
  EXPECT_EQ(mouth->GetArchObject(kLowerArch)->GetArchPolyData()->GetNumberOfCells(), 3000);
  EXPECT_NE(log.find("x0.stl is in several pieces: the largest, kept, holds 50 % of its triangles; 50 % were dropped"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("s0.stl is in several pieces"), std::string::npos) << log;
}

TEST_F(ScanImportTest, BytesAfterTheTrianglesOfABinaryScanAreDropped) {
  WriteStl(MakeScanSurface(2000), dir + "/s0.stl");
  WriteGarbageFile(dir + "/tail", 130, 11);
  {
    std::ifstream tail(dir + "/tail", std::ios::binary);
    std::ofstream(dir + "/s0.stl", std::ios::binary | std::ios::app) << tail.rdbuf();
  }
  MolvraData data;
  Load(data);
  EXPECT_EQ(data.GetExistArch(), 0);
  vtkPolyData* jaw = data.GetMouthObject()->GetArchObject(kUpperArch)->GetArchPolyData();
  EXPECT_EQ(jaw->GetNumberOfCells(), 2000);
  double bounds[6];
  jaw->GetBounds(bounds);
  EXPECT_LT(bounds[1] - bounds[0], 100);
}

// ---- the standard teeth next to the program ----

TEST_F(ScanImportTest, StandardTeethAreFittedOntoTheCaseTeeth) {
  StandardToothFolder folder;
  WriteStandardTeeth(folder.Exe());
  fs::remove(folder.Folder() + "/4.stl");
  MolvraData data;
  SyntheticCaseOptions options;
  options.teeth = {3, 4, 5, 20};  // no tooth 1: its file is read and dropped
  BuildSyntheticCase(data, dir, "case9", options);
  MouthObject* mouth = data.GetMouthObject();
  EXPECT_FALSE(mouth->GetStandardTeethLoaded());
  mouth->LoadStandardTeeth();
  EXPECT_TRUE(mouth->GetStandardTeethLoaded());
  EXPECT_EQ(mouth->GetToothObject(1), nullptr);

  // Fitted teeth: the standard FA point, given in the standard tooth's own
  // frame at the origin, is carried onto the case tooth's crown.
  for (ToothID id : {3, 5, 20}) {
    ToothObject* tooth = mouth->GetToothObject(id);
    double box[6];
    tooth->GetCrownPolyData()->GetBounds(box);
    const CVector3d fa = tooth->GetToothFeatureObject()->GetReferencePoint();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GT(fa[axis], box[2 * axis] - 2.0) << id << " axis " << axis;
      EXPECT_LT(fa[axis], box[2 * axis + 1] + 2.0) << id << " axis " << axis;
    }
  }
  // Tooth 4 has no standard mesh, so its points stay as the file gave them
  // (in the standard tooth's own frame, far from the case tooth).
  ToothFeatureObject* four = mouth->GetToothFeatureObject(4);
  EXPECT_GT((four->GetReferencePoint() - four->GetFAPoint()).Length(), 5.0);
  EXPECT_LT((four->GetReferencePoint() - MakeSyntheticTooth(CrownShapeOfTooth(4), 6).faPoint).Length(), 1e-3);
}

TEST_F(ScanImportTest, FeatureFileRules) {
  StandardToothFolder folder;
  fs::create_directories(folder.Folder());
  {
    std::ofstream json(folder.Folder() + "/features.json");
    json << "{\n"
            "\"3\": [{\"FA\": \"1,2,3\", \"FAUp\": \"4,5,6\"}, {\"FA\": \"7,8,9\", \"Root\": \"-1,-2,-3\"}],\n"
            "\"4\": [{\"FA\": \"1,2\", \"FAUp\": \"1,2,3,4\", \"Root\": 5}],\n"
            "\"5\": [{\"FA\": \"2.5mm,x,-4e1\", \"FA\": \"3,3,3\"}],\n"
            "\"19\": {\"FA\": \"1,1,1\"},\n"
            "\"other\": 1\n"
            "}\n";
  }
  MolvraData data;
  SyntheticCaseOptions options;
  options.teeth = {3, 4, 5, 19, 20};
  BuildSyntheticCase(data, dir, "case9", options);
  MouthObject* mouth = data.GetMouthObject();
  const CVector3d untouched(11, 12, 13);
  for (ToothID id : {3, 4, 5, 19, 20}) {
    ToothFeatureObject* record = mouth->GetToothFeatureObject(id);
    record->SetReferencePoint(untouched);
    record->SetStandardFAUpPoint(untouched);
    record->SetStandardRootPoint(untouched);
  }
  // No standard meshes are loaded, so the fit leaves the points as read.
  mouth->LoadStandardTeethFeatures();

  ToothFeatureObject* three = mouth->GetToothFeatureObject(3);
  EXPECT_EQ(three->GetReferencePoint(), CVector3d(7, 8, 9));  // the second object wins
  EXPECT_EQ(three->GetStandardFAUpPoint(), CVector3d(4, 5, 6));
  EXPECT_EQ(three->GetStandardRootPoint(), CVector3d(-1, -2, -3));
  ToothFeatureObject* four = mouth->GetToothFeatureObject(4);
  EXPECT_EQ(four->GetReferencePoint(), CVector3d(0, 0, 0));  // "1,2"
  EXPECT_EQ(four->GetStandardFAUpPoint(), CVector3d(0, 0, 0));
  EXPECT_EQ(four->GetStandardRootPoint(), CVector3d(0, 0, 0));
  EXPECT_EQ(mouth->GetToothFeatureObject(5)->GetReferencePoint(), CVector3d(3, 3, 3));  // repeated key: last
  for (ToothID id : {19, 20}) EXPECT_EQ(mouth->GetToothFeatureObject(id)->GetReferencePoint(), untouched) << id;

  // Leading numbers only, 0 where there is none.
  {
    std::ofstream json(folder.Folder() + "/features.json");
    json << "{\"5\": [{\"FA\": \"2.5mm,x,-4e1\"}]}";
  }
  mouth->LoadStandardTeethFeatures();
  EXPECT_EQ(mouth->GetToothFeatureObject(5)->GetReferencePoint(), CVector3d(2.5, 0, -40));

  // A missing or broken file changes nothing.
  for (const char* text : {"", "{\"3\": [{\"FA\": \"1,1,1\"}"}) {
    fs::remove(folder.Folder() + "/features.json");
    if (*text) std::ofstream(folder.Folder() + "/features.json") << text;
    mouth->LoadStandardTeethFeatures();
    EXPECT_EQ(three->GetReferencePoint(), CVector3d(7, 8, 9)) << text;
  }
}
