// The print tags: solid text, its split into characters, a tag standing on a
// crown and a tag running along the gum.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "anatomy/GingivaObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "plan/PrintTagObject.h"
#include "plan/tests/PlanOutputFixture.h"

namespace {

TEST(PrintTextTest, TextIsCentredOnTheOriginAndOneUnitThick) {
  vtkSmartPointer<vtkPolyData> text = PrintTagObject::CreateTextPolyData("12", 2.0, true);
  ASSERT_GT(text->GetNumberOfCells(), 0);
  double b[6];
  text->GetBounds(b);
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(b[2 * a] + b[2 * a + 1], 0.0, 1e-9) << a;
  EXPECT_NEAR(b[4], -0.5, 1e-12);
  EXPECT_NEAR(b[5], 0.5, 1e-12);
  EXPECT_GT(b[3] - b[2], 1.0);  // an em of 1 scaled by 2, less the glyph's margins
  EXPECT_LT(b[3] - b[2], 2.4);
  EXPECT_EQ(PrintTagObject::CreateTextPolyData("", 2.0, true)->GetNumberOfCells(), 0);
}

TEST(PrintTextTest, Utf8TextSplitsIntoCharacters) {
  struct Row {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Row rows[] = {
      {"", {}},
      {"A1", {"A", "1"}},
      {"\xC3\xA9x", {"\xC3\xA9", "x"}},                  // 2 bytes
      {"\xE6\x96\xB9-", {"\xE6\x96\xB9", "-"}},          // 3 bytes
      {"\xF0\x9F\x98\x80Z", {"\xF0\x9F\x98\x80", "Z"}},  // 4 bytes
      {"a\xE6\x96", {"a", "\xE6\x96"}},                  // cut short at the end
      {"\xE6\x96\xB9\xE6\x96\xB9", {"\xE6\x96\xB9", "\xE6\x96\xB9"}},
  };
  for (const Row& row : rows) EXPECT_EQ(PrintTagObject::SplitUtf8Characters(row.text), row.pieces) << row.text;
}

// A crown that is a flat square in the plane x = 3 facing +x, and one point
// that belongs to no triangle.
vtkSmartPointer<vtkPolyData> FlatCrown() {
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  const int n = 8;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) points->InsertNextPoint(3.0, -4.0 + i, -4.0 + j);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const vtkIdType a = i * (n + 1) + j, b = a + n + 1, c = b + 1, d = a + 1;
      const vtkIdType t1[3] = {a, b, c}, t2[3] = {a, c, d};  // y x z = +x
      polys->InsertNextCell(3, t1);
      polys->InsertNextCell(3, t2);
    }
  points->InsertNextPoint(3.0, 20.0, 20.0);
  auto crown = vtkSmartPointer<vtkPolyData>::New();
  crown->SetPoints(points);
  crown->SetPolys(polys);
  return crown;
}

class PrintTagTest : public PlanOutputTest {};

TEST_F(PrintTagTest, AToothTagStandsOnTheNearestCrownVertexAlongItsNormal) {
  const ToothID id = 8;
  ToothObject* tooth = mouth->GetToothObject(id);
  tooth->SetCrownPolyData(FlatCrown());
  const CVector3d r(1, 0, 0);
  const CVector3d a = tooth->GetCoordinateSystem()->GetAxis3();
  const CVector3d b = a.CrossVector(r).UnitVector(), up = r.CrossVector(b).UnitVector();
  ASSERT_GT(a.CrossVector(r).Length(), 0.1);
  PrintTagObject* tags = scene.data.GetPrintTagObject();
  tags->SetToothTag(id, CVector3d(3.2, 1.1, -0.9));  // nearest vertex (3, 1, -1)
  EXPECT_TRUE(tags->HasToothTag(kUpperArch));
  EXPECT_FALSE(tags->HasToothTag(kLowerArch));
  vtkSmartPointer<vtkPolyData> tag = tags->CreateToothTagPolyData(kUpperArch, "07");
  vtkSmartPointer<vtkPolyData> text = PrintTagObject::CreateTextPolyData("07", 2.0, true);
  ASSERT_EQ(tag->GetNumberOfPoints(), text->GetNumberOfPoints());
  const CVector3d h(3, 1, -1);
  // Each point is the text's point in the frame (B, A', R) at h.
  for (vtkIdType i = 0; i < tag->GetNumberOfPoints(); ++i) {
    double p[3], q[3];
    tag->GetPoint(i, p);
    text->GetPoint(i, q);
    const CVector3d u = CVector3d(p[0], p[1], p[2]) - h;
    EXPECT_NEAR(u.DotVector(b), q[0], 1e-6) << i;
    EXPECT_NEAR(u.DotVector(up), q[1], 1e-6) << i;
    EXPECT_NEAR(u.DotVector(r), q[2], 1e-6) << i;
  }
  // A vertex without triangles gives no tag.
  tags->SetToothTag(id, CVector3d(3, 19.9, 20.1));
  EXPECT_EQ(tags->CreateToothTagPolyData(kUpperArch, "07")->GetNumberOfCells(), 0);
  // The tags of a closed case are gone.
  scene.data.CloseData();
  EXPECT_FALSE(tags->HasToothTag(kUpperArch));
}

