// Tools 3 and 4 of the trimming step: a right-button lasso around an
// attachment on a crown, its painted selection, Delete and Cancel.
#include <cmath>
#include <vector>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkImageActor.h>
#include <vtkMapper.h>

#include "core/ImageButtonObject.h"
#include "lib/prepare/tests/RepairTestFixture.h"
#include "tests/support/SyntheticRepairScans.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"

namespace molvra::test {
namespace {

// The mean of the cell's corners; it works for any corner count but needs at least one, because
// the sum is divided by that count.
CVector3d CellCentre(vtkPolyData* mesh, vtkIdType c) {
  vtkNew<vtkIdList> ids;
  mesh->GetCellPoints(c, ids);
  CVector3d centre(0, 0, 0);
  for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) centre += CVector3d(mesh->GetPoint(ids->GetId(k)));
  return centre / static_cast<double>(ids->GetNumberOfIds());
}

// Leaves out y, the height, so a point on top of the bump and one on the crown beneath it are
// equally far from the centre.
double PlanarDistance(const CVector3d& a, const CVector3d& b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

// The jaw surface above the plan point (x, z).
CVector3d Above(const TrimJaw& jaw, double x, double z) {
  // Turns plan coordinates into the angle and offset that TrimJawPoint takes. For x = 0 and z = 27
  // the angle is pi/2 and the offset 27 - 25 = 2.
  return TrimJawPoint(jaw, std::atan2(z, x), std::hypot(x, z) - 25.0);
}

// Works on a jaw with a bump and keeps a second one, equal in its other settings but without the
// bump. The plain jaw is never shown; it supplies the height the surface should have once the bump
// is removed.
class RemovalTest : public RepairTest {
 protected:
  void SetUp() override {
    // Fine enough that a lasso inside one crown keeps a dozen points 1 apart.
    jaw = MakeTrimJaw(1, 80000, true);
    plain = MakeTrimJaw(1, 80000, false);
    SetJaw(kLowerArch, jaw.mesh);
    Open();
    block->SetOperateType(3);
    LookAt(jaw.bumpCentre, CVector3d(0, 1, 0), CVector3d(0, 0, 1), 8);
  }

  // n lasso points on a circle of the given radius (in plan) around the bump.
  std::vector<CVector3d> Circle(double radius, int n) {
    std::vector<CVector3d> points;
    // Runs to n inclusive, so the last point falls on the first and the loop is closed: n = 30
    // gives 31 points. The last point also decides where the buttons appear, on the +x side of the
    // bump.
    for (int k = 0; k <= n; ++k) {
      const double a = 2 * M_PI * k / n;
      points.push_back(Above(jaw, jaw.bumpCentre[0] + radius * std::cos(a), jaw.bumpCentre[2] + radius * std::sin(a)));
    }
    return points;
  }
  // Two rings outside the bump, inside the crown.
  double LassoRadius() const { return kBumpRadius + 0.7; }

  bool ButtonsShown() {
    // Both buttons must be visible here and both hidden in ButtonsHidden, so with just one of them
    // showing, neither function returns true.
    return block->GetDeleteButton()->GetImageActor(0)->GetVisibility() &&
           block->GetCancelButton()->GetImageActor(0)->GetVisibility();
  }
  bool ButtonsHidden() {
    return !block->GetDeleteButton()->GetImageActor(0)->GetVisibility() &&
           !block->GetCancelButton()->GetImageActor(0)->GetVisibility();
  }
  // Display points inside the two buttons, placed at the lasso's last point.
  void ButtonPixels(const CVector3d& last, int& x, int& deleteY, int& cancelY) {
    int lx, ly;
    Display(last, lx, ly);
    // VTK's display y grows upwards, so Delete sits above Cancel. With the last lasso point at
    // pixel (400, 300), Delete is tested at (428, 310) and Cancel at (428, 290).
    x = lx + 28, deleteY = ly + 10, cancelY = ly - 10;
  }
  int PaintedCells() {
    vtkDataArray* paint = Mesh(kLowerArch)->GetCellData()->GetArray("colorLup");
    // Counts only paint that can be seen: a leftover array gives 0 when the mapper does not show
    // scalars, and so does a missing array.
    if (!paint || !Jaw(kLowerArch)->GetArchActor()->GetMapper()->GetScalarVisibility()) return 0;
    int painted = 0;
    for (vtkIdType c = 0; c < paint->GetNumberOfTuples(); ++c) painted += paint->GetTuple1(c) == 1;
    return painted;
  }
  double HighestOverTheBump() {
    // Stays at -1e9 when no point lies in the disc, which also meets an upper limit such as 0.3.
    // That the hole was really filled is shown by the boundary edge count instead.
    double excess = -1e9;
    vtkPolyData* mesh = Mesh(kLowerArch);
    for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
      const CVector3d p(mesh->GetPoint(i));
      // Only the inner 0.8 of the bump's radius is measured, and each point is compared with the
      // plain jaw's height at its own plan position, so the crown's curvature does not count as
      // excess.
      if (PlanarDistance(p, jaw.bumpCentre) < kBumpRadius * 0.8)
        excess = std::max(excess, p[1] - Above(plain, p[0], p[2])[1]);
    }
    return excess;
  }

  TrimJaw jaw, plain;
};

TEST_F(RemovalTest, LassoPaintsTheBumpAndDeleteRemovesIt) {
  const vtkIdType cells = Mesh(kLowerArch)->GetNumberOfCells();
  // The scan is an open surface with an outer border, so the result is compared with this count
  // rather than with zero.
  const int border = CountBoundaryEdges(Mesh(kLowerArch));
  EXPECT_GT(HighestOverTheBump(), 0.9);
  const std::vector<CVector3d> lasso = Circle(LassoRadius(), 30);
  RightLasso(lasso);
  ASSERT_GT(block->GetCellsToDelete()->GetNumberOfIds(), 0);
  EXPECT_TRUE(ButtonsShown());

  // The bump's cells, and nothing beyond one ring around the lasso.
  vtkDataArray* bump = Mesh(kLowerArch)->GetCellData()->GetArray("bump");
  vtkDataArray* paint = Mesh(kLowerArch)->GetCellData()->GetArray("colorLup");
  ASSERT_NE(paint, nullptr);
  int bumpCells = 0, missed = 0, beyond = 0;
  // Uses the cell count from before the lasso: selecting only paints, so cell ids and the bump
  // marks must still match the mesh.
  for (vtkIdType c = 0; c < cells; ++c) {
    const bool painted = paint->GetTuple1(c) == 1;
    // The comma makes both updates depend on the if: every bump cell is counted, and it also
    // counts as missed when it is not painted.
    if (bump->GetTuple1(c) == 1) ++bumpCells, missed += !painted;
    // One cell spacing is allowed beyond the lasso radius, because a selected cell may straddle
    // the line and have its centre just outside.
    if (painted && PlanarDistance(CellCentre(Mesh(kLowerArch), c), jaw.bumpCentre) > LassoRadius() + jaw.spacing)
      ++beyond;
  }
  EXPECT_GT(bumpCells, 10);
  EXPECT_EQ(missed, 0);
  EXPECT_EQ(beyond, 0);
  // The painted cells and the list that Delete will use must agree in number, so the user sees as
  // many cells as will go.
  EXPECT_EQ(PaintedCells(), block->GetCellsToDelete()->GetNumberOfIds());

  int x, deleteY, cancelY;
  ButtonPixels(lasso.back(), x, deleteY, cancelY);
  // Proves that the computed pixels really hit the buttons; without this, the clicks that must do
  // nothing would show nothing.
  ASSERT_NE(block->GetDeleteButton()->Pick(x, deleteY), 0);
  ASSERT_NE(block->GetCancelButton()->Pick(x, cancelY), 0);
  // A camera drag released over Delete deletes nothing.
  Event(x - 200, deleteY);
  manager.MousePress(MOUSE_LEFT);
  Event(x, deleteY);
  // The pointer travels 200 pixels between press and release, which makes this a drag even though
  // it ends on the button.
  manager.MousePressMove(MOUSE_LEFT);
  manager.MouseRelease(MOUSE_LEFT);
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), cells);
  // A click away from the buttons keeps the selection.
  Click(x - 200, deleteY);
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), cells);
  EXPECT_TRUE(ButtonsShown());
  EXPECT_GT(PaintedCells(), 0);

  const std::size_t entries = block->GetUndoCount();
  Click(x, deleteY);
  EXPECT_EQ(block->GetUndoCount(), entries + 1);
  EXPECT_TRUE(ButtonsHidden());
  vtkPolyData* result = Mesh(kLowerArch);
  EXPECT_LT(HighestOverTheBump(), 0.3) << "the bump is gone";
  EXPECT_EQ(CountBoundaryEdges(result), border) << "the filled hole leaves only the scan's outer border";
  EXPECT_TRUE(IsOrientedManifold(result));
  EXPECT_FALSE(HasSelfIntersections(result));
  EXPECT_EQ(CountRegions(result), 1);
  EXPECT_EQ(PaintedCells(), 0);
  // The jaw is picked where the bump was.
  EventAt(Above(plain, jaw.bumpCentre[0], jaw.bumpCentre[2]));
  vtkCellPicker* picker = data.GetMouthObject()->GetArchPicker();
  ASSERT_NE(picker->Pick(interactor->GetEventPosition()[0], interactor->GetEventPosition()[1], 0, Renderer()), 0);
  EXPECT_EQ(picker->GetActor(), Jaw(kLowerArch)->GetArchActor());
  EXPECT_LT(std::abs(picker->GetPickPosition()[1] - Above(plain, jaw.bumpCentre[0], jaw.bumpCentre[2])[1]), 0.3);

  // Removing the cells and filling the hole form one entry, so a single undo must restore the full
  // cell count and the bump together.
  block->UnDo();
  EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), cells);
  EXPECT_GT(HighestOverTheBump(), 0.9) << "one undo brings the attachment back";
}

