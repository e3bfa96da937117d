// The workbench's frame: its title bar's breadcrumb checked on the rendered
// pixels, the ways out of a case by the title bar and by the workbench, and
// the frame's size rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

#include "ActionManager.h"
#include "CurrentCaseStore.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "net/NetworkRequestFrame.h"
#include "tests/support/SyntheticCase.h"
#include "IniSetting.h"
#include "MainWindow.h"
#include "MainWindowFramelessWindow.h"
#include "MainWindowTitleBar.h"
#include "MainWindowTitleBarCenterWidget.h"
#include "MineProgressDialog.h"
#include "design/BoltonFramelessWidget.h"
#include "design/DesignPanelHost.h"
#include "tests/support/TestOutput.h"
#include "widgets/EventRelayWidgets.h"
#include "widgets/FramelessHitTest.h"
#include "workbench_fixture.h"

namespace {

// What a pixel of the title bar shows: its background, the blue of the circle
// and the arrows, or text (white, full or dim).
enum class Ink { Background, Blue, Text };

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorkbenchProcessState();
    MineProgressDialog::SetReportPauseMs(0);
    IniSetting::SetLanguage(1);
    frame_ = std::make_unique<MainWindowFramelessWindow>();
  }
  void TearDown() override {
    frame_.reset();
    ResetWorkbenchProcessState();
  }
  void ShowFrame() {
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  }
  MainWindowTitleBar* Bar() const { return frame_->GetTitleBar(); }
  MainWindowTitleBarCenterWidget* Centre() const { return Bar()->GetCenterWidget(); }

  // The title bar as drawn, and the classification of its pixels.
  QImage GrabBar() const { return Bar()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static Ink Classify(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    if (c == QColor(0x34, 0x3F, 0x48)) return Ink::Background;
    return c.blue() - c.red() > 40 ? Ink::Blue : Ink::Text;
  }
  // Leftmost x of the centre widget (bar coordinates) at or after `from`
  // holding `ink` in rows [top, bottom); -1 when none.
  int FirstInk(const QImage& image, Ink ink, int from, int top = 0, int bottom = 48) const {
    const int end = Centre()->x() + Centre()->width();
    for (int x = from; x < end; ++x)
      for (int y = top; y < bottom; ++y)
        if (Classify(image, x, y) == ink) return x;
    return -1;
  }

  std::unique_ptr<MainWindowFramelessWindow> frame_;
};

TEST_F(FrameTest, TheBreadcrumbIsEmptyUntilTheWorkbenchSendsARowAndAColumn) {
  ShowFrame();
  const QImage image = GrabBar();
  const int left = Centre()->x();
  EXPECT_EQ(FirstInk(image, Ink::Blue, left), -1);
  EXPECT_EQ(FirstInk(image, Ink::Text, left), -1);
  // Only one of the two set: still nothing.
  Centre()->SetRow(0);
  Centre()->repaint();
  EXPECT_EQ(FirstInk(GrabBar(), Ink::Text, left), -1);
}

TEST_F(FrameTest, TheCurrentStepHasTheCircleAndFullWhiteAndTheArrowsMoveAside) {
  ShowFrame();
  emit frame_->GetMainWindow()->SeTextRowAndColumn(0, 0);
  const QImage image = GrabBar();
  const int left = Centre()->x();
  const int x0 = left + Centre()->ContentStart(Centre()->width());
  const int f0 = Centre()->Advance(Centre()->Steps(0)[0]);
  const int h = Centre()->height();

  // Nothing before x0; the circle starts there.
  EXPECT_EQ(FirstInk(image, Ink::Blue, left), x0);
  for (int x = left; x < x0; ++x)
    for (int y = 0; y < h; ++y) ASSERT_EQ(Classify(image, x, y), Ink::Background) << x << "," << y;
  // The first text from x0 + 20 (within its side bearing), nothing between
  // the circle and there.
  const int text = FirstInk(image, Ink::Text, x0 + 12);
  EXPECT_GE(text, x0 + 20);
  EXPECT_LT(text, x0 + 24);
  // The first arrow: the dash starts one pixel into the 37 x 6 image at
  // x0 + f(0) + 28, in the arrows' rows only.
  const int arrowTop = (h - 6) / 2;
  const int arrow = FirstInk(image, Ink::Blue, x0 + 13, arrowTop, arrowTop + 6);
  EXPECT_GE(arrow, x0 + f0 + 28);
  EXPECT_LE(arrow, x0 + f0 + 30);
  EXPECT_EQ(FirstInk(image, Ink::Blue, x0 + 13, 0, arrowTop), -1) << "blue above the arrows' rows";
  // The current text is full white somewhere.
  bool white = false;
  for (int x = x0 + 20; x < x0 + 20 + f0 && !white; ++x)
    for (int y = 0; y < h && !white; ++y) white = image.pixelColor(x, y) == QColor(Qt::white);
  EXPECT_TRUE(white);
}

