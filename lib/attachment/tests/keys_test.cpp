// Arrow keys on the selected attachment and Ctrl+C / Ctrl+V, through the
// interactor's key events.
#include "attachment/tests/EditingFixture.h"

namespace attachment_test {
namespace {

using molvra::test::Modifiers;

// Sends arrow and copy keys to the interactor and checks how attachments move, turn and multiply,
// both in the scene and in the plan file. A test places and selects an attachment, aims the camera
// and then presses keys; the camera comes first because the view decides which way an arrow goes.
// ScreenRight and Into read the expected directions from the active camera, and Origin and
// WorldAxis measure the result. FilePlacements then shows whether the edit also reached the file.
class AttachmentKeysTest : public EditingTest {
 protected:
  static Modifiers Ctrl() {
    Modifiers m;
    m.ctrl = true;
    return m;
  }
  void Key(const std::string& key, bool ctrl) {
    molvra::test::PressKey(scene.interactor, key, ctrl ? Ctrl() : Modifiers{});
  }
  CVector3d ScreenRight() const {
    vtkCamera* camera = scene.Renderer()->GetActiveCamera();
    return CVector3d(camera->GetDirectionOfProjection()).CrossVector(CVector3d(camera->GetViewUp())).UnitVector();
  }
  CVector3d Into() const { return CVector3d(scene.Renderer()->GetActiveCamera()->GetDirectionOfProjection()); }
};

TEST_F(AttachmentKeysTest, CtrlArrowsMoveATenthAlongTheAxesThatLookUpAndRight) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  // Along the height, the attachment's X axis up on screen.
  LookAlong(Origin(a), -WorldAxis(a, 2), WorldAxis(a, 0));
  const CVector3d x = WorldAxis(a, 0);
  const CVector3d y = WorldAxis(a, 1);
  // The attachment's Y axis may point left on screen, so its sign is picked by the dot product
  // with the screen's right.
  const CVector3d rightAxis = y.DotVector(ScreenRight()) > 0 ? y : -y;
  struct Row {
    const char* key;
    CVector3d along;
  };
  for (const Row& row : {Row{"Up", x}, Row{"Right", rightAxis}, Row{"Down", -x}, Row{"Left", -rightAxis}}) {
    // Taken again for each key, so that every press is measured on its own and not as a sum.
    const CVector3d before = Origin(a);
    Key(row.key, true);
    // The step is 0.1f widened to double. It exceeds 0.1 by about 1.5e-9, more than the tolerance,
    // so the cast is needed.
    EXPECT_LT((Origin(a) - before - row.along * static_cast<double>(0.1f)).Length(), 1e-9) << row.key;
  }
  // Four presses, no release: the plan file holds where it is now.
  const auto written = FilePlacements(kUpperArch, 8);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(Near(written[0], Elements(a->GetPlacementTransform()->GetMatrix()), 1e-9));
  // The adhere point is kept in the tooth's frame and has to follow the move.
  EXPECT_LT((a->GetAdherePoint() - ToToothFrame(8, Origin(a))).Length(), 1e-9);
}

TEST_F(AttachmentKeysTest, WithoutAnAxisOfItsOwnForRightTheScreenDirectionsAreUsed) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  // Right 44 degrees from X and 61 from Y and Z; up 46 from X.
  const CVector3d x = WorldAxis(a, 0), y = WorldAxis(a, 1), z = WorldAxis(a, 2);
  // 0.72 is the cosine of about 44 degrees. The remaining 0.694 is split evenly over Y and Z,
  // about 0.491 each, which is the cosine of 61 degrees.
  const CVector3d right = (x * 0.72 + (y + z).UnitVector() * std::sqrt(1 - 0.72 * 0.72)).UnitVector();
  // Removes the part of X that lies along right, which leaves the direction closest to X that is
  // square to it.
  const CVector3d up = (x - right * x.DotVector(right)).UnitVector();
  LookAlong(Origin(a), right.CrossVector(up) * -1.0, up);
  // Confirms the camera took the intended orientation before the key results are judged by it.
  ASSERT_LT((ScreenRight() - right).Length(), 1e-9);
  CVector3d before = Origin(a);
  Key("Up", true);
  EXPECT_LT((Origin(a) - before - up * static_cast<double>(0.1f)).Length(), 1e-9);
  before = Origin(a);
  Key("Right", true);
  EXPECT_LT((Origin(a) - before - right * static_cast<double>(0.1f)).Length(), 1e-9);
}