TEST_F(RemovalTest, CancelDropsTheSelection) {
  const std::vector<CVector3d> lasso = Circle(LassoRadius(), 30);
  RightLasso(lasso);
  ASSERT_GT(PaintedCells(), 0);
  int x, deleteY, cancelY;
  ButtonPixels(lasso.back(), x, deleteY, cancelY);
  const std::size_t entries = block->GetUndoCount();
  Click(x, cancelY);
  EXPECT_EQ(PaintedCells(), 0);
  EXPECT_TRUE(ButtonsHidden());
  // Cancel leaves the mesh alone, so it must not add an entry that a later undo would spend on
  // nothing.
  EXPECT_EQ(block->GetUndoCount(), entries);
  EXPECT_GT(HighestOverTheBump(), 0.9);
}

// A selection made on one mesh, then Undo or Redo puts another mesh in its
// place: the selection goes, and a click where Delete was removes nothing.
TEST_F(RemovalTest, UndoAndRedoDropTheSelection) {
  struct Row {
    const char* what;
    bool redo;
  };
  for (const Row& row : {Row{"undo", false}, Row{"redo", true}}) {
    SCOPED_TRACE(row.what);
    Close();
    // Each row begins with an empty history and the original jaw; otherwise the redo row would
    // start from the mesh and entries of the undo row.
    block->ResetModelInfoToStack();
    SetJaw(kLowerArch, jaw.mesh);
    Open();
    block->SetOperateType(3);
    LookAt(jaw.bumpCentre, CVector3d(0, 1, 0), CVector3d(0, 0, 1), 8);
    const std::vector<CVector3d> lasso = Circle(LassoRadius(), 30);
    int x, deleteY, cancelY;
    ButtonPixels(lasso.back(), x, deleteY, cancelY);
    RightLasso(lasso);
    Click(x, deleteY);
    ASSERT_LT(HighestOverTheBump(), 0.3);
    // The undo row keeps its deletion, so there is something to undo. The redo row takes it back
    // first, so there is something to redo.
    if (row.redo) block->UnDo();
    // A second selection, on the mesh now shown.
    RightLasso(lasso);
    ASSERT_TRUE(ButtonsShown());
    ASSERT_GT(PaintedCells(), 0);

    // Swaps the mesh under the live selection. The cell ids in the selection belong to the mesh
    // being replaced and would name other cells in the new one.
    row.redo ? block->ReDo() : block->UnDo();
    EXPECT_TRUE(ButtonsHidden());
    EXPECT_EQ(PaintedCells(), 0);
    EXPECT_EQ(block->GetCellsToDelete()->GetNumberOfIds(), 0);
    EXPECT_TRUE(block->GetLassoPoints().empty());
    const vtkIdType cells = Mesh(kLowerArch)->GetNumberOfCells();
    const std::size_t entries = block->GetUndoCount();
    Click(x, deleteY);
    // Calls the confirm handler directly as well, so an empty selection is tested even if the
    // click never reaches a hidden button.
    block->OnConfirmButtonDown();
    EXPECT_EQ(Mesh(kLowerArch)->GetNumberOfCells(), cells);
    EXPECT_EQ(block->GetUndoCount(), entries);
  }
}

