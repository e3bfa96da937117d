// The comparison switch, the section panel and the initialize button, each
// over a private block manager whose comparison and profile blocks record
// the calls they get (their own work comes later).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

#include "IniSetting.h"
#include "arch/TeethProfileFB.h"
#include "core/FunctionBlockManager.h"
#include "design/IntializeButton.h"
#include "design/OverlayWidget.h"
#include "design/SectionSlider.h"
#include "design/SectionWidget.h"
#include "plan/StateCompareFB.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Replaces the block's work by a list of the requested states in call order, so that a test sees
// repeated and missing requests alike.
class RecordingStateCompareFB : public StateCompareFB {
 public:
  void SetState(int state) override { states.push_back(state); }
  std::vector<int> states;
};

// Setters are recorded in call order; the two getters answer with the fields a test has set
// beforehand, which makes the block both the source and the receiver of the slider's values.
class RecordingTeethProfileFB : public TeethProfileFB {
 public:
  void OnSliderClick(int value) override { clicks.push_back(value); }
  void SetWindowRightWidthPercent(double percent) override { shares.push_back(percent); }
  void SetWindowWidth(int width) override { widths.push_back(width); }
  int GetSliderMaxValue() override { return maximum; }
  int GetSliderValue() override { return value; }
  std::vector<int> clicks;
  std::vector<double> shares;
  std::vector<int> widths;
  int maximum = 0;
  int value = 0;
};

// The label's text colour as the style sheet leaves it.
QColor TextColour(QLabel* label) {
  // A widget that was never shown has not had its style sheet applied yet; without this the
  // palette would still hold the default colour.
  label->ensurePolished();
  return label->palette().color(QPalette::WindowText);
}

class DesignControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The raw pointers are kept only to set answers and read the records. The panels find the same
    // objects through the manager they are given.
    blocks_.RegisterGenerator(compare_ = new RecordingStateCompareFB);
    blocks_.RegisterGenerator(profile_ = new RecordingTeethProfileFB);
  }
  // The language outlasts a test, so it is put back to English for the next one.
  void TearDown() override { IniSetting::SetLanguage(1); }

  FunctionBlockManager blocks_;
  RecordingStateCompareFB* compare_ = nullptr;
  RecordingTeethProfileFB* profile_ = nullptr;
};

TEST_F(DesignControlsTest, SwitchAsksForTheStateItPointsToAndSwapsItsLabels) {
  OverlayWidget overlay(nullptr, &blocks_);
  // 0.67 * 255 is 170.85, and the fraction is dropped.
  const QColor active(255, 255, 255), inactive(255, 255, 255, 170);  // 0.67 of 255, as the style sheet rounds it
  EXPECT_EQ(TextColour(overlay.LeftLabel()), active);
  EXPECT_EQ(TextColour(overlay.RightLabel()), inactive);
  struct Step {
    Qt::CheckState state;
    std::vector<int> states;  // asked of the block so far
    bool rightActive;
  };
  overlay.Switch()->setTristate(true);  // only so that the row can set the partial state
  // The lists grow from row to row. Checked asks for 2 and unchecked for 1; the partial state
  // moves the highlight but asks for nothing, so the list stays at {2, 1} until the last row adds
  // a 2.
  const Step steps[] = {{Qt::Checked, {2}, true},
                        {Qt::Unchecked, {2, 1}, false},
                        {Qt::PartiallyChecked, {2, 1}, true},  // Qt counts it as checked
                        {Qt::Checked, {2, 1, 2}, true}};
  for (const Step& step : steps) {
    overlay.Switch()->setCheckState(step.state);
    EXPECT_EQ(compare_->states, step.states) << step.state;
    EXPECT_EQ(TextColour(overlay.RightLabel()), step.rightActive ? active : inactive) << step.state;
    EXPECT_EQ(TextColour(overlay.LeftLabel()), step.rightActive ? inactive : active) << step.state;
  }
  // Made uncheckable by the window, a click changes nothing.
  overlay.Uncheck();
  overlay.SetCheckable(false);
  // Copied after Uncheck, so that a request made by unchecking is not blamed on the click.
  const std::vector<int> before = compare_->states;
  QTest::mouseClick(overlay.Switch(), Qt::LeftButton);
  EXPECT_FALSE(overlay.Switch()->isChecked());
  EXPECT_EQ(compare_->states, before);
  EXPECT_EQ(overlay.height(), 44);
}

