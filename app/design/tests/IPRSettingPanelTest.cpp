// The IPR and gap panel on the process's alignment collision block over the
// aligned ideal-arch jaws: what the switches and buttons do to the block,
// the signals it sends and the texts of both languages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <memory>

#include "IniSetting.h"
#include "ai/AlignCollisionFB.h"
#include "arch/AlignTeethObject.h"
#include "attachment/IprObject.h"
#include "core/CMvtkInteractorStyle.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/ToothObject.h"
#include "design/IPRSettingWidget.h"
#include "design/tests/NumbersFixture.h"
#include "design/tests/TwoJawArchFixture.h"
#include "korvel/CPolydataMethods.h"
#include "tests/support/IdealArchCase.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// The real alignment object, counting which side's runs to a contact it is asked for.
class SideCounter : public AlignTeethObject {
 public:
  using AlignTeethObject::AlignTeethObject;
  // Adds to the count and then lets the real object do the work, so the gaps really close. A run
  // is counted once however many teeth it moves.
  bool MoveTeethToContact(int id, double target, std::vector<int>& moved) override {
    ++back;
    return AlignTeethObject::MoveTeethToContact(id, target, moved);
  }
  // The counterpart for the front teeth: that side closes a gap by rotating to contact, the back
  // side by sliding.
  bool RotateTeethToContact(int id, double target, std::vector<int>& moved, bool check) override {
    ++front;
    return AlignTeethObject::RotateTeethToContact(id, target, moved, check);
  }
  int front = 0, back = 0;
};

class IprPanelTest : public numbers_test::TwoJawArchTest<SideCounter> {
 protected:
  void SetUp() override {
    SetUpJaws("ipr-panel", "case_ipr_panel", false);
    // SetUpJaws has to run first, since `recorder` is read here to reach the counting object.
    sides = recorder;
    mouth = data.GetMouthObject();
    // Only the upper jaw is shown, which is why the tests that look at points and labels keep to
    // keys up to 16.
    data.SetVisbleArch(kUpperArch);
    block = dynamic_cast<AlignCollisionFB*>(manager->GetFunctionBlock(FB_ALIGN_COLLISION));
    ASSERT_TRUE(block);
    manager->InitFunctionBlcok(FB_ALIGN_COLLISION);
    manager->OpenFunctionBlcok(FB_ALIGN_COLLISION);
  }
  // A label belongs to the contact between tooth `key` and the next one. A key without a label
  // throws here instead of adding an empty entry.
  IprObject* Label(ToothID key) { return block->GetIprObjects().at(key); }
  // Measures the two meshes in their present poses, independently of the value on the label. `key`
  // must have a next tooth, as the pointer is not checked.
  double Distance(ToothID key) {
    ToothObject* a = mouth->GetToothObject(key);
    ToothObject* b = mouth->GetNextTooth(key, true);
    return CPolydataMethods::distance_mesh_2_mesh(a->GetToothPolyData(), a->GetCoordinateSystem()->GetTransform(),
                                                  b->GetToothPolyData(), b->GetCoordinateSystem()->GetTransform())
        .m_Distance;
  }
  template <typename T>
  static T* Child(QWidget& panel, const char* name) {
    return panel.findChild<T*>(name);
  }

  MouthObject* mouth = nullptr;
  AlignCollisionFB* block = nullptr;
  SideCounter* sides = nullptr;
};

