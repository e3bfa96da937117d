// The print tags: solid text, its split into characters, a tag standing on a
// crown and a tag running along the gum.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkLinearTransform.h>
#include <vtkMapper.h>
#include <vtkRenderer.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <vtkWeakPointer.h>

#include "anatomy/GingivaObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "korvel/CTextSolid.h"
#include "plan/PrintTagFB.h"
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

// A text built again is the same mesh, and each caller's own: changing one
// leaves the next as it was. Without a font there is none, whatever was built.
TEST(PrintTextTest, ATextBuiltAgainIsTheSameAndACopyOfItsOwn) {
  auto coordinates = [](vtkPolyData* mesh) {
    std::vector<double> out;
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i)
      for (int k = 0; k < 3; ++k) out.push_back(mesh->GetPoint(i)[k]);
    return out;
  };
  vtkSmartPointer<vtkPolyData> first = PrintTagObject::CreateTextPolyData("U05", 2.0, true);
  ASSERT_GT(first->GetNumberOfCells(), 0);
  const std::vector<double> built = coordinates(first);
  const vtkIdType cells = first->GetNumberOfCells();
  first->GetPoints()->SetPoint(0, 100, 100, 100);
  first->GetPoints()->Modified();
  vtkSmartPointer<vtkPolyData> again = PrintTagObject::CreateTextPolyData("U05", 2.0, true);
  EXPECT_EQ(coordinates(again), built);
  EXPECT_EQ(again->GetNumberOfCells(), cells);
  EXPECT_NE(again.Get(), first.Get());
  EXPECT_NE(coordinates(PrintTagObject::CreateTextPolyData("U05", 1.0, true)), built);

  CTextSolid::SetFontFamilies({"No Such Family Anywhere"});
  const vtkIdType withoutFont = PrintTagObject::CreateTextPolyData("U05", 2.0, true)->GetNumberOfCells();
  CTextSolid::SetFontFamilies({});
  EXPECT_EQ(withoutFont, 0);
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

// A base line whose points all coincide has no direction to walk: the tag
// is empty, and building it ends.
TEST_F(PrintTagTest, ABaseLineOfZeroLengthGivesAnEmptyGingivaTag) {
  scene.manager.OpenFunctionBlcok(FB_GINGIVA);
  vtkPolyData* line = scene.data.GetGingivaObject(kUpperArch)->GetBaseLinePolyData();
  ASSERT_GT(line->GetNumberOfPoints(), 2);
  double p[3];
  line->GetPoint(0, p);
  for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) line->GetPoints()->SetPoint(i, p);
  PrintTagObject* tags = scene.data.GetPrintTagObject();
  tags->SetGingivaTag(kUpperArch, CVector3d(p[0], p[1], p[2]));
  EXPECT_EQ(tags->CreateGingivaTagPolyData(kUpperArch, "ABC123456-2-U01")->GetNumberOfCells(), 0);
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

