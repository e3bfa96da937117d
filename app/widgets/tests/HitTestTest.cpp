/*
 * Covers how a frameless window decides what lies under the pointer, and the title bars that
 * maximise, restore and close such a window. FramelessHitTest is tested as a plain function over a
 * table, with the title bar's answer passed in as a probe value. ProbeTitleBar is then checked on
 * live widgets, and FramelessWindow::HitTest on the combination of both, including after the bar
 * or a caption widget has been deleted. The remaining tests press on the window and click the
 * bars' buttons, and read the outcome from event acceptance, window state and signals.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "widgets/FramelessHitTest.h"
#include "widgets/FramelessWindow.h"
#include "widgets/MaximizeTitleBarWidget.h"
#include "widgets/ResizeableTitleBarWidget.h"

namespace {

// One row of the table: the window rectangle, the pointer, the switches for resizing as a whole
// and per direction, the title bar's answer, and the expected hit code.
struct HitCase {
  const char* what;
  FrameRect rect;
  QPoint point;
  int border;
  bool resizable;
  bool canH;
  bool canV;
  TitleBarProbe probe;
  int expected;
};

// Left, top, right and bottom, with right and bottom exclusive. With a border of 5 the left band
// is x 100 to 104 and the right band x 895 to 899.
constexpr FrameRect kWindow{100, 100, 900, 700};

}  // namespace

// Resize bands are decided before the title bar, and a direction that cannot be resized drops out
// of a corner, leaving the other side. Where opposite bands overlap, right beats left and top
// beats bottom: in a window 6 wide the left band is 0 to 4 and the right band 1 to 5, so x = 3
// answers right.
TEST(FramelessHitTestTest, Table) {
  const TitleBarProbe none = TitleBarProbe::kNoTitleBar;
  const HitCase cases[] = {
      {"left band", kWindow, {102, 400}, 5, true, true, true, none, kHitLeft},
      {"right band", kWindow, {897, 400}, 5, true, true, true, none, kHitRight},
      {"right edge is exclusive", kWindow, {900, 400}, 5, true, true, true, none, kHitNone},
      {"top band", kWindow, {500, 101}, 5, true, true, true, none, kHitTop},
      {"bottom band", kWindow, {500, 699}, 5, true, true, true, none, kHitBottom},
      {"top left", kWindow, {100, 100}, 5, true, true, true, none, kHitTopLeft},
      {"top right", kWindow, {899, 104}, 5, true, true, true, none, kHitTopRight},
      {"bottom left", kWindow, {104, 695}, 5, true, true, true, none, kHitBottomLeft},
      {"bottom right", kWindow, {899, 699}, 5, true, true, true, none, kHitBottomRight},
      {"fixed width: no left", kWindow, {102, 400}, 5, true, false, true, none, kHitNone},
      {"fixed width: no right", kWindow, {897, 400}, 5, true, false, true, none, kHitNone},
      {"fixed width: corner is top", kWindow, {100, 100}, 5, true, false, true, none, kHitTop},
      {"fixed height: corner is left", kWindow, {100, 100}, 5, true, true, false, none, kHitLeft},
      {"fixed height: no bottom", kWindow, {500, 699}, 5, true, true, false, none, kHitNone},
      {"narrow window: right wins", {0, 0, 6, 600}, {3, 300}, 5, true, true, true, none, kHitRight},
      {"low window: top wins", {0, 0, 800, 6}, {400, 3}, 5, true, true, true, none, kHitTop},
      {"tiny window: top right", {0, 0, 6, 6}, {3, 3}, 5, true, true, true, none, kHitTopRight},
      {"resize off: band is client", kWindow, {102, 400}, 5, false, true, true, none, kHitNone},
      {"resize off: caption still drags",
       kWindow,
       {102, 120},
       5,
       false,
       true,
       true,
       TitleBarProbe::kCaption,
       kHitCaption},
      {"band beats caption", kWindow, {102, 120}, 5, true, true, true, TitleBarProbe::kCaption, kHitLeft},
      {"caption", kWindow, {500, 120}, 5, true, true, true, TitleBarProbe::kCaption, kHitCaption},
      {"child of the title bar", kWindow, {500, 120}, 5, true, true, true, TitleBarProbe::kChild, kHitNone},
      {"outside the title bar", kWindow, {500, 400}, 5, true, true, true, TitleBarProbe::kOutside, kHitNone},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(FramelessHitTest(c.rect, c.point, c.border, c.resizable, c.canH, c.canV, c.probe), c.expected) << c.what;
  }
}

TEST(FramelessWindowTest, CaptionProbeAndBorderWidth) {
  FramelessWindow window;
  window.resize(600, 400);
  auto* bar = new QWidget(&window);
  // The bar spans y 0 to 47. The breadcrumb covers x 200 to 299 and the logo x 10 to 49, and the
  // probe points below are chosen against these ranges.
  bar->setGeometry(0, 0, 600, 48);
  auto* label = new QLabel("breadcrumb", bar);
  label->setGeometry(200, 10, 100, 20);
  auto* caption = new QLabel("logo", bar);
  caption->setGeometry(10, 10, 40, 20);
  window.SetTitleBar(bar);
  window.show();

  // The list of caption widgets is passed in here directly, so the probe does not depend on what
  // has been added to the window.
  const auto probe = [&](QPoint local) { return ProbeTitleBar(bar, {caption}, bar->mapToGlobal(local)); };
  EXPECT_EQ(probe(QPoint(400, 20)), TitleBarProbe::kCaption);
  // The point is on the breadcrumb, which is not in the caption list, so it stays an ordinary
  // child and does not drag the window.
  EXPECT_EQ(probe(QPoint(250, 20)), TitleBarProbe::kChild);
  window.AddCaptionWidget(caption);
  // Adding the same widget twice or a null pointer must be harmless.
  window.AddCaptionWidget(caption);
  window.AddCaptionWidget(nullptr);
  EXPECT_EQ(probe(QPoint(20, 20)), TitleBarProbe::kCaption);
  EXPECT_EQ(probe(QPoint(300, 200)), TitleBarProbe::kOutside);

  // Widths below 1 are raised to 1.
  window.SetResizeBorderWidth(-3);
  EXPECT_EQ(window.GetResizeBorderWidth(), 1);
  window.SetResizeBorderWidth(8);
  EXPECT_EQ(window.GetResizeBorderWidth(), 8);

  // After the title bar is gone only the bands answer.
  delete bar;
  const QRect rect(0, 0, 600, 400);
  // This point would have been caption while the bar existed. The window has to notice the
  // deletion instead of probing a dangling pointer.
  EXPECT_EQ(window.HitTest(QPoint(300, 20), rect), kHitNone);
  // x = 2 lies inside the border of 8 set above.
  EXPECT_EQ(window.HitTest(QPoint(2, 200), rect), kHitLeft);
}

// A caption widget may go before the window, and the title bar with it (as
// its child, while the window itself is being destroyed): the window keeps no
// pointer to either and runs nothing of its own for them.
TEST(FramelessWindowTest, CaptionWidgetsAndTitleBarMayGoFirstOrWithTheWindow) {
  auto* window = new FramelessWindow;
  window->resize(600, 400);
  auto* bar = new QWidget(window);
  bar->setGeometry(0, 0, 600, 48);
  auto* caption = new QLabel("logo", bar);
  caption->setGeometry(10, 10, 40, 20);
  window->SetTitleBar(bar);
  window->AddCaptionWidget(caption);
  window->show();
  const double dpr = window->devicePixelRatioF();
  // HitTest works in physical pixels, while Qt maps in logical ones, so both the point and the
  // rectangle are multiplied by the device pixel ratio.
  const QPoint at = bar->mapToGlobal(QPoint(20, 20)) * dpr;
  const QRect rect(window->mapToGlobal(QPoint(0, 0)) * dpr, window->size() * dpr);
  EXPECT_EQ(window->HitTest(at, rect), kHitCaption);
  delete caption;
  // The point on the deleted logo now falls on bare title bar, hence the same answer by another
  // route.
  EXPECT_EQ(window->HitTest(at, rect), kHitCaption) << "the bar's own empty area";
  // Children are deleted in the QWidget destructor, after FramelessWindow's own part is gone. A
  // handler of the window that still ran for the bar would then touch destroyed members.
  delete window;
}

TEST(FramelessWindowTest, MarginsAndResizeSwitch) {
  FramelessWindow window;
  window.SetWindowMargins(1, 2, 3, 4);
  EXPECT_EQ(window.GetWindowMargins(), QMargins(1, 2, 3, 4));
  int l = 0, t = 0, r = 0, b = 0;
  // The pointer overload fills its arguments in the order left, top, right, bottom, the same as
  // QMargins.
  window.GetWindowMargins(&l, &t, &r, &b);
  EXPECT_EQ(QMargins(l, t, r, b), QMargins(1, 2, 3, 4));
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  window.SetResizeEnabled(false);
  EXPECT_FALSE(window.IsResizeEnabled());
  // Switching resizing off also takes away the maximise hint from the window flags.
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  window.resize(300, 200);
  // The point lies in the left band, which stops answering once resizing is off.
  EXPECT_EQ(window.HitTest(QPoint(1, 100), QRect(0, 0, 300, 200)), kHitNone);
}

TEST(FramelessWindowTest, DrawsNoSystemFrameAndHandsCaptionAndBandsToTheWindowSystem) {
  FramelessWindow window;
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  // The switch rewrites the window flags, so it is turned off and on again to check that the
  // frameless hint survives.
  window.SetResizeEnabled(false);
  window.SetResizeEnabled(true);
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);

  window.setGeometry(200, 200, 600, 400);
  auto* bar = new QWidget(&window);
  bar->setGeometry(0, 0, 600, 48);
  window.SetTitleBar(bar);
  window.show();
  // The window system can move or resize a window only once it is on screen, so the presses wait
  // for that.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A press that no child takes: on the caption or in a band the window
  // system moves or resizes the window, elsewhere it stays the widget's.
  const auto pressAccepted = [&](QPoint local) {
    QMouseEvent press(QEvent::MouseButtonPress, local, window.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Events are created as accepted. Clearing the flag first means that a true result comes from
    // the window having taken the press.
    press.setAccepted(false);
    QApplication::sendEvent(&window, &press);
    // Ends each press, so that the next probe does not start with a button still down.
    QMouseEvent release(QEvent::MouseButtonRelease, local, window.mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    return press.isAccepted();
  };
#ifndef _WIN32
  // The bar is 48 high, so y = 20 is on it. The other two points lie 2 pixels from the left side
  // and from the bottom right corner of the 600x400 window.
  EXPECT_TRUE(pressAccepted(QPoint(300, 20)));   // caption
  EXPECT_TRUE(pressAccepted(QPoint(2, 200)));    // left band
  EXPECT_TRUE(pressAccepted(QPoint(598, 398)));  // bottom-right corner
#endif
  EXPECT_FALSE(pressAccepted(QPoint(300, 200)));  // content
}

// The button acts by the current window state: the first click maximises silently, the second
// restores and emits showNormalWindow once.
TEST(ResizeableTitleBarTest, MaximiseButtonRestoresAndAnnounces) {
  FramelessWindow window;
  auto* bar = new ResizeableTitleBarWidget(&window);
  // The test lays out the three buttons itself; the bar just hands them out.
  auto* layout = new QHBoxLayout(bar);
  layout->addWidget(bar->MinButton());
  layout->addWidget(bar->MaxButton());
  layout->addWidget(bar->CloseButton());
  window.resize(400, 300);
  window.show();
  QSignalSpy restored(bar, &ResizeableTitleBarWidget::showNormalWindow);
  bar->MaxButton()->click();
  EXPECT_TRUE(window.isMaximized() || window.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(restored.count(), 0);
  bar->MaxButton()->click();
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(restored.count(), 1);

  // ShowRestoreBtn changes the button's pictures alone. The window is in its normal state here and
  // still gets the restore icon.
  bar->ShowRestoreBtn(true);
  EXPECT_TRUE(bar->MaxButton()->styleSheet().contains("mainWindowTitleBarBtnRestore_normal.svg"));
  bar->ShowRestoreBtn(false);
  EXPECT_TRUE(bar->MaxButton()->styleSheet().contains("mainWindowTitleBarBtnMax_press.svg"));

  QSignalSpy closing(bar, &ResizeableTitleBarWidget::closeMainwindowEvent);
  // A click both emits closeMainwindowEvent once and closes the window.
  bar->CloseButton()->click();
  EXPECT_EQ(closing.count(), 1);
  EXPECT_FALSE(window.isVisible());
}

// The same toggle by window state as in the resizeable bar, here used without laying out the
// buttons.
TEST(MaximizeTitleBarTest, TogglesWithoutAnnouncing) {
  FramelessWindow window;
  auto* bar = new MaximizeTitleBarWidget(&window);
  window.resize(400, 300);
  window.show();
  bar->MaxButton()->click();
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  bar->MaxButton()->click();
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  // The minimise pictures checked on the next line are looked for after this explicit call.
  bar->SetMinButtonStyle();
  EXPECT_TRUE(bar->MinButton()->styleSheet().contains("btnMinBtn_hover.svg"));
  QSignalSpy closing(bar, &MaximizeTitleBarWidget::closeMainwindowEvent);
  bar->CloseButton()->click();
  EXPECT_EQ(closing.count(), 1);
  EXPECT_FALSE(window.isVisible());
}