TEST_F(PrintTagTest, AGingivaTagRunsAlongTheGumAtTheAnchorsHeight) {
  scene.manager.OpenFunctionBlcok(FB_GINGIVA);
  GingivaObject* gum = scene.data.GetGingivaObject(kUpperArch);
  vtkPolyData* line = gum->GetBaseLinePolyData();
  ASSERT_GT(line->GetNumberOfPoints(), 10);
  PrintTagObject* tags = scene.data.GetPrintTagObject();
  double start[3];
  line->GetPoint(line->GetNumberOfPoints() - 2, start);  // near the end: the walk wraps
  tags->SetGingivaTag(kUpperArch, CVector3d(start[0], start[1], start[2]));
  const std::string text = "AB1-\xE6\x96\xB9";
  vtkSmartPointer<vtkPolyData> tag = tags->CreateGingivaTagPolyData(kUpperArch, text);
  ASSERT_GT(tag->GetNumberOfCells(), 0);
  // Character by character: each glyph's points follow in order, placed
  // rigidly; the image of its origin (its centre) is recovered from three
  // of its points.
  double n[3], o[3];
  gum->GetBasePlane()->GetNormal(n);
  gum->GetBasePlane()->GetOrigin(o);
  const Eigen::Vector3d normal = Eigen::Vector3d(n[0], n[1], n[2]).normalized(), origin(o[0], o[1], o[2]);
  const double anchorHeight = (Eigen::Vector3d(start[0], start[1], start[2]) - origin).dot(normal) + 2.0;
  auto nearestIndex = [line](const Eigen::Vector3d& p) {
    vtkIdType best = -1;
    double bestDistance = 1e300;
    for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) {
      double q[3];
      line->GetPoint(i, q);
      const double d = (Eigen::Vector3d(q[0], q[1], q[2]) - p).norm();
      if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
  };
  const vtkIdType count = line->GetNumberOfPoints();
  vtkIdType at = 0, previous = -1;
  bool wrapped = false;
  for (const std::string& piece : PrintTagObject::SplitUtf8Characters(text)) {
    SCOPED_TRACE(piece);
    vtkSmartPointer<vtkPolyData> glyph = PrintTagObject::CreateTextPolyData(piece, 2.0, true);
    ASSERT_LE(at + glyph->GetNumberOfPoints(), tag->GetNumberOfPoints());
    auto local = [&](vtkIdType i) {
      double p[3];
      glyph->GetPoint(i, p);
      return Eigen::Vector3d(p[0], p[1], p[2]);
    };
    auto placed = [&](vtkIdType i) {
      double p[3];
      tag->GetPoint(at + i, p);
      return Eigen::Vector3d(p[0], p[1], p[2]);
    };
    // Three points spanning a triangle of the glyph.
    vtkIdType j = 1, k = 2;
    for (vtkIdType c = 2; c < glyph->GetNumberOfPoints(); ++c)
      if ((local(1) - local(0)).cross(local(c) - local(0)).norm() >
          (local(1) - local(0)).cross(local(k) - local(0)).norm())
        k = c;
    Eigen::Matrix3d from, to;
    from << local(j) - local(0), local(k) - local(0), (local(j) - local(0)).cross(local(k) - local(0));
    to << placed(j) - placed(0), placed(k) - placed(0), (placed(j) - placed(0)).cross(placed(k) - placed(0));
    const Eigen::Matrix3d turn = to * from.inverse();
    EXPECT_NEAR((turn * turn.transpose() - Eigen::Matrix3d::Identity()).norm(), 0.0, 1e-6);  // rigid
    const Eigen::Vector3d centre = placed(0) - turn * local(0);
    EXPECT_NEAR((centre - origin).dot(normal), anchorHeight, 1e-6);
    const vtkIdType index = nearestIndex(centre);
    if (previous >= 0) {
      const vtkIdType step = (index - previous + count) % count;
      EXPECT_LT(step, count / 2);  // forward along the base line
      wrapped = wrapped || index < previous;
    }
    previous = index;
    at += glyph->GetNumberOfPoints();
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(at, tag->GetNumberOfPoints());
}

}  // namespace
