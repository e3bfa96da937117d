// The hollow print gum on a block of known wall: closed and free of
// self-intersections, a wall of the asked thickness, the stiffener united,
// and no cells for inputs that cannot be shelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellLocator.h>
#include <vtkPoints.h>
#include <vtkTransform.h>

#include "korvel/GingivaShell.h"
#include "korvel/GingivaSimulation.h"
#include "tests/support/StiffenerBar.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace {

// A gum block with a known wall: a 40 x 10 x 10 box standing on the base
// plane z = 0, its faces as 12 large triangles (the shell refines them).
struct Gum {
  vtkSmartPointer<vtkPolyData> solid;
  vtkSmartPointer<vtkPolyData> top;  // open: the box without its bottom
  vtkSmartPointer<vtkPlane> basePlane;
  std::vector<CVector3d> line;  // along the block's middle
};

const Gum& BlockGum() {
  static const Gum gum = [] {
    Gum out;
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (int k = 0; k < 8; ++k) points->InsertNextPoint(k & 1 ? 40.0 : 0.0, k & 2 ? 10.0 : 0.0, k & 4 ? 10.0 : 0.0);
    const vtkIdType quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    auto all = vtkSmartPointer<vtkCellArray>::New();
    auto open = vtkSmartPointer<vtkCellArray>::New();
    for (int q = 0; q < 6; ++q)
      for (auto* cells : {all.Get(), open.Get()}) {
        if (q == 0 && cells == open.Get()) continue;
        cells->InsertNextCell({quads[q][0], quads[q][1], quads[q][2]});
        cells->InsertNextCell({quads[q][0], quads[q][2], quads[q][3]});
      }
    out.solid = vtkSmartPointer<vtkPolyData>::New();
    out.solid->SetPoints(points);
    out.solid->SetPolys(all);
    out.top = vtkSmartPointer<vtkPolyData>::New();
    out.top->SetPoints(points);
    out.top->SetPolys(open);
    out.basePlane = vtkSmartPointer<vtkPlane>::New();
    out.basePlane->SetOrigin(20, 5, 0);
    out.basePlane->SetNormal(0, 0, 1);
    // Its ends (kind 0) lie past the end walls, its quarter points (kind 1)
    // inside them, at x = 1 and 39.
    for (int k = 0; k <= 10; ++k) out.line.push_back(CVector3d(1.0 + 38.0 / 6.0 * (k - 2), 5.0, 1.0));
    return out;
  }();
  return gum;
}

vtkSmartPointer<vtkPolyData> Shell(double thickness, const std::string& stiffener = "", int kind = 0,
                                   bool* stiffened = nullptr) {
  const Gum& gum = BlockGum();
  GingivaShell shell(0);
  shell.SetGingivalThickness(thickness);
  shell.SetBasePlane(gum.basePlane);
  shell.SetBaseControlPoints(gum.line, {});
  shell.SetIsAddStiffener(!stiffener.empty(), stiffener, kind);
  shell.SetOuterGingivaPolyData(gum.solid);
  shell.SetInlayerGingivaPolyData(gum.top);
  shell.Update();
  if (stiffened) *stiffened = shell.GetStiffenerAdded();
  return shell.GetOutput();
}

double Height(const double p[3], vtkPlane* plane) {
  double n[3], o[3];
  plane->GetNormal(n);
  plane->GetOrigin(o);
  return (p[0] - o[0]) * n[0] + (p[1] - o[1]) * n[1] + (p[2] - o[2]) * n[2];
}

