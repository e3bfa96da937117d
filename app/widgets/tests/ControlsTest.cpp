/*
 * Tests the input controls, the labels, the progress dialog and the icon cache by driving them
 * with clicks and synthetic events and reading back their text, state and signals. The spin box
 * tests separate the two ways in: the step buttons clamp to the bounds, typed text and SetValue do
 * not. Signal spies are created after the setup calls, so they count what the tested action emits.
 * Some tests include a contrasting case, such as an ordinary combo box that does react, to show
 * that the event sent would have had an effect.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

#include "WidgetTestUtil.h"
#include "widgets/DataSyncProgressDialog.h"
#include "widgets/EventRelayWidgets.h"
#include "widgets/IconPixmap.h"
#include "widgets/MolvraSpinBox.h"
#include "widgets/StyledControls.h"
#include "widgets/TextWrapLabel.h"

namespace {

// One click on a step button: the text before it, the settings, the direction, and the text
// expected afterwards.
struct SpinCase {
  const char* text;
  double step;
  double minimum;
  double maximum;
  bool up;
  const char* shown;
};

}  // namespace

// Text that is not a number counts as 0, so "abc" stepped down by 1 gives -1.00. With narrower
// bounds the result is clamped: 0.95 + 0.1 = 1.05 becomes 1.00, and 0.10 - 0.1 = 0 goes back up to
// 0.10. A bound of 100 or -100 does not stop the step: -99.5 goes on to -100.50.
TEST(MolvraSpinBoxTest, SteppingTable) {
  const SpinCase cases[] = {
      {"99.5", 1.0, -100.0, 100.0, true, "100.50"},  // default maximum means unbounded
      {"0.95", 0.1, -100.0, 1.0, true, "1.00"},     {"0.10", 0.1, 0.1, 100.0, false, "0.10"},
      {"", 1.0, -100.0, 100.0, true, "1.00"},       {"-99.5", 1.0, -100.0, 100.0, false, "-100.50"},
      {"abc", 1.0, -100.0, 100.0, false, "-1.00"},
  };
  for (const SpinCase& c : cases) {
    MolvraSpinBox box;
    box.SetStep(c.step);
    box.SetMinimum(c.minimum);
    box.SetMaximum(c.maximum);
    box.SetText(c.text);
    // Created after SetText, so a signal from the setup cannot be counted.
    QSignalSpy spy(&box, &MolvraSpinBox::TextChanged);
    box.findChild<QPushButton*>(c.up ? "BtnUp" : "BtnDown")->click();
    EXPECT_EQ(box.Text(), c.shown) << c.text;
    // One signal is expected for the click even where clamping leaves the number as it was. ASSERT
    // keeps the next line from reading an empty list.
    ASSERT_EQ(spy.count(), 1) << c.text;
    EXPECT_EQ(spy.at(0).at(0).toString(), c.shown);
  }
}

TEST(MolvraSpinBoxTest, EnterEmitsTheTypedTextOnlyWhenItIsANumber) {
  MolvraSpinBox box;
  box.SetMaximum(1.0);
  auto* input = box.findChild<QLineEdit*>("Input");
  QSignalSpy spy(&box, &MolvraSpinBox::TextChanged);
  // An empty field and a lone minus sign are what a user passes through while typing, and Enter on
  // them must stay silent.
  for (const char* text : {"", "-"}) {
    input->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input, &enter);
  }
  EXPECT_EQ(spy.count(), 0);
  input->setText("7.5");  // typing bypasses the bounds
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(input, &enter);
  ASSERT_EQ(spy.count(), 1);
  // The signal carries the text as typed, "7.5", without the two decimals that stepping and
  // SetValue produce.
  EXPECT_EQ(spy.at(0).at(0).toString(), "7.5");
  // SetValue also ignores the maximum of 1. It rewrites the text but emits nothing, so setting a
  // value from a TextChanged handler does not call the handler again.
  box.SetValue(3);
  EXPECT_EQ(box.Text(), "3.00");
  EXPECT_EQ(spy.count(), 1);
}

// The state flips on the press, and the release adds nothing. Since clicked is never emitted here,
// code using this box has to listen to stateChanged.
TEST(SharedControlsTest, OutlineCheckBoxTogglesOnPress) {
  MolvraOutlineCheckBox box;
  box.resize(125, 30);
  QSignalSpy clicked(&box, &QCheckBox::clicked);
  QSignalSpy changed(&box, &QCheckBox::stateChanged);
  SendMouse(&box, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(box.isChecked());
  SendMouse(&box, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(box.isChecked());
  SendMouse(&box, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(box.isChecked());
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(clicked.count(), 0);
  box.setTristate(true);
  // A press does not leave the partial state; it has to be changed from code.
  box.setCheckState(Qt::PartiallyChecked);
  SendMouse(&box, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
}

TEST(SharedControlsTest, CustomComboBoxIgnoresWheelAndKeys) {
  CustomQComboBox combo;
  combo.addItems({"plan 1", "plan 2", "plan 3"});
  // The middle entry leaves room in both directions, so a move either way would be noticed.
  combo.setCurrentIndex(1);
  // An angle delta of -120 is one wheel notch downwards.
  QWheelEvent wheel(QPointF(5, 5), QPointF(combo.mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&combo, &wheel);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&combo, &down);
  EXPECT_EQ(combo.currentIndex(), 1);

  MolvraComboBox ordinary;  // the ordinary one does move, so the test can tell
  ordinary.addItems({"a", "b"});
  QApplication::sendEvent(&ordinary, &down);
  EXPECT_EQ(ordinary.currentIndex(), 1);
}

TEST(SharedControlsTest, TextWrapLabelSizeHint) {
  TextWrapLabel empty;
  // With no text the label asks for no space at all.
  EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
  TextWrapLabel label("a long text that needs more than one line at this width");
  label.resize(60, 10);
  // The width hint is 1 however long the text is, so the label requests height for its wrapped
  // lines but no width of its own.
  EXPECT_EQ(label.sizeHint().width(), 1);
  EXPECT_GT(label.sizeHint().height(), QFontMetrics(QFont()).height());
}

TEST(SharedControlsTest, MineLabelReactsToTheLeftButtonOnly) {
  MineLabel label;
  QSignalSpy spy(&label, &MineLabel::clicked);
  SendMouse(&label, QEvent::MouseButtonPress, QPoint(1, 1), Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(spy.count(), 0);
  // The signal comes with the press; no release is sent in this test.
  SendMouse(&label, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(spy.count(), 1);
}

TEST(DataSyncProgressDialogTest, ProgressAndAnimation) {
  DataSyncProgressDialog dialog;
  auto* percent = dialog.findChild<QLabel*>("progressNum");
  // A new dialog already shows 1%, before any update.
  EXPECT_EQ(percent->text(), "1%");
  EXPECT_EQ(int(dialog.windowFlags()), int(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
  dialog.SetMaximum(4);
  dialog.UpdateProgress(3);
  EXPECT_EQ(percent->text(), "75%");
  EXPECT_EQ(dialog.GetValue(), 3);
  // An update that reaches the maximum is dropped, so the label stays at the last value below it
  // and does not get to 100% this way.
  dialog.UpdateProgress(4);  // equal to the maximum: nothing changes
  EXPECT_EQ(percent->text(), "75%");
  EXPECT_EQ(dialog.GetValue(), 3);

  dialog.ResetAnimation();
  // Raised from 4 so that all the values 0 to 4 lie below the maximum; the update with 4 would be
  // dropped otherwise.
  dialog.SetMaximum(100);
  int frames[5];
  for (int i = 0; i < 5; ++i) {
    dialog.UpdateProgress(i);
    frames[i] = dialog.Frame();
  }
  // The animation restarts at frame 1 and each update advances it before it is read: 2, 3, 4, then
  // back to 1.
  EXPECT_EQ(std::vector<int>(frames, frames + 5), (std::vector<int>{2, 3, 4, 1, 2}));
}

// Without a positive maximum there is no ratio to compute. The label falls back from its initial
// 1% to 0% and nothing is divided by zero.
TEST(DataSyncProgressDialogTest, ZeroMaximumShowsZeroPercent) {
  DataSyncProgressDialog dialog;
  auto* percent = dialog.findChild<QLabel*>("progressNum");
  dialog.SetMaximum(0);
  dialog.UpdateProgress(3);
  EXPECT_EQ(percent->text(), "0%");
  dialog.SetMaximum(-2);
  dialog.UpdateProgress(1);
  EXPECT_EQ(percent->text(), "0%");
}

TEST(DataSyncProgressDialogTest, Screenshot) {
  DataSyncProgressDialog dialog;
  dialog.SetText("Synchronising case files, please wait...");
  dialog.SetMaximum(8);
  dialog.UpdateProgress(3);
  dialog.show();
  // Rounded as it shows, not only once painted.
  EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
  // An unmasked dialog would pass the corner check too, because its mask is an empty region. The
  // centre point shows that there is a mask.
  EXPECT_TRUE(dialog.mask().contains(QPoint(dialog.width() / 2, dialog.height() / 2)));
  QApplication::processEvents();
  const QImage image = RenderMasked(dialog);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
  SaveScreenshot(dialog, "data_sync_progress");
}

// The cached picture is the icon's own rendering, and a second ask is served
// from the cache.
TEST(IconPixmapTest, SamePictureAsTheIconAndRenderedOnce) {
  const struct {
    const char* path;
    int width, height;
  } rows[] = {{":/images/ico_molar_teeth_cute_hat_active.svg", 12, 12},
              {":/images/imageExtractToothRed.svg", 14, 14},
              {":/images/ico_tooth_state_extract.png", 16, 16}};
  for (const auto& row : rows) {
    const QPixmap first = IconPixmap(row.path, row.width, row.height);
    // A missing resource has to stop here: two null pictures would compare equal in the next
    // check.
    ASSERT_FALSE(first.isNull()) << row.path;
    EXPECT_EQ(first.toImage(), QIcon(row.path).pixmap(row.width, row.height).toImage()) << row.path;
    // Pixmaps rendered separately have different cache keys even when their pixels match, so equal
    // keys mean the same picture was handed out again.
    EXPECT_EQ(IconPixmap(row.path, row.width, row.height).cacheKey(), first.cacheKey()) << row.path;
  }
  // Another size is another picture.
  EXPECT_EQ(IconPixmap(":/images/imageExtractToothRed.svg", 28, 28).size(), QSize(28, 28));
}
