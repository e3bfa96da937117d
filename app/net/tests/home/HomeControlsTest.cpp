/*
 * Checks the step bubble, the picture loop and the two kinds of home page buttons by their sizes,
 * signals and single pixels. A test builds the widget, drives it through setters, synthetic events
 * or a direct call of its tick handler, then reads accessors or a rendered image. Pixel probes sit
 * at points where the expected colour is known from the layout numbers, so a layout change moves
 * the probes too. The last test loads the named pictures from the resources.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "app/widgets/tests/WidgetTestUtil.h"
#include "net/MainPageButton.h"
#include "net/MainPageSettingButton.h"
#include "net/PictureLoopDisplayWidget.h"
#include "wizard/NavigateWidget.h"

namespace {

QImage Grab(QWidget& widget) { return widget.grab().toImage(); }

}  // namespace

TEST(NavigateWidget, HeightFollowsTheHintAndTheButtonsSitAboveTheBottom) {
  const QString longHint =
      QString("Mark the teeth on the lower jaw, then check every number before going on. ").repeated(3);
  const QString noBlanks = QString("W").repeated(80);
  for (const QString& hint : {QString("Cut the model"), longHint, noBlanks}) {
    NavigateWidget bubble;
    // The spy must be connected before SetHintText, or the one resize signal of that call would be
    // missed.
    QSignalSpy resized(&bubble, &NavigateWidget::ResizeNavigateWidget);
    bubble.SetHintText(hint);
    // The height of 0 does not limit the result: boundingRect wraps at width 334 and returns the
    // height the text needs. It must use the bubble's own font and may break inside words, because
    // the run of 80 letters has no blank to wrap at.
    const int textHeight = QFontMetrics(bubble.HintFont())
                               .boundingRect(QRect(0, 0, 334, 0), Qt::AlignCenter | Qt::TextWrapAnywhere, hint)
                               .height();
    const int h = textHeight + 82;
    EXPECT_EQ(bubble.size(), QSize(430, h)) << hint.toStdString();
    // The top at h - 50 and a height of 30 leave 20 pixels below. Across, 48 + 163 = 211, a gap of
    // 8 leads to 219, and 219 + 163 = 382 leaves 48 at the right.
    EXPECT_EQ(bubble.PrevButtonRect(), QRect(48, h - 50, 163, 30));
    EXPECT_EQ(bubble.NextButtonRect(), QRect(219, h - 50, 163, 30));
    EXPECT_EQ(resized.count(), 1);
  }
  NavigateWidget oneLine;
  oneLine.SetHintText("Cut the model");
  NavigateWidget wrapped;
  wrapped.SetHintText(longHint);
  NavigateWidget anywhere;
  anywhere.SetHintText(noBlanks);
  EXPECT_GT(wrapped.height(), oneLine.height());
  EXPECT_GT(anywhere.height(), oneLine.height());
}

TEST(NavigateWidget, ReleaseOverAButtonEmitsItsSignalWhateverItsStyle) {
  NavigateWidget bubble;
  bubble.SetPrevStepButtonState(1);
  bubble.SetNextStepButtonState(7);  // no fill: text only
  bubble.SetPrevStepButtonText("previous");
  bubble.SetNextStepButtonText("next");
  bubble.SetHintText("Choose the teeth to move");
  QSignalSpy prev(&bubble, &NavigateWidget::PressedPrevStepButton);
  QSignalSpy next(&bubble, &NavigateWidget::PressedNextStepButton);
  // Read after SetHintText, because the button rectangles are null until a hint has been set.
  const QPoint onNext = bubble.NextButtonRect().center();
  const QPoint onPrev = bubble.PrevButtonRect().center();
  // Pressed on the hint, released over "next".
  SendMouse(&bubble, QEvent::MouseButtonPress, QPoint(200, 25), Qt::LeftButton, Qt::LeftButton);
  SendMouse(&bubble, QEvent::MouseButtonRelease, onNext, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(prev.count(), 0);
  SendMouse(&bubble, QEvent::MouseButtonPress, onPrev, Qt::LeftButton, Qt::LeftButton);
  SendMouse(&bubble, QEvent::MouseButtonRelease, onPrev, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(prev.count(), 1);
  // A right button changes nothing.
  SendMouse(&bubble, QEvent::MouseButtonRelease, onNext, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(next.count(), 1);

  // The style-7 button has no fill: its pixels are the bubble's background
  // away from the text, while the style-1 button is filled.
  const QImage image = Grab(bubble);
  const QPoint nextCorner = bubble.NextButtonRect().topLeft() + QPoint(6, 6);
  const QPoint prevCorner = bubble.PrevButtonRect().topLeft() + QPoint(6, 6);
  EXPECT_EQ(QColor(image.pixel(nextCorner)), QColor(52, 63, 72));
  EXPECT_EQ(QColor(image.pixel(prevCorner)), QColor(86, 95, 103));
}

TEST(NavigateWidget, BeforeTheFirstHintNothingIsDrawnOrClickable) {
  NavigateWidget bubble;
  EXPECT_EQ(bubble.size(), QSize(430, 100));
  EXPECT_TRUE(bubble.PrevButtonRect().isNull());
  QSignalSpy next(&bubble, &NavigateWidget::PressedNextStepButton);
  QSignalSpy prev(&bubble, &NavigateWidget::PressedPrevStepButton);
  // At height 100 the buttons would start at y 50, so the last two points fall where they would
  // be. The point (0, 0) checks that a null rectangle at the origin is not hit.
  for (const QPoint& p : {QPoint(0, 0), QPoint(100, 65), QPoint(300, 65)}) {
    SendMouse(&bubble, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&bubble, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  EXPECT_EQ(next.count() + prev.count(), 0);
  // Only the background: where the buttons will be there is no button fill.
  const QImage image = Grab(bubble);
  EXPECT_EQ(QColor(image.pixel(300, 65)), QColor(52, 63, 72));
  EXPECT_EQ(QColor(image.pixel(100, 65)), QColor(52, 63, 72));
}

TEST(PictureLoopDisplayWidget, BarWidthTicksAndAnEmptyList) {
  PictureLoopDisplayWidget view;
  view.resize(400, 300);
  // No list: nothing of its own, no tick.
  EXPECT_FALSE(view.LoopTimer()->isActive());
  // Qt fills the window colour before the widget paints, so this colour survives where the widget
  // draws nothing. The probe at y 258 lies in the row of the marks: 300 - 54 + 12.
  view.setAutoFillBackground(true);
  QPalette palette = view.palette();
  palette.setColor(QPalette::Window, QColor(1, 2, 3));
  view.setPalette(palette);
  const QImage empty = Grab(view);
  EXPECT_EQ(QColor(empty.pixel(200, 258)), QColor(1, 2, 3));

  QPixmap red(40, 30);
  red.fill(Qt::red);
  QPixmap green(40, 30);
  green.fill(Qt::green);
  QPixmap blue(40, 30);
  blue.fill(Qt::blue);
  view.SetPixmapList({red});
  // One picture gives 48, the 32 wide current mark with 8 on each side. Two more pictures add 40,
  // which gives the 88 below.
  EXPECT_DOUBLE_EQ(view.GetIndicatorWidth(), 48);
  EXPECT_EQ(view.LoopTimer()->interval(), 6000);
  view.OnTimeout();
  EXPECT_EQ(view.CurrentIndex(), 0);

  view.SetPixmapList({red, green, blue});
  EXPECT_DOUBLE_EQ(view.GetIndicatorWidth(), 88);
  QImage shown = Grab(view);
  EXPECT_EQ(QColor(shown.pixel(20, 20)), QColor(Qt::red));
  // The current mark is a white pill at x0 + 8 .. x0 + 40 in the bar.
  const int x0 = static_cast<int>((400 - 88) * 0.5);
  EXPECT_EQ(QColor(shown.pixel(x0 + 24, 300 - 54 + 12)), QColor(Qt::white));
  view.OnTimeout();
  EXPECT_EQ(view.CurrentIndex(), 1);
  EXPECT_EQ(QColor(Grab(view).pixel(20, 20)), QColor(Qt::green));
  // Two ticks from index 1 go to 2 and then wrap to 0.
  view.OnTimeout();
  view.OnTimeout();
  EXPECT_EQ(view.CurrentIndex(), 0);
}

TEST(MainPageButton, FillsFollowHoverAndPressAndReturnAfterLeaving) {
  // Declared before its children so that it is destroyed after them. They then leave their parent
  // first; in the other order the window would delete objects that live on the stack.
  QWidget window;
  window.resize(600, 300);
  MainPageButton card("new patient", "Create case and new design", ":/images/btnNewCase.svg", &window);
  MainPageSettingButton setting("setting", "Language and storage...", ":/images/btnSetting.svg");
  setting.setParent(&window);
  card.move(10, 10);
  setting.move(10, 150);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(card.size(), QSize(384, 100));
  // Probed at (60, 90): below the icon, left of the text; the gradient runs
  // from y 0 to 100, so at y 90 it is 90 % of the way.
  const auto probe = [](QWidget& w) { return QColor(w.grab().toImage().pixel(60, 90)); };
  // Interpolates each channel and adds 0.5 so that the cut to int rounds. Normal green is 240 +
  // (226 - 240) * 0.9 = 227.4, which gives 227.
  const auto mix = [](QColor a, QColor b, double t) {
    return QColor(int(a.red() + (b.red() - a.red()) * t + 0.5), int(a.green() + (b.green() - a.green()) * t + 0.5),
                  int(a.blue() + (b.blue() - a.blue()) * t + 0.5));
  };
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
  };
  const QColor normal = mix(QColor(236, 240, 242), QColor(201, 226, 238), 0.9);
  const QColor hover = mix(QColor(255, 255, 255), QColor(213, 241, 255), 0.9);
  // The press darkens the hover fill by 211 / 255, and the 127 makes the integer division round.
  // Hover red is 217, so pressed red is (217 * 211 + 127) / 255 = 180.
  const QColor pressed((hover.red() * 211 + 127) / 255, (hover.green() * 211 + 127) / 255,
                       (hover.blue() * 211 + 127) / 255);
  EXPECT_TRUE(near(probe(card), normal)) << probe(card).name().toStdString();
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(&card, &enter);
  EXPECT_TRUE(near(probe(card), hover)) << probe(card).name().toStdString();
  SendMouse(&card, QEvent::MouseButtonPress, QPoint(60, 50), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(near(probe(card), pressed)) << probe(card).name().toStdString();
  // Released outside, then the pointer leaves: the normal fill again.
  SendMouse(&card, QEvent::MouseButtonRelease, QPoint(500, 250), Qt::LeftButton, Qt::NoButton);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&card, &leave);
  EXPECT_TRUE(near(probe(card), normal)) << probe(card).name().toStdString();

  EXPECT_TRUE(near(probe(setting), QColor(225, 233, 237)));
  QApplication::sendEvent(&setting, &enter);
  EXPECT_TRUE(near(probe(setting), QColor(255, 255, 255)));
}

TEST(HomeResources, EveryNamedPictureResolves) {
  // A QImage is null both when the resource name is missing and when its data cannot be decoded.
  // Resource names are case sensitive, so the capital in Ico_radio_checked matters.
  for (const char* name :
       {":/images/btnNewCase.svg", ":/images/btnPatientList.svg", ":/images/btnSetting.svg",
        ":/images/mainPageLogo.png", ":/images/bannerLoop1.png", ":/images/bannerLoop1_en.png",
        ":/images/patientLogo.png", ":/images/ico_popup_close.svg", ":/images/ico_zoom_out_bg.png",
        ":/images/ico_zoom_in_bg.png", ":/images/ico_slider_handle.svg", ":/images/Ico_radio_unchecked.png",
        ":/images/Ico_radio_checked.png", ":/images/btnLink.svg"}) {
    EXPECT_FALSE(QImage(name).isNull()) << name;
  }
}