TEST(GingivaShellTest, TheShellIsClosedAndItsWallAsThickAsAsked) {
  const Gum& gum = BlockGum();
  ASSERT_TRUE(gum.solid);
  vtkSmartPointer<vtkPolyData> shell = Shell(2.0);
  ASSERT_GT(shell->GetNumberOfCells(), gum.solid->GetNumberOfCells());
  EXPECT_TRUE(molvra::test::IsOrientedManifold(shell));
  EXPECT_FALSE(molvra::test::HasSelfIntersections(shell));
  EXPECT_EQ(molvra::test::CountRegions(shell), 1);

  // Each inner point lies the thickness away from the block's top and walls
  // (its bottom is where the shell is open).
  vtkSmartPointer<vtkPolyData> outer = gum.top;
  vtkNew<vtkCellLocator> locator;
  locator->SetDataSet(outer);
  locator->BuildLocator();
  int inner = 0, within = 0;
  for (vtkIdType i = 0; i < shell->GetNumberOfPoints(); ++i) {
    double p[3], q[3], d2;
    vtkIdType cell;
    int sub;
    shell->GetPoint(i, p);
    locator->FindClosestPoint(p, q, cell, sub, d2);
    const double d = std::sqrt(d2);
    if (d < 1e-6) continue;  // an outer point
    ++inner;
    EXPECT_GE(Height(p, gum.basePlane), -1e-6) << "below the base plane";
    if (std::abs(d - 2.0) <= 0.2) ++within;
  }
  ASSERT_GE(inner, 4);
  EXPECT_GE(within, 0.95 * inner) << within << " of " << inner;
  double bounds[6];
  shell->GetBounds(bounds);
  EXPECT_NEAR(bounds[4], 0.0, 1e-9);
  EXPECT_NEAR(bounds[5], 10.0, 1e-9);
}

// The gum the program makes for a synthetic jaw, with its base plane and
// base line; its top meets its walls in a sharp fold that a plain vertex
// offset cannot follow.
struct RealGum {
  vtkSmartPointer<vtkPolyData> solid;
  vtkSmartPointer<vtkPolyData> walls;  // the solid without its face on the base plane
  vtkSmartPointer<vtkPlane> basePlane;
  std::vector<CVector3d> line1, line2, baseLine;
};

// `moved` (when not 0) is carried `shift` mm along x, as a stage of a plan moves it.
RealGum MakeRealGum(int arch, int triangles, int moved = 0, double shift = 0.0) {
  const molvra::test::SyntheticJaw jaw = molvra::test::MakeSyntheticJaw(triangles, arch);
  GumCreationEnvironment env;
  for (const auto& [id, tooth] : jaw.teeth) {
    env.m_ToothIDs.push_back(id);
    env.m_ToothTransform[id] = vtkSmartPointer<vtkTransform>::New();
    if (id == moved) env.m_ToothTransform[id]->Translate(shift, 0.0, 0.0);
    env.m_ToothPolyData[id] = tooth.solid;
    env.m_GumCreationPolyData[id] = tooth.boundary;
    env.m_Origin[id] = tooth.origin;
    env.m_Axis1[id] = tooth.axis1;
    env.m_Axis2[id] = tooth.axis2;
    env.m_Axis3[id] = tooth.axis3;
    env.m_FeatureDistance[id] = -1;
  }
  GingivaSimulation sim(arch);
  sim.SetGumCreationEnvironment(&env);
  RealGum gum;
  if (!sim.Run()) return gum;
  gum.solid = sim.GetOutputPolyData(false);
  gum.basePlane = sim.GetBasePlane();
  std::vector<CVector3d> between;
  sim.GetDeformControlPoints(gum.line1, gum.line2, gum.baseLine, between);
  auto walls = vtkSmartPointer<vtkCellArray>::New();
  for (vtkIdType c = 0; c < gum.solid->GetNumberOfCells(); ++c) {
    vtkIdType n;
    const vtkIdType* ids;
    gum.solid->GetCellPoints(c, n, ids);
    bool onBase = true;
    for (vtkIdType k = 0; k < n; ++k)
      onBase = onBase && std::abs(Height(gum.solid->GetPoint(ids[k]), gum.basePlane)) < 1e-6;
    if (!onBase) walls->InsertNextCell(n, ids);
  }
  gum.walls = vtkSmartPointer<vtkPolyData>::New();
  gum.walls->SetPoints(gum.solid->GetPoints());
  gum.walls->SetPolys(walls);
  return gum;
}

vtkSmartPointer<vtkPolyData> ShellOf(const RealGum& gum, const std::string& stiffener = "", int kind = 0,
                                     bool* stiffened = nullptr) {
  GingivaShell shell(0);
  shell.SetGingivalThickness(2.0);
  shell.SetBasePlane(gum.basePlane);
  shell.SetTopControlPoints(gum.line1, gum.line2);
  shell.SetBaseControlPoints(gum.baseLine, {});
  shell.SetIsAddStiffener(!stiffener.empty(), stiffener, kind);
  shell.SetOuterGingivaPolyData(gum.solid);
  shell.Update();
  if (stiffened) *stiffened = shell.GetStiffenerAdded();
  return shell.GetOutput();
}