namespace {

// Clicking the tags into place on the synthetic case, under the virtual display.
class PrintTagPickTest : public PlanOutputTest {
 protected:
  void SetUp() override {
    PlanOutputTest::SetUp();
    scene.manager.OpenFunctionBlcok(FB_GINGIVA);
    for (ToothID id = 1; id <= 32; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        scene.Show(tooth);
        tooth->GetToothActor()->VisibilityOn();  // pickers skip hidden actors
      }
    tagBlock = scene.Register(new PrintTagFB);
    tagBlock->InitFunctionBlock();
    scene.manager.OpenFunctionBlcok(FB_PRINT_TAG);
    ASSERT_TRUE(tagBlock->GetIsFBOpened());
    double b[6];
    scene.Renderer()->ComputeVisiblePropBounds(b);
    scene.LookAt(CVector3d((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2), CVector3d(0.2, -1, 0.3),
                 CVector3d(0, 0, 1), 60.0);
  }
  // Where a world point of the actor shows on the screen.
  void Screen(vtkActor* actor, const double local[3], int& x, int& y) {
    double world[3] = {local[0], local[1], local[2]};
    if (auto* t = vtkLinearTransform::SafeDownCast(actor->GetUserTransform())) t->TransformPoint(local, world);
    scene.Display(CVector3d(world[0], world[1], world[2]), x, y);
  }
  void PressRelease(int x, int y, int dx) {
    scene.Event(x, y);
    scene.manager.MousePress(MOUSE_LEFT);
    scene.Event(x + dx, y);
    scene.manager.MouseRelease(MOUSE_LEFT);
  }
  PrintTagFB* tagBlock = nullptr;
};

TEST_F(PrintTagPickTest, AClickPlacesATagAndADragDoesNot) {
  ToothObject* tooth = mouth->GetToothObject(8);
  double c[3];
  tooth->GetCrownPolyData()->GetCenter(c);
  int x = 0, y = 0;
  Screen(tooth->GetToothActor(), c, x, y);
  PrintTagObject* tags = scene.data.GetPrintTagObject();
  // Only the upper teeth can be hit.
  for (ToothID id = 17; id <= 32; ++id)
    if (ToothObject* other = mouth->GetToothObject(id)) other->GetToothActor()->VisibilityOff();
  tagBlock->SetPrintToothTag(true);
  PressRelease(x, y, 5);  // a drag
  EXPECT_FALSE(tags->HasToothTag(kUpperArch));
  EXPECT_TRUE(tagBlock->GetPrintToothTag());
  PressRelease(x, y, 4);
  EXPECT_TRUE(tags->HasToothTag(kUpperArch));
  EXPECT_EQ(tags->GetToothTagToothId(kUpperArch), 8);
  EXPECT_FALSE(tagBlock->GetPrintToothTag());  // one shot
  EXPECT_TRUE(tagBlock->GetToothTagActor(kUpperArch)->GetVisibility());
  // The black "00" stands on the crown where it was clicked.
  double tb[6];
  tagBlock->GetToothTagActor(kUpperArch)->GetBounds(tb);
  for (ArchType jaw : {kUpperArch, kLowerArch}) scene.data.GetGingivaObject(jaw)->GetGingivaActor()->VisibilityOff();
  scene.LookAt(CVector3d((tb[0] + tb[1]) / 2, (tb[2] + tb[3]) / 2, (tb[4] + tb[5]) / 2), CVector3d(0.2, -1, 0.3),
               CVector3d(0, 0, 1), 8.0);
  const std::string shot = scene.Screenshot("print_tag_tooth_preview");
  EXPECT_FALSE(shot.empty());
  EXPECT_GT(
      vtkPolyData::SafeDownCast(tagBlock->GetToothTagActor(kUpperArch)->GetMapper()->GetInput())->GetNumberOfCells(),
      0);
}

// The gums stand in the tag picker's list while the case is open; a closed
// case leaves none of its gums, nor their meshes, held there.
TEST_F(PrintTagPickTest, AClosedCaseLeavesItsGumsToNoPicker) {
  std::vector<vtkWeakPointer<vtkActor>> gums;
  for (ArchType jaw : {kUpperArch, kLowerArch}) gums.emplace_back(scene.data.GetGingivaObject(jaw)->GetGingivaActor());
  scene.manager.CloseCaseData();
  for (const vtkWeakPointer<vtkActor>& gum : gums) EXPECT_EQ(gum, nullptr);
}

TEST_F(PrintTagPickTest, TheGumIsServedFirstAndTheToothModeStaysArmed) {
  GingivaObject* gum = scene.data.GetGingivaObject(kUpperArch);
  double p[3];
  gum->GetBaseLinePolyData()->GetPoint(3, p);
  int x = 0, y = 0;
  Screen(gum->GetGingivaActor(), p, x, y);
  tagBlock->SetPrintToothTag(true);
  tagBlock->SetPrintGingivaTag(true);
  PressRelease(x, y, 0);
  PrintTagObject* tags = scene.data.GetPrintTagObject();
  ASSERT_TRUE(tags->HasGingivaTag(kUpperArch) || tags->HasGingivaTag(kLowerArch));
  EXPECT_FALSE(tagBlock->GetPrintGingivaTag());
  EXPECT_TRUE(tagBlock->GetPrintToothTag());
  EXPECT_FALSE(tags->HasToothTag(kUpperArch));

  tagBlock->OnArchVisible(kLowerArch);
  EXPECT_FALSE(tagBlock->GetToothTagActor(kUpperArch)->GetVisibility());
  EXPECT_FALSE(tagBlock->GetGingivaTagActor(kUpperArch)->GetVisibility());
  tagBlock->OnArchVisible(kBothArch);
  for (ArchType jaw : {kUpperArch, kLowerArch}) {
    EXPECT_TRUE(tagBlock->GetToothTagActor(jaw)->GetVisibility());
    EXPECT_TRUE(tagBlock->GetGingivaTagActor(jaw)->GetVisibility());
  }
}

TEST_F(PrintTagPickTest, ThePreviewTextTakesTheAcronymsFirstThreeLetters) {
  scene.data.SetPatientNameAcronym("ABCD");
  EXPECT_EQ(tagBlock->GingivaPreviewText(kUpperArch), "ABC000000-1-U00");
  scene.data.SetPatientNameAcronym("");
  EXPECT_EQ(tagBlock->GingivaPreviewText(kLowerArch), "000000-1-L00");
}

}  // namespace