TEST_F(DesignControlsTest, ScreenshotsOfTheSwitchInBothStatesAndLanguages) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    OverlayWidget overlay(nullptr, &blocks_);
    EXPECT_EQ(overlay.LeftLabel()->text(), language ? "original status" : "原始态");
    EXPECT_EQ(overlay.RightLabel()->text(), language ? "ideal status" : "理想态");
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    for (bool checked : {false, true}) {
      overlay.Switch()->setChecked(checked);
      const QString name = QString("overlay_%1_%2").arg(checked ? "ideal" : "original", language ? "en" : "cn");
      const QImage shot(SaveScreenshot(overlay, name));
      // The dark ground, and the switch's knob on the side it points to.
      EXPECT_EQ(shot.pixelColor(20 + 6, 20 + 22), QColor(42, 56, 67));
      // The screenshot has a margin of 20 pixels around the widget, which every widget position
      // needs added.
      const QRect box(overlay.Switch()->mapTo(&overlay, QPoint()) + QPoint(20, 20), overlay.Switch()->size());
      const int y = box.center().y();
      // The two places where the knob can rest. When checked, the right one is white and the left
      // one shows the track; unchecked, it is the other way round.
      const QColor left = shot.pixelColor(box.left() + 9, y), right = shot.pixelColor(box.left() + 23, y);
      EXPECT_EQ((checked ? right : left), QColor(Qt::white)) << name.toStdString();
      EXPECT_EQ((checked ? left : right), QColor("#3F8FBA")) << name.toStdString();
    }
  }
}

TEST_F(DesignControlsTest, SectionPanelFeedsTheProfileBlock) {
  // The share and the width expected below hold only for a screen 1920 pixels wide.
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1920);
  SectionWidget section(nullptr, &blocks_);
  section.UpdateRightWidthPercent();
  section.UpdateWindowWidth();
  ASSERT_EQ(profile_->shares.size(), 1u);
  // The division is done in float and then widened. One sixth has no exact binary form, so the
  // result differs from the double division, as the next check confirms.
  EXPECT_EQ(profile_->shares[0], static_cast<double>(320.0f / 1920.0f));
  EXPECT_NE(profile_->shares[0], 320.0 / 1920.0);
  EXPECT_EQ(profile_->widths, std::vector<int>{1920});

  profile_->maximum = 80;
  profile_->value = 30;
  section.UpdateSliderMaximum();
  EXPECT_EQ(section.Slider()->maximum(), 80);
  EXPECT_EQ(section.Slider()->minimum(), 0);
  section.UpdateSliderValue();
  // Setting the slider from the block's value comes back to the block as a click, just as a move
  // by the user does.
  EXPECT_EQ(profile_->clicks, std::vector<int>{30});
  // Qt reports a slider's value only when it changes.
  section.UpdateSliderValue();  // the same value again: no move
  EXPECT_EQ(profile_->clicks, std::vector<int>{30});
  section.Slider()->setValue(55);
  EXPECT_EQ(profile_->clicks, (std::vector<int>{30, 55}));
  profile_->value = 120;  // beyond the range: held at the maximum
  section.UpdateSliderValue();
  // The slider cuts 120 down to its maximum of 80, and the block hears the value after the cut.
  EXPECT_EQ(profile_->clicks, (std::vector<int>{30, 55, 80}));
  EXPECT_EQ(section.Slider()->sizeHint(), QSize(320, 22));
}