TEST_F(AttachmentKeysTest, ArrowsWithoutCtrlTurnADegreeAndKeepTheStretch) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  a->GetEditTransform()->Scale(1.5, 1, 1);
  a->GetEditTransform()->Update();
  // The stretch lives in the edit transform, apart from the placement. This copy is compared
  // exactly after a turn and a move, which may change the placement only.
  const auto edit = Elements(a->GetEditTransform()->GetMatrix());
  LookAlong(Origin(a), -WorldAxis(a, 2), WorldAxis(a, 0));
  const CVector3d x0 = WorldAxis(a, 0);
  const CVector3d origin = Origin(a);
  Key("Left", false);
  const CVector3d x1 = WorldAxis(a, 0);
  EXPECT_NEAR(Degrees(x0, x1), 1.0, 1e-6);
  // About the into-screen axis, turned backwards: counter-clockwise on screen.
  EXPECT_LT(Degrees(x0.CrossVector(x1), -Into()), 1e-3);
  // The turn is about the attachment's own origin, so the origin must not drift.
  EXPECT_LT((Origin(a) - origin).Length(), 1e-9);
  Key("Up", true);
  EXPECT_EQ(Elements(a->GetEditTransform()->GetMatrix()), edit);
  const auto written = FilePlacements(kUpperArch, 8);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(Near(written[0], Elements(a->GetPlacementTransform()->GetMatrix()), 1e-9));
}

TEST_F(AttachmentKeysTest, KeyPressTellsWhetherItMovedTheSelection) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  struct Row {
    const char* key;
    bool selected, open, handled;
  };
  // The key counts as handled when it is an arrow, something is selected and the block is open.
  // The row with the closed block has to stay last, since nothing opens it again.
  for (const Row& row : {Row{"Up", true, true, true}, Row{"a", true, true, false}, Row{"Left", false, true, false},
                         Row{"Right", true, false, false}}) {
    block->Setm_SelectedAttachmentModel(row.selected ? a : nullptr);
    if (!row.open) block->CloseFunctionBlock();
    scene.interactor->SetKeySym(row.key);
    scene.interactor->SetControlKey(1);
    // Called directly, with the key set on the interactor by hand, because the return value is
    // what is tested.
    EXPECT_EQ(block->KeyPress(), row.handled) << row.key;
  }
}

TEST_F(AttachmentKeysTest, CtrlCThenCtrlVOnTheSameToothAddsOneIdenticalCopy) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  a->GetEditTransform()->Scale(1, 1.25, 1);
  a->GetEditTransform()->Update();
  Key("c", true);
  // Drops the selection to show that pasting works from what was copied.
  block->Setm_SelectedAttachmentModel(nullptr);
  int x, y;
  scene.Display(World(8, FAPoint(8)), x, y);
  // The pointer is on the same tooth but away from the original, and the copy must still match the
  // original's placement instead of moving to the pointer.
  molvra::test::MoveMouse(scene.interactor, x - 10, y - 10);
  Key("v", true);
  const auto list = block->GetAttachmentListWithGivenToothID(8);
  ASSERT_EQ(list.size(), 2u);
  AttachmentObject* copy = list.back();
  EXPECT_EQ(copy->GetName(), a->GetName());
  EXPECT_TRUE(Near(Elements(copy->GetPlacementTransform()->GetMatrix()),
                   Elements(a->GetPlacementTransform()->GetMatrix()), 1e-12));
  EXPECT_TRUE(
      Near(Elements(copy->GetEditTransform()->GetMatrix()), Elements(a->GetEditTransform()->GetMatrix()), 1e-12));
  EXPECT_LT((copy->GetAdherePoint() - a->GetAdherePoint()).Length(), 1e-12);
  EXPECT_EQ(FilePlacements(kUpperArch, 8).size(), 2u);
  // One copy pastes once.
  Key("v", true);
  EXPECT_EQ(block->GetAttachmentListWithGivenToothID(8).size(), 2u);
}

TEST_F(AttachmentKeysTest, CtrlVOnAnotherToothPlacesItAtThePickFacingTheSurface) {
  AttachmentObject* a = PlaceAndSelect(8);
  ASSERT_NE(a, nullptr);
  Key("c", true);
  LookAtTooth(9, FAPoint(9), false);
  int x, y;
  scene.Display(World(9, FAPoint(9)), x, y);
  molvra::test::MoveMouse(scene.interactor, x + 5, y + 5);
  vtkCellPicker* picker = mouth->GetToothPicker();
  // Finds the expected point by picking at the pixel where the mouse rests, then converts it to
  // tooth 9's frame, in which adhere points are kept.
  ASSERT_TRUE(picker->Pick(x + 5, y + 5, 0, scene.Renderer()));
  const CVector3d picked = ToToothFrame(9, CVector3d(picker->GetPickPosition()));
  Key("v", true);
  AttachmentObject* copy = Last(9);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "a2");
  EXPECT_LT((copy->GetAdherePoint() - picked).Length(), 1e-9);
  double z[3] = {0, 0, 1};
  // TransformVector leaves the translation out, so z becomes the direction of the attachment's Z
  // axis in the tooth's frame, ready to compare with the surface normal.
  copy->GetPlacementTransform()->TransformVector(z, z);
  EXPECT_LT(Degrees(CVector3d(z), VertexNormal(9, picked)), 1e-6);
  EXPECT_EQ(FilePlacements(kUpperArch, 9).size(), 1u);
  // The paste uses the copy up, so another Ctrl+V would have nothing to place.
  EXPECT_EQ(block->GetCopiedAttachment(), nullptr);
}

}  // namespace
}  // namespace attachment_test
