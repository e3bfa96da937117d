// Tool 2 of the trimming step: the rim under the mouse and its faired fill.
#include <cmath>
#include <set>

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPoints.h>

#include "lib/prepare/tests/RepairTestFixture.h"
#include "tests/support/SyntheticRepairScans.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

namespace molvra::test {
namespace {

// The polar angle is measured from +z and the longitude from +x towards +y, so a polar angle of 0
// gives the pole (0, 0, radius) whatever the longitude.
CVector3d OnSphere(double polarDegrees, double longitudeDegrees) {
  const double p = polarDegrees * M_PI / 180, l = longitudeDegrees * M_PI / 180;
  return CVector3d(std::sin(p) * std::cos(l), std::sin(p) * std::sin(l), std::cos(p)) * kHoledSphereRadius;
}

// A strip of 1500 x 1 squares: its only border runs through all 3002 points.
vtkSmartPointer<vtkPolyData> LongStrip() {
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (int i = 0; i <= 1500; ++i) {
    // Column i holds point 2i at y = 0 and point 2i + 1 at y = 0.02; the triangle indices below
    // rest on this order.
    points->InsertNextPoint(0.02 * i, 0, 0);
    points->InsertNextPoint(0.02 * i, 0.02, 0);
  }
  for (vtkIdType i = 0; i < 1500; ++i) {
    // For i = 0 the triangles are 0-2-3 and 0-3-1. Both run counterclockwise seen from +z and use
    // the shared diagonal 0-3 in opposite directions, which keeps the strip consistently oriented.
    const vtkIdType a[3] = {2 * i, 2 * i + 2, 2 * i + 3}, b[3] = {2 * i, 2 * i + 3, 2 * i + 1};
    polys->InsertNextCell(3, a);
    polys->InsertNextCell(3, b);
  }
  auto mesh = vtkSmartPointer<vtkPolyData>::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polys);
  return mesh;
}

class HoleTest : public RepairTest {
 protected:
  // The tool is chosen after Open because opening leaves the step with no tool, type -1.
  void OpenOn(vtkPolyData* mesh) {
    SetJaw(kLowerArch, mesh);
    Open();
    block->SetOperateType(2);
  }
  void FromAbove(const CVector3d& centre, double scale) {
    LookAt(centre, CVector3d(0, 0, 1), CVector3d(0, 1, 0), scale);
  }
};

TEST_F(HoleTest, HoverShowsTheRimAndAClickFillsItOnTheSphere) {
  auto before = MakeHoledSpherePatch();
  OpenOn(before);
  FromAbove(CVector3d(0, 0, 9), 12);
  EXPECT_TRUE(block->GetHoleEdgeActor(kLowerArch)->GetVisibility());
  MoveTo(OnSphere(21, 40));
  vtkIdList* rim = block->GetBoundaryIds();
  ASSERT_EQ(rim->GetNumberOfIds(), 20);
  std::set<vtkIdType> ids;
  for (vtkIdType i = 0; i < 20; ++i) {
    ids.insert(rim->GetId(i));
    // The rim may be walked either way, so a step up or down by one passes; the modulo lets 19
    // meet 0 and closes the loop.
    const vtkIdType a = rim->GetId(i), b = rim->GetId((i + 1) % 20);
    EXPECT_TRUE((a + 1) % 20 == b || (b + 1) % 20 == a) << "ordered along the rim: " << a << " " << b;
  }
  // Twenty distinct ids below 20 can only be 0 to 19, so no rim point is missing or listed twice.
  EXPECT_EQ(ids.size(), 20u);
  EXPECT_LT(*ids.rbegin(), 20);
  ASSERT_NE(block->GetRimActor(), nullptr);
  EXPECT_TRUE(block->GetRimActor()->GetVisibility());
  const vtkSmartPointer<vtkImageData> shot = Screenshot("trim_hole_rim");
  int blue = 0;
  int dims[3];
  shot->GetDimensions(dims);
  for (int y = 0; y < dims[1]; ++y)
    for (int x = 0; x < dims[0]; ++x) {
      const auto* p = static_cast<unsigned char*>(shot->GetScalarPointer(x, y, 0));
      // Adds 1 for a strongly blue pixel: (20, 60, 200) counts, while a cyan (20, 180, 200) fails
      // the green margin and a light grey fails the red limit.
      blue += p[2] > 120 && p[0] < 60 && p[2] > p[1] + 30;
    }
  EXPECT_GT(blue, 200) << "the rim's blue tube is drawn";

  const std::size_t entries = block->GetUndoCount();
  manager.MousePress(MOUSE_LEFT);
  EXPECT_EQ(block->GetUndoCount(), entries + 1);
  EXPECT_EQ(block->GetBoundaryIds()->GetNumberOfIds(), 0);
  vtkPolyData* filled = Mesh(kLowerArch);
  EXPECT_EQ(CountBoundaryEdges(filled), 20) << "only the outer border remains";
  ASSERT_GT(filled->GetNumberOfPoints(), before->GetNumberOfPoints());
  // The fill may only append points. Originals keep their index and exact position, so the tail
  // after them is the patch.
  for (vtkIdType i = 0; i < before->GetNumberOfPoints(); ++i)
    ASSERT_EQ(CVector3d(filled->GetPoint(i)), CVector3d(before->GetPoint(i))) << "original point " << i;
  // A flat cap would fail here: across a rim at 20 degrees on a radius of 10, its middle would lie
  // at about 9.4.
  for (vtkIdType i = before->GetNumberOfPoints(); i < filled->GetNumberOfPoints(); ++i)
    EXPECT_NEAR(CVector3d(filled->GetPoint(i)).Length(), kHoledSphereRadius, 0.1);
  EXPECT_TRUE(IsOrientedManifold(filled));
  EXPECT_FALSE(HasSelfIntersections(filled));
  // The patch is picked, and the jaw's locators know it.
  EventAt(CVector3d(0, 0, 10));
  vtkCellPicker* picker = data.GetMouthObject()->GetArchPicker();
  picker->Pick(interactor->GetEventPosition()[0], interactor->GetEventPosition()[1], 0, Renderer());
  EXPECT_GE(picker->GetCellId(), before->GetNumberOfCells());
  // A locator still built on the old mesh could only return an id below the old point count.
  const vtkIdType nearest = Jaw(kLowerArch)->GetPointLocator()->FindClosestPoint(0, 0, 10);
  EXPECT_GE(nearest, before->GetNumberOfPoints());

  block->UnDo();
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), before->GetNumberOfCells());
  EXPECT_EQ(CountBoundaryEdges(Mesh(kLowerArch)), 40) << "one undo brings the hole back";
}