TEST_F(FrameTest, AColumnPastTheRowHighlightsNothing) {
  ShowFrame();
  struct Row {
    int row;
    int column;
  };
  for (const Row& r : {Row{0, 5}, Row{1, 3}, Row{2, 7}}) {
    emit frame_->GetMainWindow()->SeTextRowAndColumn(r.row, r.column);
    const QImage image = GrabBar();
    const int left = Centre()->x();
    const int x0 = left + Centre()->ContentStart(Centre()->width());
    const int f0 = Centre()->Advance(Centre()->Steps(r.row)[0]);
    // No circle: the first blue is the first arrow, at x0 + f(0) + 16.
    const int blue = FirstInk(image, Ink::Blue, left);
    EXPECT_GE(blue, x0 + f0 + 16) << r.row << "," << r.column;
    EXPECT_LE(blue, x0 + f0 + 18) << r.row << "," << r.column;
    // The texts start at x0 + 8 and are all dim: white at alpha 171 over the
    // bar never exceeds 190 in any channel.
    EXPECT_GE(FirstInk(image, Ink::Text, left), x0 + 8);
    int brightest = 0;
    for (int x = left; x < left + Centre()->width(); ++x)
      for (int y = 0; y < Centre()->height(); ++y)
        if (Classify(image, x, y) == Ink::Text) brightest = std::max(brightest, image.pixelColor(x, y).red());
    EXPECT_GT(brightest, 120) << r.row << "," << r.column;
    EXPECT_LE(brightest, 190) << r.row << "," << r.column;
  }
}

TEST_F(FrameTest, RestoringFromMaximisedGivesTheFrameSize) {
  ShowFrame();
  frame_->resize(1000, 650);
  frame_->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame_->isMaximized(); }, 30000));
  Bar()->MaxButton()->click();
  EXPECT_FALSE(frame_->isMaximized());
  EXPECT_EQ(frame_->size(), QSize(1440, 900));
}

TEST_F(FrameTest, TheBackLabelDoesNothingAndTheLogoLeavesTheCaseAfterTellingTheHomePage) {
  ShowFrame();
  MainWindow* window = frame_->GetMainWindow();
  frame_->onSubWidgetActive(SUB_WIDGET_SCHEME_LIST);
  QSignalSpy back(frame_.get(), &MainWindowFramelessWindow::returnPatientList);

  QTest::mouseClick(Bar()->GetBackLabel(), Qt::LeftButton);
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_EQ(back.count(), 0);

  // When the home page hears it, the frame is gone and the case not yet
  // cleared; right after, it is.
  bool hiddenWhenTold = false;
  bool clearedWhenTold = true;
  QObject::connect(frame_.get(), &MainWindowFramelessWindow::returnPatientList, [&] {
    hiddenWhenTold = !frame_->isVisible();
    clearedWhenTold = !window->ShowsSchemeListOnEnter();
  });
  QTest::mouseClick(Bar()->GetLogo(), Qt::LeftButton);
  EXPECT_EQ(back.count(), 1);
  EXPECT_TRUE(hiddenWhenTold);
  EXPECT_FALSE(clearedWhenTold);
  EXPECT_FALSE(window->ShowsSchemeListOnEnter());
}

TEST_F(FrameTest, TheWorkbenchAskingToLeaveHidesTheFrameWithoutTheClear) {
  ShowFrame();
  MainWindow* window = frame_->GetMainWindow();
  frame_->onSubWidgetActive(SUB_WIDGET_SCHEME_LIST);
  QSignalSpy back(frame_.get(), &MainWindowFramelessWindow::returnPatientList);
  emit window->triggerOnBackuptoCaselist();
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_EQ(back.count(), 1);
  EXPECT_TRUE(window->ShowsSchemeListOnEnter());
}

// Sees whether a window was still visible when the frame got its close.
class CloseWatcher : public QObject {
 public:
  explicit CloseWatcher(QWidget* watched) : m_watched(watched) {}
  bool sawWatchedVisible = true;
  bool closed = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      closed = true;
      sawWatchedVisible = m_watched->isVisible();
    }
    return false;
  }

 private:
  QWidget* m_watched;
};

TEST_F(FrameTest, CloseRunsTheWorkbenchsCloseBeforeTheFrameCloses) {
  ShowFrame();
  QWidget* bolton = frame_->GetMainWindow()->Design()->Bolton();
  bolton->show();
  CloseWatcher watcher(bolton);
  frame_->installEventFilter(&watcher);
  Bar()->CloseButton()->click();
  EXPECT_TRUE(watcher.closed);
  EXPECT_FALSE(watcher.sawWatchedVisible);
  EXPECT_FALSE(frame_->isVisible());
  frame_->removeEventFilter(&watcher);
}

