// Attachments follow the shown jaws, the single-tooth view and the show
// switch; the palettes.
#include <vtkProperty.h>

#include "attachment/tests/AttachmentFixture.h"

using attachment_test::AttachmentTest;

namespace {

class AttachmentVisibilityTest : public AttachmentTest {
 protected:
  // The base fixture has to be set up first, since AddAt works on its scene. Teeth 8 and 9 are
  // upper, 24 and 25 lower, and ShownAll reports them in that order.
  void SetUp() override {
    AttachmentTest::SetUp();
    for (ToothID id : {8, 9, 24, 25}) {
      ASSERT_GE(AddAt("a2", id, FAPoint(id)), 0);
      attachments[id] = Last(id);
    }
  }
  // Reads the actor, which is what gets drawn; the visible flag of an attachment is a separate
  // state and is tested on its own.
  bool Shown(ToothID id) { return attachments[id]->GetActor()->GetVisibility() != 0; }
  std::vector<bool> ShownAll() { return {Shown(8), Shown(9), Shown(24), Shown(25)}; }
  void ShowJaw(ArchType arch) { scene.manager.OnArchVisible(arch); }

  std::map<ToothID, AttachmentObject*> attachments;
};

TEST_F(AttachmentVisibilityTest, HiddenAttachmentsStayHiddenWhenTheJawChanges) {
  ShowJaw(kUpperArch);
  block->SetAttachmentVisible(false);
  EXPECT_EQ(ShownAll(), (std::vector<bool>{false, false, false, false}));
  ShowJaw(kLowerArch);
  EXPECT_EQ(ShownAll(), (std::vector<bool>{false, false, false, false}));
  // Switching on again brings back only the jaw on show, here the lower one, and not all four.
  block->SetAttachmentVisible(true);
  EXPECT_EQ(ShownAll(), (std::vector<bool>{false, false, true, true}));
}

TEST_F(AttachmentVisibilityTest, BothJawsFollowTheJawStates) {
  ShowJaw(kUpperArch);
  EXPECT_EQ(ShownAll(), (std::vector<bool>{true, true, false, false}));
  // One flag is cleared on each jaw, so the next jaw change shows which of them it sets again.
  attachments[24]->SetVisibleFlag(false);
  attachments[8]->SetVisibleFlag(false);
  block->SetDownArchState(false);
  ShowJaw(kBothArch);
  // Only the upper flags were set; the lower keep theirs.
  EXPECT_TRUE(attachments[8]->GetVisibleFlag());
  EXPECT_FALSE(attachments[24]->GetVisibleFlag());
  // Tooth 25 shows although the lower state is off, because its own flag was never cleared; 24
  // stays hidden by its flag.
  EXPECT_EQ(ShownAll(), (std::vector<bool>{true, true, false, true}));
}

TEST_F(AttachmentVisibilityTest, ASelectionOnTheHiddenJawIsDropped) {
  block->Setm_SelectedAttachmentModel(attachments[24]);
  ShowJaw(kUpperArch);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), nullptr);
  EXPECT_FALSE(block->GetAttachmentAxisObject()->IsShown());
  // The counterpart: a selection on the jaw that stays on show survives the same call, and its
  // axis object with it.
  block->Setm_SelectedAttachmentModel(attachments[9]);
  ShowJaw(kUpperArch);
  EXPECT_EQ(block->Getm_SelectedAttachmentModel(), attachments[9]);
  EXPECT_TRUE(block->GetAttachmentAxisObject()->IsShown());
}

TEST_F(AttachmentVisibilityTest, SingleToothViewFollowsTheToothActors) {
  Tooth(9)->GetToothActor()->VisibilityOff();
  scene.manager.OnSetSingleToothVisible(true);
  EXPECT_EQ(ShownAll(), (std::vector<bool>{true, false, true, true}));

  // Passing a tooth leaves only that tooth's attachment shown, whichever jaw the others are on.
  block->OnSingleToothVisible(Tooth(25));
  EXPECT_EQ(ShownAll(), (std::vector<bool>{false, false, false, true}));
  scene.data.SetVisbleArch(kUpperArch);
  // Null with the upper jaw on show turns on 8 and 9, even though the actor of tooth 9 was
  // switched off above. The lower pair keeps what the call before left: 24 hidden, 25 shown.
  block->OnSingleToothVisible(nullptr);
  EXPECT_EQ(ShownAll(), (std::vector<bool>{true, true, false, true}));

  block->SetAttachmentVisible(false);  // the upper jaw is the one shown
  EXPECT_EQ(ShownAll(), (std::vector<bool>{false, false, false, true}));
  Tooth(8)->GetToothActor()->VisibilityOn();
  scene.manager.OnSetSingleToothVisible(true);  // the shown flag is off: nothing changes
  EXPECT_EQ(ShownAll(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(AttachmentVisibilityTest, PalettesByColourClass) {
  struct Case {
    int color;
    int normal[3];
    int light[3];
  };
  // Class 5 has no palette of its own and is expected to get the colours of class 0.
  const Case cases[] = {{0, {215, 106, 103}, {251, 128, 125}},
                        {1, {52, 119, 249}, {135, 188, 255}},
                        {2, {155, 155, 155}, {218, 218, 218}},
                        {5, {215, 106, 103}, {251, 128, 125}}};
  AttachmentObject* a = attachments[8];
  for (const Case& c : cases) {
    double rgb[3];
    block->ShaderAttachment(a, c.color);
    a->GetActor()->GetProperty()->GetColor(rgb);
    // The table holds bytes and VTK colours run from 0 to 1, so 215 is compared as 215 / 255,
    // about 0.843.
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(rgb[k], c.normal[k] / 255.0) << c.color;
    block->SelectShaderAttachment(a, c.color);
    a->GetActor()->GetProperty()->GetColor(rgb);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(rgb[k], c.light[k] / 255.0) << c.color;
  }
  // A new attachment of class 1 ("e1") gets the light palette.
  ASSERT_GE(AddAt("e1", 10, FAPoint(10)), 0);
  double rgb[3];
  Last(10)->GetActor()->GetProperty()->GetColor(rgb);
  // Red alone tells the two palettes of class 1 apart: 135 in the light one, 52 in the normal one.
  EXPECT_DOUBLE_EQ(rgb[0], 135 / 255.0);
}

}  // namespace
