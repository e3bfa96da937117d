/*
 * Exercises the frameless windows, their small title bars and the message box on live widgets:
 * window flags, rounded masks, dragging, style sheets, close behaviour and dialog results.
 * ToolWindow bundles a window, its bar and a content widget for the mask and drag tests, while
 * RunBox runs a modal box and hands its result to the result table. Input goes in as synthetic
 * mouse events or button clicks, and the outcome is read back from masks, rendered pixels, window
 * positions and signals. Child widgets are looked up by object name, so renaming one makes
 * findChild return null and the test dereference it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "WidgetTestUtil.h"
#include "widgets/FramelessDialog.h"
#include "widgets/FramelessWidget.h"
#include "widgets/MessageBoxFramelessWidget.h"
#include "widgets/MessageboxTitleBarWidget.h"
#include "widgets/PopupTitleBarWidget.h"
#include "widgets/RoundedMask.h"
#include "widgets/SubTitleBarWidget.h"

namespace {

// A tool window as the panels build it: light title bar, white content,
// radius 8.
struct ToolWindow {
  // Declared before the bar because members are built in declaration order and the bar's
  // initialiser takes this window's address.
  FramelessWidget window;
  SubTitleBarWidget* bar = new SubTitleBarWidget("Tooth width", 0, &window);
  QWidget* content = new QWidget;
  ToolWindow() {
    content->setStyleSheet("background:#FFFFFF;");
    // The fixed size gives adjustSize a definite content size to fit the window to.
    content->setFixedSize(320, 160);
    window.SetTitleBar(bar);
    window.SetContentWidget(content);
    window.adjustSize();
    // Comes after adjustSize because the mask is made for the size the window has at this moment.
    window.SetRoundedMask(8);
  }
};

}  // namespace

TEST(FramelessChromeTest, WindowFlagsAndLayout) {
  FramelessWidget widget;
  FramelessDialog dialog;
  const Qt::WindowFlags expected = Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint;
  // Qt adds the Window bit itself to a widget without a parent, so that bit is masked out.
  // Qt::Dialog carries a further bit that stays in the comparison, so a FramelessDialog of that
  // type would not match.
  EXPECT_EQ(int(widget.windowFlags() & ~Qt::Window), int(expected));
  EXPECT_EQ(int(dialog.windowFlags() & ~Qt::Window), int(expected));
  auto* layout = qobject_cast<QVBoxLayout*>(widget.layout());
  ASSERT_NE(layout, nullptr);
  // Null is accepted by both setters and must leave the layout without an empty item.
  widget.SetTitleBar(nullptr);
  widget.SetContentWidget(nullptr);
  EXPECT_EQ(layout->count(), 0);
}

TEST(FramelessChromeTest, MaskCornersAreTransparent) {
  ToolWindow tool;
  const QImage image = RenderMasked(tool.window);
  const int w = image.width(), h = image.height();
  // With radius 8 the top left arc is centred on (8, 8). The centre of pixel (1, 1) is (1.5, 1.5),
  // about 9.2 away, so that pixel is cut off as well as the four outermost ones.
  for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(1, 1)}) {
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
  }
  // These two points are near the straight part of the bottom side and of the left side, so a mask
  // that cuts away too much fails here.
  EXPECT_EQ(qAlpha(image.pixel(w / 2, h - 2)), 255);
  EXPECT_EQ(qAlpha(image.pixel(8, h / 2)), 255);
  SaveScreenshot(tool.window, "frameless_tool_window");

  // A later resize keeps the old mask until it is set again.
  const QRegion before = tool.window.mask();
  tool.window.resize(tool.window.width() + 50, tool.window.height());
  EXPECT_EQ(tool.window.mask(), before);
}

TEST(FramelessChromeTest, MaskFollowsTheScaleFactor) {
  qputenv("QT_SCALE_FACTOR", "2");
  FramelessDialog dialog;
  // The variable exists just while the dialog is constructed, so the tests that run later in this
  // process do not see it.
  qunsetenv("QT_SCALE_FACTOR");
  dialog.resize(100, 60);
  dialog.SetRoundedMask(10);
  EXPECT_FALSE(dialog.mask().contains(QPoint(2, 2)));  // radius 20 at scale 2
  // A widget without a mask returns an empty region, which contains no point. This check is the
  // one that shows a mask was set at all.
  EXPECT_TRUE(dialog.mask().contains(QPoint(50, 30)));
}

// The mask holds exactly the pixels whose centres lie in Qt's own rounded
// rectangle of the window's size, also where the radius exceeds half a side.
TEST(FramelessChromeTest, MaskIsTheRoundedRectangleOfTheWindow) {
  struct Case {
    QSize size;
    int radius;
  };
  // The rows cover an even and an odd size, a radius larger than half the height, and radius 0,
  // which is the plain rectangle.
  for (const Case& c : {Case{{60, 40}, 12}, Case{{31, 17}, 8}, Case{{20, 9}, 10}, Case{{50, 30}, 0}}) {
    const QRegion mask = MakeRoundedMask(c.size, c.radius);
    // The radius is capped at half the shorter side: for 20x9 with radius 10 it becomes min(10,
    // 10, 4.5) = 4.5.
    const double r = std::min({double(c.radius), c.size.width() / 2.0, c.size.height() / 2.0});
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(c.size)), r, r);
    for (int y = 0; y < c.size.height(); ++y) {
      for (int x = 0; x < c.size.width(); ++x) {
        // ASSERT leaves the test at the first wrong pixel; EXPECT would print one failure for each
        // pixel that differs.
        ASSERT_EQ(mask.contains(QPoint(x, y)), shape.contains(QPointF(x + 0.5, y + 0.5)))
            << c.size.width() << "x" << c.size.height() << " radius " << c.radius << " at " << x << "," << y;
      }
    }
  }
  // A size with no area gives an empty region, whatever the radius.
  EXPECT_TRUE(MakeRoundedMask(QSize(0, 10), 8).isEmpty());
}

TEST(FramelessChromeTest, LeftDragMovesTheWindowRightDragDoesNot) {
  ToolWindow tool;
  tool.window.move(100, 100);
  tool.window.show();
  const QPoint start = tool.window.pos();
  // The right-button drag runs first on the same bar, so it also must not leave a pressed state
  // behind that would disturb the left drag below.
  SendMouse(tool.bar, QEvent::MouseButtonPress, QPoint(50, 10), Qt::RightButton, Qt::RightButton);
  SendMouse(tool.bar, QEvent::MouseMove, QPoint(90, 40), Qt::NoButton, Qt::RightButton);
  SendMouse(tool.bar, QEvent::MouseButtonRelease, QPoint(90, 40), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(tool.window.pos(), start);

  // Taken once before the drag. The window moves under the pointer, so mapping a local point again
  // after the move would give a shifted global position; the later events add their offsets to
  // this fixed point instead.
  const QPoint pressGlobal = tool.bar->mapToGlobal(QPoint(50, 10));
  QMouseEvent press(QEvent::MouseButtonPress, QPoint(50, 10), pressGlobal, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(tool.bar, &press);
  QMouseEvent move(QEvent::MouseMove, QPoint(80, 30), pressGlobal + QPoint(30, 20), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(tool.bar, &move);
  // The window follows the difference of the global positions, (30, 20), from where it stood at
  // the press.
  EXPECT_EQ(tool.window.pos(), start + QPoint(30, 20));
  QMouseEvent release(QEvent::MouseButtonRelease, QPoint(80, 30), pressGlobal + QPoint(30, 20), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tool.bar, &release);
  // No button is held any more, so this further motion to (60, 60) must not move the window: the
  // release has ended the drag.
  QMouseEvent later(QEvent::MouseMove, QPoint(90, 40), pressGlobal + QPoint(60, 60), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(tool.bar, &later);
  EXPECT_EQ(tool.window.pos(), start + QPoint(30, 20));
}

TEST(FramelessChromeTest, TitleBarStyles) {
  // One value below and one above the known styles, to check both ends of the range.
  for (int style : {-1, 2}) {
    EXPECT_TRUE(TitleBarWidget::GetBarStyle(style, "Bar").isEmpty());
    EXPECT_TRUE(TitleBarWidget::GetCloseButtonStyle(style).isEmpty());
    EXPECT_TRUE(TitleBarWidget::GetMinimizeButtonStyle(style).isEmpty());
    EXPECT_TRUE(TitleBarWidget::GetTitleStyle(style).isEmpty());
  }
  EXPECT_TRUE(TitleBarWidget::GetBarStyle(1, "Bar").contains("#2A3843"));
  EXPECT_TRUE(TitleBarWidget::GetBarStyle(0, "Bar").contains("QWidget#Bar"));
  EXPECT_TRUE(TitleBarWidget::GetCloseButtonStyle(1).contains("btnSmallCloseWhite_hover.svg"));
  EXPECT_TRUE(TitleBarWidget::GetMinimizeButtonStyle(0).contains("btnSmallMiniBlack_press.svg"));

  FramelessWidget window;
  // Declared after the window and so destroyed before it. In the reverse order a window that owns
  // the bar as its child would try to delete an object on the stack.
  SubTitleBarWidget bar("t", -1, &window);
  EXPECT_TRUE(bar.styleSheet().isEmpty());
  EXPECT_TRUE(bar.findChild<QPushButton*>("BtnClose")->styleSheet().isEmpty());
}

TEST(FramelessChromeTest, CloseOrderOfTheSmallTitleBars) {
  {
    FramelessWidget window;
    auto* bar = new SubTitleBarWidget("t", 0, &window);
    window.SetTitleBar(bar);
    window.show();
    // Starts as the opposite of the expected value, so a signal that never arrives fails the
    // check.
    bool visibleAtSignal = false;
    QObject::connect(bar, &TitleBarWidget::ClickCloseButton, [&] { visibleAtSignal = window.isVisible(); });
    bar->findChild<QPushButton*>("BtnClose")->click();
    EXPECT_TRUE(visibleAtSignal);  // emits first
    EXPECT_FALSE(window.isVisible());
  }
  {
    FramelessDialog window;
    auto* bar = new MessageboxTitleBarWidget(0, &window);
    window.SetTitleBar(bar);
    window.show();
    // Starts as true for the same reason: here the handler has to find the window already hidden.
    bool visibleAtSignal = true;
    QObject::connect(bar, &TitleBarWidget::ClickCloseButton, [&] { visibleAtSignal = window.isVisible(); });
    bar->findChild<QPushButton*>("BtnClose")->click();
    EXPECT_FALSE(visibleAtSignal);  // closes first
  }
  {
    FramelessWidget window;
    auto* bar = new PopupTitleBarWidget(&window);
    window.show();
    QSignalSpy closed(bar, &PopupTitleBarWidget::triggerOnClosed);
    QSignalSpy clicked(bar, &TitleBarWidget::ClickCloseButton);
    // This bar's button is named with a small b, unlike BtnClose in the other two, and findChild
    // compares names case-sensitively.
    bar->findChild<QPushButton*>("btnClose")->click();
    EXPECT_EQ(closed.count(), 1);
    // The popup bar reports closing through triggerOnClosed alone, so a listener on the base class
    // signal hears nothing from it.
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(window.isVisible());
  }
}

namespace {

enum class Action { kConfirm, kCancel, kTitleClose };

// Shows a message box modally, clicks the button that belongs to the action and returns what exec
// gave back.
int RunBox(Action action, int hideCancelTimes) {
  MessageBoxFramelessWidget box;
  box.setFixedSize(420, 220);
  // Hiding is repeatable: a second call must leave the same state as the first, not toggle it.
  for (int i = 0; i < hideCancelTimes; ++i) box.SetCancelButtonVisible(false);
  // Has to be arranged before exec, which blocks until the box is closed. The click inside is what
  // ends it, and box outlives the callback because exec is still running then.
  WhenModal([&box, action] {
    const char* name = action == Action::kConfirm  ? "btn_submit"
                       : action == Action::kCancel ? "btn_cancel"
                                                   : "BtnClose";
    box.findChild<QPushButton*>(name)->click();
  });
  return box.exec();
}

}  // namespace

// Confirm gives 1 and cancel gives 0. The title bar's close button counts as cancel while there is
// a cancel button and as confirm once it is hidden, so a box with a single button returns 1 either
// way.
TEST(MessageBoxTest, ResultTable) {
  struct Case {
    Action action;
    int hideCancel;
    int result;
  } cases[] = {
      {Action::kConfirm, 0, 1},    {Action::kCancel, 0, 0},     {Action::kTitleClose, 0, 0},
      {Action::kTitleClose, 1, 1}, {Action::kTitleClose, 2, 1}, {Action::kConfirm, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunBox(c.action, c.hideCancel), c.result) << int(c.action) << " hidden " << c.hideCancel;
  }
}

TEST(MessageBoxTest, DefaultTextsAndScreenshot) {
  MessageBoxFramelessWidget box;
  EXPECT_EQ(box.findChild<QLabel*>("message_content")->text(), QString::fromUtf8("确定要处理吗？"));
  EXPECT_EQ(box.findChild<QPushButton*>("btn_submit")->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(box.findChild<QPushButton*>("btn_cancel")->text(), QString::fromUtf8("取消"));
  EXPECT_FALSE(box.mask().contains(QPoint(0, 0)));

  // The fixed width forces the long text below to wrap, as it cannot widen the box.
  box.setFixedSize(420, 220);
  box.SetTitle("note");
  box.SetTitleBold(true);
  box.SetContent("A new version is available for download. Please update the software to the latest version.");
  box.SetSubmitButtonText("update");
  box.SetCancelButtonText("exit");
  box.show();
  // Lets the pending layout and polish events run, so that the label has its final size before it
  // is measured.
  QApplication::processEvents();
  auto* content = box.findChild<QLabel*>("message_content");
  EXPECT_LE(content->width(), 420);
  EXPECT_GT(content->height(), content->fontMetrics().height());  // wrapped onto two lines
  EXPECT_TRUE(box.findChild<QLabel*>("TxtTitle")->font().bold());
  SaveScreenshot(box, "message_box_update_offer");

  // Hides the cancel button on the visible box, so the second picture shows the single-button form
  // after a live change.
  box.SetCancelButtonVisible(false);
  box.SetContent(QString::fromUtf8("无法启动更新程序"));
  QApplication::processEvents();
  SaveScreenshot(box, "message_box_notice");
}