// The gums of both synthetic jaws, coarse and refined: each shell is closed,
// manifold and free of self-intersection, its inner points lie the wall's
// thickness inside the gum's top and walls, and it stays in the gum above
// the base plane.
TEST(GingivaShellTest, TheGeneratedGumsOfBothJawsAreShelled) {
  const struct {
    int arch;
    int triangles;
  } rows[] = {{0, 3000}, {1, 3000}, {0, 20000}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "arch " << row.arch << ", " << row.triangles << " triangles");
    const RealGum gum = MakeRealGum(row.arch, row.triangles);
    ASSERT_TRUE(gum.solid);
    vtkSmartPointer<vtkPolyData> shell = ShellOf(gum);
    ASSERT_GT(shell->GetNumberOfCells(), gum.solid->GetNumberOfCells());
    EXPECT_TRUE(molvra::test::IsOrientedManifold(shell));
    EXPECT_FALSE(molvra::test::HasSelfIntersections(shell));
    EXPECT_EQ(molvra::test::CountRegions(shell), 1);

    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(gum.walls);
    locator->BuildLocator();
    double top = 0.0;
    for (vtkIdType i = 0; i < gum.solid->GetNumberOfPoints(); ++i)
      top = std::max(top, std::abs(Height(gum.solid->GetPoint(i), gum.basePlane)));
    int inner = 0, within = 0;
    for (vtkIdType i = 0; i < shell->GetNumberOfPoints(); ++i) {
      double p[3], q[3], d2;
      vtkIdType cell;
      int sub;
      shell->GetPoint(i, p);
      const double height = std::abs(Height(p, gum.basePlane));
      ASSERT_LE(height, top + 1e-6);
      if (height < 1e-6) continue;  // the band on the base plane
      locator->FindClosestPoint(p, q, cell, sub, d2);
      const double d = std::sqrt(d2);
      if (d < 1e-6) continue;  // an outer point
      ++inner;
      if (std::abs(d - 2.0) <= 0.2) ++within;
    }
    ASSERT_GT(inner, 100);
    EXPECT_GE(within, 0.95 * inner) << within << " of " << inner;
  }
}

// Late stages of a plan that carries one lower tooth 12 mm: the stage gum
// left a cap (a vertex a few millionths of a millimetre off its triangle's
// far edge) that single precision folds over, so no shell passed its check.
// The stage gums are shelled like the first one.
TEST(GingivaShellTest, TheGumsOfLateStagesOfALargeMoveAreShelled) {
  for (double shift : {7.0, 7.8, 8.5, 9.5, 10.0, 11.0, 12.0}) {
    SCOPED_TRACE(::testing::Message() << "tooth 24 moved " << shift << " mm");
    const RealGum gum = MakeRealGum(1, 20000, 24, shift);
    ASSERT_TRUE(gum.solid);
    vtkSmartPointer<vtkPolyData> shell = ShellOf(gum);
    ASSERT_GT(shell->GetNumberOfCells(), gum.solid->GetNumberOfCells());
    EXPECT_TRUE(molvra::test::IsOrientedManifold(shell));
    EXPECT_FALSE(molvra::test::HasSelfIntersections(shell));
    EXPECT_EQ(molvra::test::CountRegions(shell), 1);
  }
}

TEST(GingivaShellTest, AGeneratedGumWithEitherStiffenerStaysClosed) {
  const std::string dir = molvra::test::MakeTempDir("gingiva_shell_real");
  const std::string path = dir + "/stiffener.stl";
  ASSERT_TRUE(molvra::test::WriteStiffenerStl(path));
  const RealGum gum = MakeRealGum(0, 3000);
  ASSERT_TRUE(gum.solid);
  const vtkIdType plain = ShellOf(gum)->GetNumberOfCells();
  ASSERT_GT(plain, 0);
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    bool stiffened = false;
    vtkSmartPointer<vtkPolyData> shell = ShellOf(gum, path, kind, &stiffened);
    EXPECT_TRUE(stiffened);
    EXPECT_NE(shell->GetNumberOfCells(), plain);
    EXPECT_TRUE(molvra::test::IsOrientedManifold(shell));
    EXPECT_FALSE(molvra::test::HasSelfIntersections(shell));
  }
  std::filesystem::remove_all(dir);
}

