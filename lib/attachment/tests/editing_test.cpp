// Selecting an attachment and dragging it over its tooth through the real
// interactor, on teeth turned 30 degrees so that frame mistakes show.
#include "attachment/tests/EditingFixture.h"

#include <cmath>

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkMatrix4x4.h>

namespace attachment_test {
namespace {

using molvra::test::Modifiers;

// Sends presses, moves and releases at chosen pixels and checks what they do to the selection, the
// placement matrix, the plan file and the log. Most tests start from PlaceAndSelect(8), take a
// pixel on the attachment from BodyPixel and snapshot the placement before acting, so a later
// comparison shows whether a step changed it. Where saving matters, FilePlacements reads the upper
// arch's file back and the matrix must match. Pixel (3, 3) serves as empty space throughout.
class AttachmentEditingTest : public EditingTest {};

TEST_F(AttachmentEditingTest, DoubleClickTogglesTheSelectionAndRightReleasePicksForThePopup) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  AttachmentAxisObject* handle = block->GetAttachmentAxisObject();
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(handle->IsShown());
  int x, y;
  BodyPixel(a, x, y);

  // PlaceAndSelect leaves the attachment selected, so the first double-click on it clears the
  // selection and the second, at the same pixel, selects it again.
  molvra::test::DoubleClickLeft(scene.interactor, x, y);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), nullptr);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_FALSE(handle->IsShown());

  molvra::test::DoubleClickLeft(scene.interactor, x, y);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), a);
  EXPECT_TRUE(handle->IsShown());

  // Empty space: no selection, the handle stays where it was.
  molvra::test::DoubleClickLeft(scene.interactor, 3, 3);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), nullptr);
  EXPECT_TRUE(handle->IsShown());

  // A right release on it picks it every time, already selected or not.
  for (int k = 1; k <= 2; ++k) {
    // Pass 1 starts with no selection, because the double-click on empty space cleared it; pass 2
    // starts with it selected. Each pass must add one pick, so the list is {a}, then {a, a}.
    molvra::test::PressRight(scene.interactor, x, y);
    molvra::test::ReleaseRight(scene.interactor, x, y);
    EXPECT_EQ(block->Getm_SelectedAttachmentModel(), a);
    EXPECT_EQ(picks.picked, std::vector<AttachmentObject*>(k, a));
  }
  // Unlike a left double-click, a right release on empty space leaves the selection alone and
  // reports no pick, so the count stays at 2.
  molvra::test::PressRight(scene.interactor, 3, 3);
  molvra::test::ReleaseRight(scene.interactor, 3, 3);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), a);
  EXPECT_EQ(picks.picked.size(), 2u);
}

TEST_F(AttachmentEditingTest, ALeftPressStartsNothingWithoutSelectionOrAfterAMissedHandle) {
  LookAtTooth(8, FAPoint(8), false);
  ASSERT_GE(AddAt("a2", 8, FAPoint(8)), 0);
  AttachmentObject* a = Last(8);
  // The selection is cleared while the pixel still lies on the body, so the refused press must
  // come from the missing selection and not from a missed attachment.
  block->Setm_SelectedAttachmentModel(nullptr);
  int x, y;
  BodyPixel(a, x, y);
  scene.Event(x, y);
  EXPECT_FALSE(block->MousePress(MOUSE_LEFT));

  block->Setm_SelectedAttachmentModel(a);
  block->GetAttachmentAxisObject()->UpdateAxisTransform(a->GetPlacementTransform(),
                                                        vtkTransform::SafeDownCast(ToothTransform(8)));
  block->GetAttachmentAxisObject()->UpdateAxisVisibility();
  int px = 0, py = 0;
  int part = -1;
  // Which parts can be hit depends on the view, so the first of parts 0 to 11 that yields a pixel
  // is taken; part stays -1 if none does, and the ASSERT stops the test.
  for (int k = 0; k <= 11 && part < 0; ++k)
    if (PartPixel(k, px, py)) part = k;
  ASSERT_GE(part, 0);
  scene.Event(px, py);
  EXPECT_TRUE(block->MousePress(MOUSE_LEFT));
  EXPECT_EQ(block->GetPickedAxisPart(), part);
  // Still recorded: a press on the body is not a body drag.
  scene.Event(x, y);
  EXPECT_FALSE(block->MousePress(MOUSE_LEFT));
  // The release resets the picked part to -1. Until then the press on the body was refused; after
  // it the same press at the same pixel is accepted.
  block->MouseRelease(MOUSE_LEFT);
  EXPECT_EQ(block->GetPickedAxisPart(), -1);
  EXPECT_TRUE(block->MousePress(MOUSE_LEFT));
}