TEST_F(RemovalTest, LassosThatEncloseNoRegionSelectNothing) {
  struct Case {
    const char* what;
    std::vector<CVector3d> lasso;
  };
  // Around the whole jaw, along its border.
  std::vector<CVector3d> whole;
  const double end = 0.005;
  // Follows the border in four runs: 41 points along the outer edge, 7 across one end, 31 back
  // along the inner edge and 7 across the other end, 86 in all. The ends stay 0.005 rad inside the
  // jaw.
  for (int k = 0; k <= 40; ++k) whole.push_back(TrimJawPoint(jaw, end + (M_PI - 2 * end) * k / 40, 13.8));
  for (int k = 1; k < 8; ++k) whole.push_back(TrimJawPoint(jaw, M_PI - end, 13.8 - 27.6 * k / 8));
  for (int k = 0; k <= 30; ++k) whole.push_back(TrimJawPoint(jaw, M_PI - end - (M_PI - 2 * end) * k / 30, -13.8));
  for (int k = 1; k < 8; ++k) whole.push_back(TrimJawPoint(jaw, end, -13.8 + 27.6 * k / 8));
  const Case cases[] = {
      {"a lasso under one unit", Circle(0.3, 12)},
      {"a lasso around the whole jaw", whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The point count tells the cases apart: the small circle has 13 points and the outline 86.
    // Only the outline needs the camera moved back to take in the whole jaw.
    if (c.lasso.size() > 20) LookAt(CVector3d(0, 0, 15), CVector3d(0, 1, 0), CVector3d(0, 0, 1), 45);
    RightLasso(c.lasso);
    EXPECT_EQ(block->GetCellsToDelete()->GetNumberOfIds(), 0);
    EXPECT_EQ(PaintedCells(), 0);
    EXPECT_TRUE(ButtonsHidden());
    EXPECT_TRUE(block->GetLassoPoints().empty());
  }
}

TEST_F(RemovalTest, ScreenshotsOfASelectionWithItsButtons) {
  for (int language : {0, 1}) {
    WriteLanguage(language);
    Close();
    Open();
    // The other tests here use type 3; this one uses type 4 and expects the same lasso, paint and
    // buttons.
    block->SetOperateType(4);
    LookAt(jaw.bumpCentre, CVector3d(0, 1, 0), CVector3d(0, 0, 1), 8);
    const std::vector<CVector3d> lasso = Circle(LassoRadius(), 30);
    RightLasso(lasso);
    ASSERT_TRUE(ButtonsShown());
    vtkSmartPointer<vtkImageData> image = Screenshot("trim_removal_selection_" + std::to_string(language));
    const auto pixel = [&](int x, int y) { return static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0)); };
    int cx, cy;
    Display(jaw.bumpCentre, cx, cy);
    const unsigned char* centre = pixel(cx, cy);
    EXPECT_GT(centre[0], 120) << "the selection is red";
    EXPECT_LT(centre[1], 60);
    EXPECT_LT(centre[2], 60);
    int x, deleteY, cancelY;
    ButtonPixels(lasso.back(), x, deleteY, cancelY);
    // The delete button's red and the cancel button's grey at their places.
    int deleteRed = 0, cancelGrey = 0;
    // Samples 41 by 13 pixels, 533 for each button, and asks for just over 60 matches, so a label
    // drawn over the button's colour does not matter.
    for (int dx = -20; dx <= 20; ++dx)
      for (int dy = -6; dy <= 6; ++dy) {
        const unsigned char* d = pixel(x + dx, deleteY + dy);
        deleteRed += d[0] > 180 && d[1] < 80 && d[2] < 80;
        const unsigned char* g = pixel(x + dx, cancelY + dy);
        cancelGrey += std::abs(g[0] - 110) < 12 && std::abs(g[1] - 118) < 12 && std::abs(g[2] - 128) < 12;
      }
    EXPECT_GT(deleteRed, 60);
    EXPECT_GT(cancelGrey, 60);
    // Drops the selection so that the next language starts without paint or visible buttons.
    block->OnCancelButtonDown();
  }
}

}  // namespace
}  // namespace molvra::test
