/*
 * Exercises the helpers for saving meshes, comparing transforms, splitting and converting text,
 * and mapping pixels back to world points. The CTM tests write into a temporary folder and read
 * the counts back with a separate reader, so the check does not rest on the writer's own return
 * value. The other tests call the helpers directly with small inputs whose results can be worked
 * out by hand.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkInteractorObserver.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "core/MeshPathUtils.h"
#include "tests/support/CtmFile.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"

namespace fs = std::filesystem;

// SetUp makes a folder for each test and TearDown deletes it with its contents, so files left by
// one test cannot affect another.
class SaveToCTMTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = molvra::test::MakeTempDir("ctm"); }
  void TearDown() override { fs::remove_all(dir_); }
  QString PathOf(const std::string& name) const { return QString::fromStdString((fs::path(dir_) / name).string()); }
  std::string dir_;
};

TEST_F(SaveToCTMTest, WrittenFileLoadsWithEqualCounts) {
  const auto tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 8);
  const QString path = PathOf("solid.ctm");
  ASSERT_TRUE(SaveToCTM(tooth.solid, path));
  int vertices = 0, triangles = 0;
  ASSERT_TRUE(molvra::test::ReadCtmCounts(path.toStdString(), vertices, triangles));
  EXPECT_EQ(vertices, tooth.solid->GetNumberOfPoints());
  // GetNumberOfCells counts cells of every kind, so this equality needs a solid made of triangles
  // alone.
  EXPECT_EQ(triangles, tooth.solid->GetNumberOfCells());
}

TEST_F(SaveToCTMTest, OnlyTrianglesAreWritten) {
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  // Alternating y between 0 and 1 keeps the points off a single line, so the triangle 0, 1, 2 has
  // a real area.
  for (int i = 0; i < 5; ++i) points->InsertNextPoint(i, i % 2, 0);
  mesh->SetPoints(points);
  auto verts = vtkSmartPointer<vtkCellArray>::New();
  verts->InsertNextCell({4});
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  lines->InsertNextCell({0, 4});
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  polys->InsertNextCell({0, 1, 2});
  polys->InsertNextCell({1, 2, 3, 4});
  mesh->SetVerts(verts);
  mesh->SetLines(lines);
  mesh->SetPolys(polys);
  const QString path = PathOf("mixed.ctm");
  ASSERT_TRUE(SaveToCTM(mesh, path));
  int vertices = 0, triangles = 0;
  ASSERT_TRUE(molvra::test::ReadCtmCounts(path.toStdString(), vertices, triangles));
  // The mesh has four cells: a vertex, a line, a triangle and a quad. The quad is skipped and not
  // split, which would have given 3.
  EXPECT_EQ(triangles, 1);
}

TEST_F(SaveToCTMTest, NothingToWriteGivesFalseAndNoFile) {
  auto pointsOnly = vtkSmartPointer<vtkPolyData>::New();
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->InsertNextPoint(0, 0, 0);
  points->InsertNextPoint(1, 0, 0);
  pointsOnly->SetPoints(points);
  auto linesOnly = vtkSmartPointer<vtkPolyData>::New();
  linesOnly->SetPoints(points);
  // This mesh does have a cell, so testing for "no cells" would not be enough: the writer must
  // look for triangles.
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  lines->InsertNextCell({0, 1});
  linesOnly->SetLines(lines);
  auto empty = vtkSmartPointer<vtkPolyData>::New();
  struct Case {
    const char* name;
    vtkPolyData* mesh;
  };
  const Case cases[] = {
      {"null.ctm", nullptr}, {"empty.ctm", empty}, {"points.ctm", pointsOnly}, {"lines.ctm", linesOnly}};
  for (const Case& c : cases) {
    EXPECT_FALSE(SaveToCTM(c.mesh, PathOf(c.name))) << c.name;
    // A refused mesh must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(fs::path(dir_) / c.name)) << c.name;
  }
}

TEST_F(SaveToCTMTest, UnwritablePathGivesFalse) {
  const auto tooth = molvra::test::MakeSyntheticTooth(molvra::test::CrownShape(), 3);
  // The parent folder does not exist, and the writer reports failure instead of creating it.
  EXPECT_FALSE(SaveToCTM(tooth.crown, PathOf("no-such-folder/gum.ctm")));
}

TEST(MeshPathUtilsTest, IsSameTransformWithinOneThousandth) {
  auto identity = vtkSmartPointer<vtkTransform>::New();
  auto moved = vtkSmartPointer<vtkTransform>::New();
  // A difference of exactly 0.001 still counts as equal, while 0.002 in either direction does not.
  moved->Translate(0.001, 0, 0);
  EXPECT_TRUE(IsSameTransform(identity, moved));
  // Translate adds to the current matrix, so without this reset the x offset of 0.001 would
  // remain.
  moved->Identity();
  moved->Translate(0, -0.002, 0);
  EXPECT_FALSE(IsSameTransform(identity, moved));
  EXPECT_TRUE(IsSameTransform(moved, moved));
}

TEST(MeshPathUtilsTest, SplitString) {
  struct Case {
    std::string text;
    std::vector<std::string> parts;
  };
  // Empty parts are kept, so n separators give n + 1 parts: "a,,b," has three commas and yields
  // four.
  const Case cases[] = {
      {"1.5,2,3", {"1.5", "2", "3"}},
      {"a,,b,", {"a", "", "b", ""}},
      {",x", {"", "x"}},
      {"whole", {"whole"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitString(c.text, ','), c.parts) << c.text;
}

TEST(MeshPathUtilsTest, AnsiToUtf8KeepsUtf8AndAsciiPaths) {
  // The build and test systems use a UTF-8 locale, where the conversion is the identity.
  const std::string chinese = "C:/病例/张三/上颌.stl";
  EXPECT_EQ(AnsiToUtf8(chinese), chinese);
  EXPECT_EQ(AnsiToUtf8("D:/cases/123/"), "D:/cases/123/");
  // The explicit length keeps the embedded zero byte in the input, and the conversion stops there.
  EXPECT_EQ(AnsiToUtf8(std::string("abc\0def", 7)), "abc");
}

TEST(MeshPathUtilsTest, DisplayToWorldAtPointDepthKeepsTheDepth) {
  auto renderer = vtkSmartPointer<vtkRenderer>::New();
  auto window = vtkSmartPointer<vtkRenderWindow>::New();
  window->SetOffScreenRendering(1);
  window->SetSize(400, 300);
  window->AddRenderer(renderer);
  renderer->GetActiveCamera()->SetPosition(0, 0, 100);
  renderer->GetActiveCamera()->SetFocalPoint(0, 0, 0);
  renderer->ResetCameraClippingRange(-50, 50, -50, 50, -50, 50);
  window->Render();

  const double point[3] = {3, -2, 10};
  double display[3];
  vtkInteractorObserver::ComputeWorldToDisplay(renderer, point[0], point[1], point[2], display);
  double out[3];
  // The pixel supplies x and y, while the depth is taken from the reference point. That is why z
  // is held to 1e-6 and x and y only to 0.2.
  DisplayToWorldAtPointDepth(point, renderer, static_cast<int>(std::lround(display[0])),
                             static_cast<int>(std::lround(display[1])), out);
  // Back to the same point, up to the pixel rounding.
  EXPECT_NEAR(out[2], 10.0, 1e-6);
  // With VTK's default view angle of 30 degrees, the view at distance 90 is about 48 units high
  // over 300 pixels, or 0.16 per pixel. Rounding costs at most half of that, 0.08.
  EXPECT_NEAR(out[0], 3.0, 0.2);
  EXPECT_NEAR(out[1], -2.0, 0.2);
  // Another pixel: a point on the same depth plane (the camera looks along -z).
  DisplayToWorldAtPointDepth(point, renderer, 50, 60, out);
  EXPECT_NEAR(out[2], 10.0, 1e-6);
}