TEST_F(HoleTest, NoRimNoFill) {
  OpenOn(MakeHoledSpherePatch());
  FromAbove(CVector3d(0, 0, 9), 12);
  const std::size_t entries = block->GetUndoCount();
  // In the middle of the band no cell around the nearest point has a border.
  MoveTo(OnSphere(45, 10));
  EXPECT_EQ(block->GetBoundaryIds()->GetNumberOfIds(), 0);
  manager.MousePress(MOUSE_LEFT);
  EXPECT_EQ(block->GetUndoCount(), entries);
  EXPECT_EQ(CountBoundaryEdges(Mesh(kLowerArch)), 40);
  // Off the jaw: nothing either.
  Event(5, 5);
  manager.MouseMove();
  manager.MousePress(MOUSE_LEFT);
  EXPECT_EQ(block->GetUndoCount(), entries);
}

TEST_F(HoleTest, ABorderOf3000PointsIsNeitherShownNorFilled) {
  OpenOn(LongStrip());
  FromAbove(CVector3d(15, 0.01, 0), 2);
  // The pointer is in square 750, closest to point 1500 at x = 15. Every point of the strip lies
  // on the border, so an empty list comes from the border's length and not from a missing border.
  MoveTo(CVector3d(15.005, 0.005, 0));
  EXPECT_EQ(block->GetBoundaryIds()->GetNumberOfIds(), 0);
  EXPECT_TRUE(!block->GetRimActor() || !block->GetRimActor()->GetVisibility());
  const std::size_t entries = block->GetUndoCount();
  manager.MousePress(MOUSE_LEFT);
  EXPECT_EQ(block->GetUndoCount(), entries);
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), 3000);
  // The fallback walk stops after a little over 100 points.
  vtkNew<vtkIdList> ids;
  // Starts the walk directly at point 1500, without the mouse. With 3002 points on the border, a
  // result of 101 to 103 means the walk was cut off and did not come round.
  block->FindSmallHoleIds(kLowerArch, 1500, ids);
  EXPECT_GT(ids->GetNumberOfIds(), 100);
  EXPECT_LE(ids->GetNumberOfIds(), 103);
}

}  // namespace
}  // namespace molvra::test