TEST_F(AttachmentEditingTest, ABodyDragSlidesOverItsOwnToothOnlyAndEveryStepIsSaved) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  int x, y;
  BodyPixel(a, x, y);
  molvra::test::PressLeft(scene.interactor, x, y);
  const int rightX = x + 12;
  for (int k = 1; k <= 3; ++k) {
    const int cx = x + 4 * k;
    CVector3d n(0, 0, 1), fitted;
    vtkSmartPointer<vtkCellLocator> locator;
    // The expected normal is computed before the move, from the placement the step starts with.
    // The target below also has to come first, because it uses the depth of Origin(a), which the
    // step changes.
    block->FindFittingPlanOfAttachmentOnTooth(Tooth(8), a, locator, n, fitted);
    const CVector3d target = ToToothFrame(8, AtDepth(cx, y, Origin(a)));
    molvra::test::MoveMouse(scene.interactor, cx, y);
    const CVector3d adhere = a->GetAdherePoint();
    // The first check compares the adhere point with the tooth point nearest to the mouse target.
    // The second shows that it lies on the surface, since a surface point is its own nearest
    // point.
    EXPECT_LT((adhere - NearestOnTooth(8, target)).Length(), 1e-6) << k;
    EXPECT_LT((adhere - NearestOnTooth(8, adhere)).Length(), 1e-6) << k;
    double z[3] = {0, 0, 1};
    a->GetPlacementTransform()->TransformVector(z, z);
    // A plane's normal may point either way, so both signs count: a Z axis 179 degrees from fitted
    // is 1 degree from -fitted and passes.
    EXPECT_LT(std::min(Degrees(CVector3d(z), fitted), Degrees(CVector3d(z), -fitted)), 2.0) << k;
    // Read inside the loop, with the button still down, so that it proves a save at each step and
    // not just at the release.
    const auto written = FilePlacements(kUpperArch, 8);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(Near(written[0], Elements(a->GetPlacementTransform()->GetMatrix()), 1e-9)) << k;
  }
  const auto held = Elements(a->GetPlacementTransform()->GetMatrix());
  // The same pixel again: a step of no length.
  molvra::test::MoveMouse(scene.interactor, rightX, y);
  EXPECT_EQ(Elements(a->GetPlacementTransform()->GetMatrix()), held);

  // Over the neighbour and over nothing it stays; back on its tooth it moves.
  int nx, ny;
  scene.Display(World(9, FAPoint(9)), nx, ny);
  molvra::test::MoveMouse(scene.interactor, nx, ny);
  EXPECT_EQ(Elements(a->GetPlacementTransform()->GetMatrix()), held);
  molvra::test::MoveMouse(scene.interactor, 3, 3);
  EXPECT_EQ(Elements(a->GetPlacementTransform()->GetMatrix()), held);
  // The move back must change the placement, which shows that the two misses paused the drag
  // without ending it.
  molvra::test::MoveMouse(scene.interactor, x, y);
  EXPECT_NE(Elements(a->GetPlacementTransform()->GetMatrix()), held);
  molvra::test::ReleaseLeft(scene.interactor, x, y);
  EXPECT_TRUE(log.messages.empty());
}

// The drag keeps a locator over its tooth; a tooth mesh changed in place
// between two steps is picked as it is now, not as the locator saw it.
TEST_F(AttachmentEditingTest, ADragStepPicksTheToothMeshAsItIsNow) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  int x, y;
  BodyPixel(a, x, y);
  molvra::test::PressLeft(scene.interactor, x, y);
  // One step before the mesh changes, so that the drag has already worked on the old points.
  molvra::test::MoveMouse(scene.interactor, x + 4, y);
  const auto held = Elements(a->GetPlacementTransform()->GetMatrix());
  // The crown moves 15 mm up the screen in place; the mouse follows it to
  // where the screen showed nothing before.
  double up[4] = {0, 0, 0, 0}, own[4];
  scene.Renderer()->GetActiveCamera()->GetViewUp(up);
  for (double& u : up) u *= 15.0;
  vtkNew<vtkMatrix4x4> inverse;
  vtkMatrix4x4::Invert(Tooth(8)->GetToothActor()->GetMatrix(), inverse);
  inverse->MultiplyPoint(up, own);
  const CVector3d before = Origin(a);
  int ux = 0, uy = 0, bx = 0, by = 0;
  scene.Display(before, bx, by);
  scene.Display(before + CVector3d(up[0], up[1], up[2]), ux, uy);
  // The mouse already stands at x + 4, so the projected length of the shift is added to that pixel
  // and not to the pixel of the press.
  const int toX = x + 4 + (ux - bx), toY = y + (uy - by);
  ASSERT_EQ(picks.picked.size(), 0u);
  vtkPoints* points = Tooth(8)->GetToothPolyData()->GetPoints();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    for (int k = 0; k < 3; ++k) p[k] += own[k];
    points->SetPoint(i, p);
  }
  // SetPoint does not raise the modification time; without these two calls nothing that compares
  // time stamps could notice the new points.
  points->Modified();
  Tooth(8)->GetToothPolyData()->Modified();
  molvra::test::MoveMouse(scene.interactor, toX, toY);
  EXPECT_NE(Elements(a->GetPlacementTransform()->GetMatrix()), held);
  EXPECT_GT((Origin(a) - before).Length(), 10.0);
  molvra::test::ReleaseLeft(scene.interactor, toX, toY);
}

