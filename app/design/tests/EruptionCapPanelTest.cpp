// The eruption-cap grid on the process's cap block: its positions, what
// counts as a click, the display switch and the caps it reads back.
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>

#include <vector>

#include "movement/AddSproutHatFB.h"
#include "anatomy/SproutHatObject.h"
#include "design/CuteHatButton.h"
#include "design/StatusCheckBox.h"
#include "design/TeethCuteHatWidget.h"
#include "design/tests/SidePanelsFixture.h"
#include "tests/support/StandardToothFolder.h"

namespace side_panels_test {
namespace {

using molvra::test::StandardToothFolder;

// Panel and block meet only through the shared case: a TeethCuteHatWidget is built without
// arguments, yet its clicks show up in `block` and in `data`, where Cap() looks. Each test runs
// twice, once per language value.
class EruptionCapTest : public SidePanelsLanguageTest {
 protected:
  void SetUp() override {
    SidePanelsLanguageTest::SetUp();
    // The cast gives null if the manager holds another type under this id. The ASSERT then ends
    // SetUp, and gtest skips the test body but still runs TearDown.
    block = dynamic_cast<AddSproutHatFB*>(manager->GetFunctionBlock(FB_ADD_SPROUT_HAT));
    ASSERT_TRUE(block);
    // As the tool opens it: the block takes the movement block's place.
    manager->OpenFunctionBlcok(FB_ADD_SPROUT_HAT);
  }
  void TearDown() override {
    manager->CloseFunctionBlock(FB_ADD_SPROUT_HAT);
    SidePanelsLanguageTest::TearDown();
  }
  // Takes the FDI number and converts it to the ToothID the cap object is keyed by. A null result
  // means no cap, which the tests use as their check for absence.
  ToothObject* Cap(int fdi) { return data.GetSproutHatObject()->GetSproutHatTooth(FDIToToothID(fdi)); }
  // A one-tooth cap over the tooth, chosen in the 3-D view first.
  void CapOver(int fdi) {
    // The selection has to come first, because the block refuses a cap for a tooth that is not
    // selected.
    DoubleClickTooth(fdi);
    block->AddSproutHat(fdi);
    // An ASSERT in a helper leaves only the helper, so the calling test goes on after a failure
    // here.
    ASSERT_TRUE(Cap(fdi)) << fdi;
  }
  // Press and release have separate positions so that a test can move the mouse between them.
  static void Click(CuteHatButton* button, QPoint press, QPoint release, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(button, QEvent::MouseButtonPress, press, b, b);
    // On release the button that changed is still `b`, but none is held any more, hence NoButton
    // as the held state.
    SendMouse(button, QEvent::MouseButtonRelease, release, b, Qt::NoButton);
  }

  // A member with an initializer, so it is in place before SetUp runs and lives until after
  // TearDown.
  StandardToothFolder m_standardTeeth{StandardToothFolder::Use::kShipped};
  AddSproutHatFB* block = nullptr;
};

TEST_P(EruptionCapTest, TheGridHoldsTheFdiPositionsRowByRowWithTheirIconKinds) {
  TeethCuteHatWidget panel;
  const QVector<CuteHatButton*>& buttons = panel.Buttons();
  ASSERT_EQ(buttons.size(), 32);
  // Each quadrant takes two rows, counted from the front tooth backwards. Tooth 25 stands in row
  // 3, column 0, so it is button 3 * 4 + 0 = 12.
  const int rows[8][4] = {{11, 12, 13, 14}, {15, 16, 17, 18}, {21, 22, 23, 24}, {25, 26, 27, 28},
                          {31, 32, 33, 34}, {35, 36, 37, 38}, {41, 42, 43, 44}, {45, 46, 47, 48}};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 4; ++c) {
      CuteHatButton* button = buttons[r * 4 + c];
      const int fdi = rows[r][c], digit = fdi % 10;
      EXPECT_EQ(button->GetToothNum(), fdi);
      // The last digit picks the icon: 1 to 3 give kind 0, 4 and 5 give kind 1, 6 to 8 give kind
      // 2. Tooth 24 has digit 4 and so kind 1.
      EXPECT_EQ(button->IconKind(), digit <= 3 ? 0 : digit <= 5 ? 1 : 2) << fdi;
      EXPECT_EQ(button->GetEnable(), 1);
      EXPECT_EQ(button->GetActive(), 0);
      EXPECT_EQ(button->findChild<QLabel*>("labToothNum")->text(), QString::number(fdi));
    }
  }
  EXPECT_TRUE(panel.Switch()->isChecked());
  // The same two texts in both languages.
  EXPECT_EQ(panel.findChild<QLabel*>("labTitle")->text(), QString::fromUtf8("显示/隐藏萌出帽"));
  EXPECT_EQ(panel.findChild<QLabel*>("labIntro")->text(), QString::fromUtf8("在模型上选中牙齿添加萌出帽"));
}