TEST_F(IprPanelTest, TheTwoMovementSwitchesStayOpposite) {
  IPRSettingWidget panel;
  EXPECT_TRUE(panel.AnteriorSwitch()->isChecked());
  EXPECT_FALSE(panel.PosteriorSwitch()->isChecked());
  panel.PosteriorSwitch()->setChecked(true);
  EXPECT_FALSE(panel.AnteriorSwitch()->isChecked());
  EXPECT_FALSE(block->GetMoveFrontTeeth());
  // The gaps of both jaws are closed by sliding the back teeth.
  Child<QPushButton>(panel, "btnNoGap")->click();
  EXPECT_EQ(sides->front, 0);
  // One run for each gap, in both jaws, although only the upper one is visible: 3 + 3 = 6.
  EXPECT_EQ(sides->back, 6);  // three gaps a jaw
  // Reopened with the posterior switch on: the block stays on the back side.
  block->MoveFrontTeethOn();
  // The block was just switched to the front teeth behind the panel's back. This call makes the
  // panel's switch win over the block's own state.
  panel.ApplyMovementOption();
  EXPECT_FALSE(block->GetMoveFrontTeeth());
  // Switching one off turns the other on, so the two can no more be both off than both on.
  panel.PosteriorSwitch()->setChecked(false);
  EXPECT_TRUE(panel.AnteriorSwitch()->isChecked());
  EXPECT_TRUE(block->GetMoveFrontTeeth());
}

TEST_F(IprPanelTest, TheHideSwitchHidesAndShowsThePoints) {
  IPRSettingWidget panel;
  // `shown` is the opposite of the switch, which hides when it is on.
  auto points = [&](bool shown) {
    for (const auto& entry : block->GetIprObjects())
      if (entry.first <= 16) EXPECT_EQ(entry.second->GetStateButtonActor()->GetVisibility() != 0, shown) << entry.first;
  };
  points(true);
  panel.HideSwitch()->setChecked(true);
  points(false);
  panel.HideSwitch()->setChecked(false);
  points(true);
}

TEST_F(IprPanelTest, NoGapAndNoIprActOnTheBlock) {
  IPRSettingWidget panel;
  std::vector<ToothID> gaps;
  // A negative value is a gap and a positive one an overlap. At a limit of 0.05, -0.3 counts as a
  // gap while -0.02 passes as contact.
  for (const auto& entry : block->GetIprObjects())
    if (entry.first <= 16 && entry.second->GetIprValue() < -0.05) gaps.push_back(entry.first);
  ASSERT_EQ(gaps.size(), 3u);
  Child<QPushButton>(panel, "btnNoGap")->click();
  for (ToothID key : gaps) {
    // The label has to be zero almost exactly, while the meshes, which are brought together by
    // moving teeth, may be up to 0.05 apart.
    EXPECT_NEAR(Label(key)->GetIprValue(), 0.0, 1e-9) << key;
    EXPECT_NEAR(Distance(key), 0.0, 0.05) << key;
  }
  // An overlap made by another block shows as an IPR, which No IPR takes back.
  vtkTransform* pose = mouth->GetToothObject(9)->GetCoordinateSystem()->GetTransform();
  // Makes the shift below apply after the existing pose, so it runs along the jaw's x axis and not
  // along the tooth's own.
  pose->PostMultiply();
  pose->Translate(-0.3, 0, 0);
  pose->Update();
  // The pose was changed directly, so the block has to be told. The contact between the two teeth
  // is filed under 8, not under the tooth that moved.
  manager->OnTeethMove({9});
  manager->OnTeethMove({8});
  // Makes sure there is an overlap to take back; otherwise the zero expected after the click would
  // prove nothing.
  ASSERT_GT(Label(8)->GetIprValue(), 0.05);
  Child<QPushButton>(panel, "btnNoIPR")->click();
  EXPECT_NEAR(Label(8)->GetIprValue(), 0.0, 1e-9);
  EXPECT_NEAR(Distance(8), 0.0, 0.05);
}