// Stands for the 3-D view behind the panel.
class MoveCountingView : public QWidget {
 public:
  // Counts moves sent to the view itself as well as those a child passes up.
  int moves = 0;

 protected:
  void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

TEST_F(DesignControlsTest, MouseMovesOverTheSectionPanelStayThere) {
  MoveCountingView view;
  // Qt drops a move with no button held for a widget that does not track the mouse, so without
  // this the count would stay at zero whatever the panel did.
  view.setMouseTracking(true);
  auto* section = new SectionWidget(&view, &blocks_);
  view.resize(600, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QPoint over = section->mapTo(&view, QPoint(2, section->height() - 3));
  ASSERT_EQ(view.childAt(over), section->findChild<QLabel*>());  // the hint under the slider
  // Qt offers a move that a widget ignores to its parent, so one sent to the label may climb
  // through the panel to the view. Both starting points are tried.
  for (QWidget* target : {static_cast<QWidget*>(section), view.childAt(over)}) {
    SendMouse(target, QEvent::MouseMove, target->mapFrom(&view, over), Qt::NoButton, Qt::NoButton);
  }
  EXPECT_EQ(view.moves, 0);
  // The view itself still gets the moves outside the panel.
  SendMouse(&view, QEvent::MouseMove, QPoint(590, 290), Qt::NoButton, Qt::NoButton);
  // Shows that the view does count, so the zero above is the panel's doing.
  EXPECT_EQ(view.moves, 1);
}

TEST_F(DesignControlsTest, ScreenshotOfTheSectionPanel) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    QWidget backdrop;
    backdrop.setObjectName("backdrop");
    backdrop.setStyleSheet("#backdrop{background:rgb(222,226,230);}");
    auto* layout = new QVBoxLayout(&backdrop);
    auto* section = new SectionWidget(&backdrop, &blocks_);
    layout->addWidget(section);
    profile_->maximum = 100;
    profile_->value = 50;
    // The range is set before the value, since a slider holds any value within its current range.
    // 50 of 100 puts the handle in the middle, where it is read below.
    section->UpdateSliderMaximum();
    section->UpdateSliderValue();
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    const QImage shot(SaveScreenshot(backdrop, QString("section_panel_") + (language ? "en" : "cn")));
    // The groove's grey on both sides of the handle in the middle.
    const QRect slider(section->Slider()->mapTo(&backdrop, QPoint()) + QPoint(20, 20), section->Slider()->size());
    const int y = slider.center().y();
    EXPECT_EQ(shot.pixelColor(slider.left() + 20, y), QColor(159, 165, 169));
    EXPECT_EQ(shot.pixelColor(slider.right() - 20, y), QColor(159, 165, 169));
    const QColor handle = shot.pixelColor(slider.center().x(), y);
    EXPECT_NE(handle, QColor(159, 165, 169));
  }
}

// Fills of the three states, read where neither the icon nor the text is.
TEST(IntializeButtonLook, FillsFollowHoverAndPress) {
  IntializeButton button;
  EXPECT_EQ(button.size(), QSize(140, 40));
  // Paints the button afresh on a transparent image without the window background, so the alpha
  // read back is that of the fill alone.
  auto fill = [&button] {
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(8, 4);
  };
  EXPECT_EQ(fill(), QColor(52, 63, 72, 170));
  // Hover is simulated by sending the event, so the result does not depend on where the real
  // pointer is.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(fill(), QColor(52, 63, 72, 221));
  SendMouse(&button, QEvent::MouseButtonPress, QPoint(70, 20), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(fill(), QColor(52, 63, 72, 255));
  SendMouse(&button, QEvent::MouseButtonRelease, QPoint(70, 20), Qt::LeftButton, Qt::NoButton);
  // Back to the hover fill and not to the resting 170, because no leave event was sent.
  EXPECT_EQ(fill(), QColor(52, 63, 72, 221));
}

}  // namespace