TEST(GingivaShellTest, TheStiffenerOfEitherKindIsUnitedAndTheShellStaysClosed) {
  const std::string dir = molvra::test::MakeTempDir("gingiva_shell");
  const std::string path = dir + "/stiffener.stl";
  ASSERT_TRUE(molvra::test::WriteStiffenerStl(path));
  const vtkIdType plain = Shell(2.0)->GetNumberOfCells();
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    bool stiffened = false;
    vtkSmartPointer<vtkPolyData> shell = Shell(2.0, path, kind, &stiffened);
    EXPECT_TRUE(stiffened);
    EXPECT_GT(shell->GetNumberOfCells(), plain);
    EXPECT_TRUE(molvra::test::IsOrientedManifold(shell));
    EXPECT_FALSE(molvra::test::HasSelfIntersections(shell));
    EXPECT_EQ(molvra::test::CountRegions(shell), 1);
  }
  // A stiffener that cannot be read leaves the plain shell.
  bool stiffened = true;
  EXPECT_EQ(Shell(2.0, dir + "/missing.stl", 0, &stiffened)->GetNumberOfCells(), plain);
  EXPECT_FALSE(stiffened);
  std::filesystem::remove_all(dir);
}

TEST(GingivaShellTest, InputsThatCannotBeShelledGiveNoCells) {
  const Gum& gum = BlockGum();
  ASSERT_TRUE(gum.solid);
  auto raised = vtkSmartPointer<vtkPlane>::New();  // no face of the gum lies in it
  raised->SetOrigin(gum.basePlane->GetOrigin()[0], gum.basePlane->GetOrigin()[1], gum.basePlane->GetOrigin()[2] + 3);
  raised->SetNormal(gum.basePlane->GetNormal());
  struct Row {
    const char* what;
    vtkPolyData* gum;
    vtkPlane* plane;
    double thickness;
  } rows[] = {
      {"open top surface", gum.top, gum.basePlane, 2.0},
      {"no face on the plane", gum.solid, raised, 2.0},
      {"no plane", gum.solid, nullptr, 2.0},
      {"zero thickness", gum.solid, gum.basePlane, 0.0},
      {"thicker than the gum", gum.solid, gum.basePlane, 40.0},
      {"no gum", nullptr, gum.basePlane, 2.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GingivaShell shell(0);
    shell.SetGingivalThickness(row.thickness);
    shell.SetBasePlane(row.plane);
    shell.SetOuterGingivaPolyData(row.gum);
    EXPECT_FALSE(shell.Update());
    EXPECT_EQ(shell.GetOutput()->GetNumberOfCells(), 0);
  }
}

// Both ways of making the wall: the block's vertex offset and the generated
// gum's level set.
TEST(GingivaShellTest, ShellsMadeOnSeveralThreadsAtOnceMatchTheSerialOne) {
  ASSERT_TRUE(BlockGum().solid);
  const RealGum real = MakeRealGum(1, 3000);
  ASSERT_TRUE(real.solid);
  const struct {
    const char* what;
    std::function<vtkSmartPointer<vtkPolyData>()> make;
  } rows[] = {{"block", [] { return Shell(2.0); }}, {"generated gum", [&real] { return ShellOf(real); }}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    vtkSmartPointer<vtkPolyData> serial = row.make();
    ASSERT_GT(serial->GetNumberOfCells(), 0);
    std::vector<vtkSmartPointer<vtkPolyData>> results(4);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < results.size(); ++k)
      threads.emplace_back([&results, &row, k] { results[k] = row.make(); });
    for (std::thread& t : threads) t.join();
    for (const auto& r : results) {
      ASSERT_EQ(r->GetNumberOfPoints(), serial->GetNumberOfPoints());
      ASSERT_EQ(r->GetNumberOfCells(), serial->GetNumberOfCells());
      for (vtkIdType i = 0; i < r->GetNumberOfPoints(); ++i)
        for (int j = 0; j < 3; ++j) ASSERT_EQ(r->GetPoint(i)[j], serial->GetPoint(i)[j]);
    }
  }
}

}  // namespace