TEST_F(IprPanelTest, CompleteKeepsThePanelAndCancelHidesFirst) {
  IPRSettingWidget panel;
  panel.show();
  std::vector<int> complete, cancel;
  bool hiddenWhenSent = false;
  QObject::connect(&panel, &IPRSettingWidget::triggerOnCompleteSetting,
                   [&](AI_ALIGN_SUB_WIDGET w) { complete.push_back(w); });
  QObject::connect(&panel, &IPRSettingWidget::triggerOnCancelSetting, [&](AI_ALIGN_SUB_WIDGET w) {
    cancel.push_back(w);
    // Read inside the handler, because after the click the panel is hidden either way and the
    // order could not be seen.
    hiddenWhenSent = !panel.isVisible();
  });
  Child<QPushButton>(panel, "btnComplete")->click();
  EXPECT_EQ(complete, std::vector<int>{IPR_SETTING_WIDGET});
  EXPECT_TRUE(panel.isVisible());
  // The Cancel button stays invisible even while the panel is shown. click() works on it all the
  // same, since it needs an enabled button and not a visible one.
  EXPECT_FALSE(Child<QPushButton>(panel, "btnCancel")->isVisible());
  Child<QPushButton>(panel, "btnCancel")->click();
  EXPECT_EQ(cancel, std::vector<int>{IPR_SETTING_WIDGET});
  EXPECT_TRUE(hiddenWhenSent);
}

class IprPanelLanguageTest : public IprPanelTest, public ::testing::WithParamInterface<int> {};

TEST_P(IprPanelLanguageTest, RowLabelsFollowTheLanguageTheRestIsChinese) {
  // Set before the panel is built, so the panel is created under the language being tested.
  IniSetting::SetLanguage(GetParam());
  IPRSettingWidget panel;
  // Only 1 counts as English. The value -1 must give the same Chinese texts as 0.
  const bool english = GetParam() == 1;
  EXPECT_EQ(Child<QLabel>(panel, "labHidden")->text(), english ? "hide -/X" : QString::fromUtf8("隐藏 -/X"));
  EXPECT_EQ(Child<QLabel>(panel, "labFrontMovement")->text(), english ? "anterior" : QString::fromUtf8("前牙移动"));
  EXPECT_EQ(Child<QLabel>(panel, "labMovementOfMolars")->text(), english ? "posterior" : QString::fromUtf8("后牙移动"));
  EXPECT_EQ(Child<QLabel>(panel, "labSetIPRTitle")->text(), QString::fromUtf8("间隙/去釉"));
  EXPECT_EQ(Child<QPushButton>(panel, "btnNoIPR")->text(), QString::fromUtf8("无去釉"));
  EXPECT_EQ(Child<QPushButton>(panel, "btnNoGap")->text(), QString::fromUtf8("无间隙"));
  EXPECT_EQ(Child<QPushButton>(panel, "btnComplete")->text(), QString::fromUtf8("完成"));
  EXPECT_EQ(Child<QLabel>(panel, "labMoveSetting")->text(), QString::fromUtf8("移动设置"));
  // The run with -1 takes no picture. It would get the same "zh" file name as the run with 0 and
  // overwrite it.
  if (GetParam() != -1) {
    panel.show();
    QApplication::processEvents();
    const QImage shot(SaveScreenshot(panel, QString("ipr_setting_panel_%1").arg(english ? "en" : "zh")));
    // The dark panel background at a corner inside the rounding, the blue Complete button.
    const QPushButton* done = Child<QPushButton>(panel, "btnComplete");
    // The button's position is relative to the panel, and the 20 pixels added are the margin
    // around the panel in the picture.
    const QColor button(shot.pixel(done->mapTo(&panel, done->rect().center()) + QPoint(20, 20)));
    EXPECT_EQ(QColor(shot.pixel(20 + 90, 20 + 5)), QColor("#343F48"));
    // Adds up the differences of the three channels from #4186AA, which leaves room for shading. A
    // pixel of (75, 140, 180) gives 10 + 6 + 10 = 26 and passes.
    EXPECT_LT(std::abs(button.red() - 0x41) + std::abs(button.green() - 0x86) + std::abs(button.blue() - 0xAA), 40);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, IprPanelLanguageTest, ::testing::Values(0, 1, -1));

}  // namespace