// Only a left click without any movement counts, and only while enabled.
TEST_P(EruptionCapTest, AClickFlipsTheButtonAndSaysSoAndNothingElseDoes) {
  // Kind 2 fits tooth 36 by the grid's rule, as its last digit is 6. The button stands alone here,
  // with no panel or block behind it, so only its own flag and signals are tested.
  CuteHatButton button(2, 36);
  QSignalSpy selects(&button, &CuteHatButton::triggerOnSelectCuteHat);
  QSignalSpy removes(&button, &CuteHatButton::triggerOnRemoveCuteHat);
  struct Row {
    QPoint press, release;
    Qt::MouseButton mouse;
    int enabled;
    int active;  // after the click
    // Running totals of the two signals since the test began, not the number sent by this row.
    int selected, removed;
  };
  // The rows build on each other because one button goes through them all. The first click makes
  // it active, the second clears it, the next three change nothing, and the last finds it inactive
  // and selects again, which brings the select count to 2.
  const Row rows[] = {
      {{10, 10}, {10, 10}, Qt::LeftButton, 1, 1, 1, 0},   // a click: a cap asked for
      {{10, 10}, {10, 10}, Qt::LeftButton, 1, 0, 1, 1},   // again: removed
      {{10, 10}, {11, 10}, Qt::LeftButton, 1, 0, 1, 1},   // moved: nothing
      {{10, 10}, {10, 10}, Qt::RightButton, 1, 0, 1, 1},  // right button: nothing
      {{10, 10}, {10, 10}, Qt::LeftButton, 0, 0, 1, 1},   // disabled: nothing
      {{12, 20}, {12, 20}, Qt::LeftButton, 1, 1, 2, 1},
  };
  for (const Row& r : rows) {
    // Set anew for each row, so the disabled fifth row does not carry over into the sixth.
    button.SetEnable(r.enabled);
    Click(&button, r.press, r.release, r.mouse);
    EXPECT_EQ(button.GetActive(), r.active);
    EXPECT_EQ(selects.count(), r.selected);
    EXPECT_EQ(removes.count(), r.removed);
  }
  ASSERT_EQ(selects.count(), 2);
  EXPECT_EQ(selects[0][0].toInt(), 36);
  EXPECT_EQ(removes[0][0].toInt(), 36);
  // Shown active only while enabled; the flag is kept.
  EXPECT_TRUE(button.RemoveMark()->isVisibleTo(&button));
  // The button was left active by the last row, so disabling it must hide the mark without
  // touching the flag. isVisibleTo is used because the button is never shown, and isVisible would
  // be false in either state.
  button.SetEnable(0);
  EXPECT_FALSE(button.RemoveMark()->isVisibleTo(&button));
  EXPECT_EQ(button.GetActive(), 1);
}

TEST_P(EruptionCapTest, AClickOnASelectedToothsPositionPutsACapThereAndASecondTakesItAway) {
  TeethCuteHatWidget panel;
  DoubleClickTooth(16);
  CuteHatButton* button = panel.Button(16);
  // Nothing in the test calls the block to add the cap. The click has to travel from the button
  // through the panel to the block, which acts on the tooth selected above.
  Click(button, {10, 10}, {10, 10});
  ASSERT_TRUE(Cap(16));
  std::vector<int> caps;
  block->GetSproutHatVector(caps);
  // The block lists its caps by FDI number, the same number the buttons carry, so the two need no
  // conversion.
  EXPECT_EQ(caps, std::vector<int>{16});
  Click(button, {10, 10}, {10, 10});
  EXPECT_FALSE(Cap(16));
  // Without a selection the block refuses; the button flips all the same
  // until the next refresh.
  Click(panel.Button(26), {10, 10}, {10, 10});
  EXPECT_FALSE(Cap(26));
  EXPECT_EQ(panel.Button(26)->GetActive(), 1);
  // The refresh takes the flags from the caps that exist. There is none on 26, so its flag falls
  // back to 0.
  panel.UpdateCuteHatButtons();
  EXPECT_EQ(panel.Button(26)->GetActive(), 0);
}