TEST_F(AttachmentEditingTest, AStepThatTakesTheAttachmentOutOfRangeIsUndoneAndReported) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  // The tooth moved far out along the screen's right, 0.3 short of the limit.
  vtkCamera* camera = scene.Renderer()->GetActiveCamera();
  double dop[3], up[3];
  camera->GetDirectionOfProjection(dop);
  camera->GetViewUp(up);
  // Direction of projection times view up gives screen right: (0, 0, -1) x (0, 1, 0) = (1, 0, 0).
  const CVector3d right = CVector3d(dop).CrossVector(CVector3d(up)).UnitVector();
  // Brings the origin's part along right to 9999.7: from 5 the shift is 9994.7. Distance across
  // that direction adds to the length, 50 giving about 9999.825, so the ASSERT below confirms that
  // it is still under 10000.
  const double shift = 9999.7 - Origin(a).DotVector(right);
  auto* t = vtkTransform::SafeDownCast(ToothTransform(8));
  t->Translate((right * shift).Data());
  t->Update();
  ASSERT_LT(Origin(a).Length(), 10000.0);
  LookAtTooth(8, a->GetAdherePoint(), false);
  int x, y;
  BodyPixel(a, x, y);
  molvra::test::PressLeft(scene.interactor, x, y);
  molvra::test::MoveMouse(scene.interactor, x - 6, y);  // inward: kept and saved
  // The state after the accepted step is what the refused one must return to, so it differs from
  // the placement at the press.
  const auto kept = Elements(a->GetPlacementTransform()->GetMatrix());
  const CVector3d adhere = a->GetAdherePoint();
  const auto written = FilePlacements(kUpperArch, 8);
  ASSERT_EQ(written.size(), 1u);
  ASSERT_TRUE(Near(written[0], kept, 1e-9));
  EXPECT_TRUE(log.messages.empty());

  molvra::test::MoveMouse(scene.interactor, x + 40, y);  // over a millimetre outward
  // Compared exactly, because an undone step restores the old placement. The adhere point and the
  // file must be unchanged too.
  EXPECT_EQ(Elements(a->GetPlacementTransform()->GetMatrix()), kept);
  EXPECT_EQ((a->GetAdherePoint() - adhere).Length(), 0.0);
  EXPECT_LT(Origin(a).Length(), 10000.0);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].first, "critical");
  EXPECT_EQ(FilePlacements(kUpperArch, 8), written);
  molvra::test::ReleaseLeft(scene.interactor, x + 40, y);
}

TEST_F(AttachmentEditingTest, ArmedRevertGoesBackToThePlacementOfTheLastPress) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  const auto start = Elements(a->GetPlacementTransform()->GetMatrix());
  const CVector3d adhere = a->GetAdherePoint();
  int x, y;
  BodyPixel(a, x, y);
  molvra::test::PressLeft(scene.interactor, x, y);
  molvra::test::MoveMouse(scene.interactor, x + 8, y + 4);
  // The drag must have moved the attachment, or the revert below would pass without doing
  // anything.
  ASSERT_NE(Elements(a->GetPlacementTransform()->GetMatrix()), start);
  // Armed between the last move and the release, which is the event that carries out the revert.
  block->SetNeedRevertAttachmentFlag(true);
  molvra::test::ReleaseLeft(scene.interactor, x + 8, y + 4);
  EXPECT_TRUE(Near(Elements(a->GetPlacementTransform()->GetMatrix()), start, 1e-12));
  EXPECT_LT((a->GetAdherePoint() - adhere).Length(), 1e-9);
}

TEST_F(AttachmentEditingTest, TheLeftReleasePushesTheSelectionsTransformsIntoThePlan) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  // A change the plan has not seen yet.
  a->GetPlacementTransform()->Translate(0.0, 0.0, 0.01);
  a->GetPlacementTransform()->Update();
  // Pressed and released over empty space without a move, so no drag step can have handed the
  // change over; the release itself must do it.
  molvra::test::PressLeft(scene.interactor, 3, 3);
  molvra::test::ReleaseLeft(scene.interactor, 3, 3);
  // The file is written from what the plan holds. A match within 1e-12 therefore shows that the
  // plan received the 0.01 shift.
  plan->SetIsSaveTreatmentFile(kUpperArch, true);
  plan->SaveTreatmentFile();
  const auto written = FilePlacements(kUpperArch, 8);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(Near(written[0], Elements(a->GetPlacementTransform()->GetMatrix()), 1e-12));
}

}  // namespace
}  // namespace attachment_test