TEST_F(FrameTest, TheBreadcrumbDragsTheFrameAndTheLogoAndLabelDoNot) {
  ShowFrame();
  const double dpr = frame_->devicePixelRatioF();
  const QRect frameRect = frame_->frameGeometry();
  const QRect physical(QPoint(int(frameRect.x() * dpr), int(frameRect.y() * dpr)),
                       QSize(int(frameRect.width() * dpr), int(frameRect.height() * dpr)));
  auto hitAt = [&](QWidget* widget, QPoint at) {
    const QPoint global = widget->mapToGlobal(at);
    return frame_->HitTest(QPoint(int(global.x() * dpr), int(global.y() * dpr)), physical);
  };
  struct Row {
    const char* what;
    QWidget* widget;
    QPoint at;
    int expected;
  };
  const Row rows[] = {
      {"breadcrumb", Centre(), QPoint(Centre()->width() / 2, 24), kHitCaption},
      {"breadcrumb edge", Centre(), QPoint(3, 40), kHitCaption},
      {"logo", Bar()->GetLogo(), QPoint(16, 16), kHitNone},
      {"back label", Bar()->GetBackLabel(), QPoint(5, 5), kHitNone},
      {"close button", Bar()->CloseButton(), QPoint(24, 24), kHitNone},
  };
  for (const Row& row : rows) EXPECT_EQ(hitAt(row.widget, row.at), row.expected) << row.what;
}

TEST_F(FrameTest, ScreenshotsOfTheFrameInBothLanguages) {
  struct Shot {
    int language;
    int row;
    int column;
    const char* name;
    const char* back;
  };
  const Shot shots[] = {{1, 0, 2, "frame_en_row0_col2", " back"},
                        {1, 1, 0, "frame_en_row1_col0", " back"},
                        {0, 0, 2, "frame_zh_row0_col2", " 返回"},
                        {0, 1, 0, "frame_zh_row1_col0", " 返回"}};
  // A designed case for the workbench to hold.
  const std::string root = molvra::test::MakeTempDir("frame-shots");
  {
    MolvraData data;
    molvra::test::BuildSyntheticCase(data, root + "/F1", "F1", molvra::test::SyntheticCaseOptions());
    MouthObject* mouth = data.GetMouthObject();
    ASSERT_TRUE(mouth->SaveRtdFile() && mouth->SaveTeethTypeData() && mouth->SaveAngleCalBowData() &&
                mouth->SaveCmvCreateTeethBase() && mouth->SaveEnvironmentStateBeforeClose());
  }
  // The case requests find no server and store nothing.
  NetworkRequestFrame::SetRequestTimeoutMs(2000);
  for (const Shot& shot : shots) {
    IniSetting::SetLanguage(shot.language);
    frame_.reset();
    ResetWorkbenchProcessState();
    frame_ = std::make_unique<MainWindowFramelessWindow>();
    ShowFrame();
    CurrentCaseStore::GetInstance().SetCaseId("F1");
    frame_->EnterCaseDividing(QString::fromStdString(root + "/F1"));
    emit frame_->GetMainWindow()->SeTextRowAndColumn(shot.row, shot.column);
    QTest::qWait(50);
    const QImage image = frame_->grab().toImage();
    image.save(QString::fromStdString(molvra::test::OutputDir()) + "/" + shot.name + ".png");
    EXPECT_EQ(Bar()->GetBackLabel()->text(), QString::fromUtf8(shot.back));
    // The bar is dark, 48 high, across the top; the circle marks the chosen
    // step: the first blue lies at the current text's place.
    EXPECT_EQ(Bar()->height(), 48);
    EXPECT_EQ(Bar()->geometry().topLeft(), QPoint(0, 0));
    const QImage bar = GrabBar();
    const int left = Centre()->x();
    const int x0 = left + Centre()->ContentStart(Centre()->width());
    int circle = x0;
    for (int j = 0; j < shot.column; ++j) circle += Centre()->Advance(Centre()->Steps(shot.row)[j]) + 53;
    EXPECT_EQ(FirstInk(bar, Ink::Blue, circle, (48 - 12) / 2, (48 + 12) / 2), circle) << shot.name;
    // The case is in the view below the bar: its middle row is not all one colour.
    const int middle = (image.height() + 48) / 2;
    int differing = 0;
    for (int x = image.width() / 4; x < 3 * image.width() / 4; x += 4)
      differing += image.pixelColor(x, middle) != image.pixelColor(image.width() - 5, image.height() - 5);
    EXPECT_GT(differing, 10) << shot.name;
  }
  NetworkRequestFrame::SetRequestTimeoutMs(60000);
  std::filesystem::remove_all(root);
}

}  // namespace