TEST_P(EruptionCapTest, TheButtonsFollowTheBlocksCaps) {
  CapOver(16);
  CapOver(26);
  TeethCuteHatWidget panel;
  // SetActive changes only the button and makes no cap. The refresh must therefore clear flags as
  // well as set them: 11 goes to 0 while 16 and 26 go to 1.
  panel.Button(11)->SetActive(1);  // a stale flip
  panel.UpdateCuteHatButtons();
  for (CuteHatButton* button : panel.Buttons()) {
    const int fdi = button->GetToothNum();
    EXPECT_EQ(button->GetActive(), fdi == 16 || fdi == 26 ? 1 : 0) << fdi;
  }
}

TEST_P(EruptionCapTest, TheSwitchHidesTheCapsAndKeepsTheFlags) {
  CapOver(16);
  TeethCuteHatWidget panel;
  panel.UpdateCuteHatButtons();
  // The same actor is checked before and after the switch, which shows that hiding changes its
  // visibility and does not remove or rebuild the cap.
  vtkActor* cap = Cap(16)->GetToothActor();
  ASSERT_TRUE(cap->GetVisibility());
  panel.Switch()->setChecked(false);
  EXPECT_FALSE(cap->GetVisibility());
  for (CuteHatButton* button : panel.Buttons()) EXPECT_EQ(button->GetEnable(), 0);
  Click(panel.Button(16), {10, 10}, {10, 10});  // ignored while hidden
  EXPECT_TRUE(Cap(16));
  // The flag would be 0 here had the click counted, since 16 was active before it.
  EXPECT_EQ(panel.Button(16)->GetActive(), 1);
  panel.Switch()->setChecked(true);
  EXPECT_TRUE(cap->GetVisibility());
  EXPECT_EQ(panel.Button(16)->GetEnable(), 1);
  EXPECT_EQ(panel.Button(16)->GetActive(), 1);
  EXPECT_TRUE(panel.Button(16)->RemoveMark()->isVisibleTo(panel.Button(16)));
}

TEST_P(EruptionCapTest, ScreenshotWithTwoCaps) {
  CapOver(16);
  CapOver(26);
  QWidget view;
  Backdrop(view);
  auto* panel = new TeethCuteHatWidget(&view);
  panel->setObjectName("mTeethCuteHatWidget");  // as the main window names it
  panel->UpdateCuteHatButtons();
  panel->move(20, 20);
  // The extra 40 pixels are a 20 pixel margin on each side, matching the move to (20, 20).
  view.resize(panel->width() + 40, panel->height() + 40);
  view.show();
  // Lets the pending layout and paint events run before the picture is taken and positions are
  // read from it.
  QApplication::processEvents();
  const QImage shot = Saved(SaveScreenshot(view, Name("eruption_cap_panel")));
  const QRect body = InShot(panel, &view);
  EXPECT_EQ(QColor(shot.pixel(body.center().x(), body.bottom() - 3)), QColor("#343F48"));
  // One pixel inside the panel's rectangle still lies outside its rounding, so the grey backdrop
  // must show through.
  EXPECT_EQ(QColor(shot.pixel(body.left() + 1, body.top() + 1)), QColor(120, 120, 120));  // the rounded corner
  for (CuteHatButton* button : panel->Buttons()) {
    const int fdi = button->GetToothNum();
    const QRect tile = InShot(button->Tile(), &view);
    // The blue #4186AA marks an active tile. It is the same colour as QColor(65, 134, 170), which
    // is counted in the switch's track below.
    const QColor expected(fdi == 16 || fdi == 26 ? "#4186AA" : "#27313a");
    EXPECT_EQ(QColor(shot.pixel(tile.left() + 2, tile.center().y())), expected) << fdi;
    EXPECT_TRUE(HasWhite(shot, InShot(button->findChild<QLabel*>("labToothNum"), &view))) << fdi;
    // isVisible can be used here, unlike in the tests above, because the view is really on screen.
    EXPECT_EQ(button->RemoveMark()->isVisible(), fdi == 16 || fdi == 26) << fdi;
  }
  EXPECT_TRUE(HasWhite(shot, InShot(panel->findChild<QLabel*>("labTitle"), &view)));
  // The switch, on: its blue track.
  EXPECT_GT(Count(shot, InShot(panel->Switch(), &view), [](const QColor& c) { return c == QColor(65, 134, 170); }), 50);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EruptionCapTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace side_panels_test
