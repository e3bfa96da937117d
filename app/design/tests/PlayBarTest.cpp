// The painted plan timeline of one jaw, driven with the mouse as a user
// would: the stages it asks for, its node popup, read-only and plan-less
// faces, and what the picture shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ActionManager.h"
#include "IniSetting.h"
#include "design/StepDisplayFramelessWidget.h"
#include "design/TreatmentPlayBarWidget.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Colours that the painted bar is compared with exactly: the part up to the current stage, and the
// bare track beyond it.
const QColor kProgress(30, 166, 237);
const QColor kTrack(120, 131, 138);

class PlayBarTest : public ::testing::Test {
 protected:
  // The language and the actions are process-wide, so the old language is kept for TearDown and
  // all actions are unchecked. A tool left checked by an earlier test can make a right click do
  // nothing, as one of the tests below shows.
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(1);
    ActionManager::GetInstance()->UncheckAll();
    bar = std::make_unique<TreatmentPlayBarWidget>(true);
    // A fixed size, because several tests use literal pixel positions on the bar.
    bar->resize(800, 108);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
  }
  // The bar goes first, then the shared state is put back. The step display is a single shared
  // window, and left open it would silence right clicks in later tests.
  void TearDown() override {
    bar.reset();
    ActionManager::GetInstance()->UncheckAll();
    StepDisplayFramelessWidget::GetInstance()->hide();
    IniSetting::SetLanguage(m_language);
  }
  // A plan of 20 stages with nodes at 5, 10 and 20, shown at `current`.
  void Plan(int current = 0) {
    // State 1 is the bar with a plan. A test that skips this helper gets the plan-less face
    // instead.
    bar->SetPlanState(1);
    bar->SetTotalStep(20, false);
    bar->SetNodes(NodesFromStepMap({{0, 0}, {1, 5}, {2, 10}, {3, 20}}));
    bar->SetCurrentStep(current, 0);
    Paint();
  }
  // Renders at once, without waiting for a paint event. The image has the size of the bar, so its
  // pixels and the widget's coordinates are the same.
  QImage Paint() {
    QImage image(bar->size(), QImage::Format_ARGB32);
    bar->render(&image);
    return image;
  }
  int H() const { return bar->height(); }
  // A point on the flag of a stage, 40 pixels above the bottom edge. At the fixture's height of
  // 108 this is y = 68, while the track is sampled at H() - 20 = 88.
  QPoint Flag(int step) const { return QPoint(static_cast<int>(bar->StageX(step)), H() - 40); }
  // A pointer move as the window system delivers it, button or not.
  void Move(const QPoint& p, Qt::MouseButtons buttons = Qt::NoButton) {
    // A move has no button that caused it, so that argument is NoButton. The buttons held during a
    // drag go in the last argument.
    SendMouse(bar.get(), QEvent::MouseMove, p, Qt::NoButton, buttons);
  }
  void Click(const QPoint& p, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(bar.get(), button, Qt::NoModifier, p);
    QTest::mouseRelease(bar.get(), button, Qt::NoModifier, p);
  }
  // The popup that a right click opens, handed to `act` while it is open.
  void WithMenu(const QPoint& flag, std::function<void(QWidget*)> act) {
    bool opened = false;
    // The timer is armed before the click because the click does not return while the menu is
    // open: the menu runs its own event loop, in which this callback fires. The captured
    // references stay valid for the same reason.
    QTimer::singleShot(50, [&] {
      QWidget* popup = QApplication::activePopupWidget();
      // Without a popup `opened` stays false, and the check after the click reports it.
      if (!popup) return;
      opened = true;
      act(popup);
      // `act` may already have closed the menu by pressing one of its buttons, so the popup is
      // asked for again. A menu left open would keep the click from returning.
      if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    });
    Click(flag, Qt::RightButton);
    EXPECT_TRUE(opened);
  }
  // The stage is the first argument of the signals given here, so the list shows both the values
  // and their order.
  static std::vector<int> Steps(const QSignalSpy& spy) {
    std::vector<int> steps;
    for (const QList<QVariant>& args : spy) steps.push_back(args.at(0).toInt());
    return steps;
  }

  std::unique_ptr<TreatmentPlayBarWidget> bar;

 private:
  int m_language = -1;
};

TEST_F(PlayBarTest, TheButtonsAskForStagesInsideThePlan) {
  Plan(0);
  QSignalSpy steps(bar.get(), &TreatmentPlayBarWidget::TriggerOnCurrentStep);
  Click({60, H() - 20});                  // origin
  // Previous at stage 0 still sends a request, but for stage 0 and not -1. Likewise, next at stage
  // 20 asks for 20 again, which makes the expected list 0, 0, 20.
  Click({bar->width() - 124, H() - 21});  // previous at stage 0
  bar->SetCurrentStep(20, 0);
  Paint();
  Click({bar->width() - 60, H() - 21});  // next at the last stage
  EXPECT_EQ(Steps(steps), (std::vector<int>{0, 0, 20}));

  bar->SetCurrentStep(25, 0);
  EXPECT_EQ(bar->GetCurrentStep(), 20);  // the counter reads 20/20

  QSignalSpy totals(bar.get(), &TreatmentPlayBarWidget::triggerOnTotalStep);
  // A total of 0 is refused: no signal goes out and the earlier total of 20 stays.
  bar->SetTotalStep(0, true);
  EXPECT_EQ(totals.count(), 0);
  EXPECT_EQ(bar->GetTotalStep(), 20);
}

TEST_F(PlayBarTest, TheProgressEndsSquareAtTheStageAndRoundAtTheEnd) {
  Plan(7);
  QImage image = Paint();
  const int y = H() - 20;
  EXPECT_EQ(image.pixelColor(static_cast<int>(bar->StageX(3)), y), kProgress);
  // One pixel before the stage is filled and two pixels after it is bare, which pins the edge to
  // the stage itself and leaves no room for a rounded end.
  EXPECT_EQ(image.pixelColor(static_cast<int>(bar->StageX(7)) - 1, y), kProgress);
  EXPECT_EQ(image.pixelColor(static_cast<int>(bar->StageX(7)) + 2, y), kTrack);
  // Stage 0: only the track.
  bar->SetCurrentStep(0, 0);
  image = Paint();
  EXPECT_EQ(image.pixelColor(static_cast<int>(bar->StageX(3)), y), kTrack);
  // At the end the corners of both ends are cut.
  bar->SetCurrentStep(20, 0);
  image = Paint();
  // The right end of the track at stage 20, from which the samples near that end are measured.
  const int right = static_cast<int>(bar->StageX(20));
  EXPECT_EQ(image.pixelColor(140, y), kProgress);
  EXPECT_EQ(image.pixelColor(right - 4, y), kProgress);
  // Two pixels higher and closer to the end than the filled samples above, which is where a
  // rounded corner cuts the fill away.
  EXPECT_NE(image.pixelColor(136, H() - 22), kProgress);
  EXPECT_NE(image.pixelColor(right - 1, H() - 22), kProgress);
}

TEST_F(PlayBarTest, TheLastNodeCanOnlyBeChangedOthersAlsoAddedOrDeleted) {
  Plan(0);
  // With add and remove hidden, the item is 43 pixels high instead of the 103 checked for the flag
  // at 5.
  WithMenu(Flag(20), [](QWidget* popup) {
    auto* item = popup->findChild<TreamentPlayMenuWidget*>();
    // Returns from the lambda only. WithMenu then still closes the popup, so a failure here does
    // not leave the menu open.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->size(), QSize(64, 43));
    EXPECT_TRUE(item->findChild<QPushButton*>("btnAdd")->isHidden());
    EXPECT_TRUE(item->findChild<QPushButton*>("btnRemove")->isHidden());
    EXPECT_EQ(item->findChild<QPushButton*>("btnModify")->text(), "change");
  });
  WithMenu(Flag(5), [](QWidget* popup) {
    auto* item = popup->findChild<TreamentPlayMenuWidget*>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->size(), QSize(64, 103));
  });
}

TEST_F(PlayBarTest, TheThirdFlagsMenuSelectsEditsAndRemovesIt) {
  Plan(0);
  // Two flags at 5 and 10, then a third at 15 so that the last stage keeps its own.
  bar->SetNodes(NodesFromStepMap({{1, 5}, {2, 10}, {3, 15}, {4, 20}}));
  QSignalSpy selected(bar.get(), &TreatmentPlayBarWidget::SelectedNode);
  QSignalSpy edit(bar.get(), &TreatmentPlayBarWidget::EditNode);
  QSignalSpy removed(bar.get(), &TreatmentPlayBarWidget::RemoveNode);
  QSignalSpy steps(bar.get(), &TreatmentPlayBarWidget::TriggerOnCurrentStep);
  WithMenu(Flag(15), [](QWidget* popup) { popup->findChild<QPushButton*>("btnModify")->click(); });
  ASSERT_EQ(selected.count(), 1);
  // The two numberings differ: SelectedNode carries the zero-based index 2 with stage 15, while
  // EditNode and RemoveNode carry 3, counted from one.
  EXPECT_EQ(selected.at(0), (QList<QVariant>{2, 15}));
  ASSERT_EQ(edit.count(), 1);
  EXPECT_EQ(edit.at(0).at(0).toInt(), 3);
  EXPECT_EQ(Steps(steps), (std::vector<int>{15}));
  EXPECT_TRUE(bar->GetNodes()[2].selected);

  WithMenu(Flag(15), [](QWidget* popup) { popup->findChild<QPushButton*>("btnRemove")->click(); });
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(0).toInt(), 3);
  ASSERT_EQ(bar->GetNodes().size(), 3);
  // The bar drops the node from its own list, so the one at stage 20 moves from index 3 to index
  // 2.
  EXPECT_EQ(bar->GetNodes()[2].step, 20);
}

TEST_F(PlayBarTest, AReadOnlyBarShowsTheNodeStageButOpensNoMenuAndOffersNoNewNode) {
  Plan(3);
  bar->SetReadOnly(true);
  QSignalSpy steps(bar.get(), &TreatmentPlayBarWidget::TriggerOnCurrentStep);
  // Watches for a menu that must not appear. Should one open, it is closed here, since otherwise
  // the click below would wait for it and the test would hang.
  QTimer::singleShot(50, [] {
    if (QApplication::activePopupWidget()) {
      ADD_FAILURE() << "a menu opened";
      QApplication::activePopupWidget()->close();
    }
  });
  Click(Flag(10), Qt::RightButton);
  // Longer than the 50 ms of the timer, so the watch has run before the results are judged.
  QTest::qWait(80);
  // Read-only blocks the menu but not the request: the right click still asks for the stage of the
  // flag.
  EXPECT_EQ(Steps(steps), (std::vector<int>{10}));
  Click({300, 10});  // any release
  EXPECT_FALSE(bar->IsAddNodeShown());
}

TEST_F(PlayBarTest, ARightClickWhileTheStepDisplayOrTheAttachmentToolIsOpenDoesNothing) {
  Plan(0);
  QSignalSpy steps(bar.get(), &TreatmentPlayBarWidget::TriggerOnCurrentStep);
  // First case: the shared step display is open. It is hidden again before the second case, so
  // that the checked action 7 is then the only thing holding the click back.
  StepDisplayFramelessWidget::GetInstance()->show();
  Click(Flag(10), Qt::RightButton);
  StepDisplayFramelessWidget::GetInstance()->hide();
  ActionManager::GetInstance()->GetAction(7)->setChecked(true);
  Click(Flag(10), Qt::RightButton);
  EXPECT_EQ(steps.count(), 0);
}

TEST_F(PlayBarTest, DraggingAlongTheTrackAsksForEachNewStageOnce) {
  Plan(0);
  QSignalSpy steps(bar.get(), &TreatmentPlayBarWidget::TriggerOnCurrentStep);
  const int y = H() - 20;
  Move({static_cast<int>(bar->StageX(2)), y});  // the pointer arrives first
  EXPECT_EQ(steps.count(), 0);                  // hovering asks for nothing
  QTest::mousePress(bar.get(), Qt::LeftButton, Qt::NoModifier, {static_cast<int>(bar->StageX(2)), y});
  // The pointer moves 4 pixels at a time with the button held. Moves that stay on the same stage
  // must not repeat its request.
  for (int x = static_cast<int>(bar->StageX(2)); x <= static_cast<int>(bar->StageX(6)); x += 4)
    Move({x, y}, Qt::LeftButton);
  QTest::mouseRelease(bar.get(), Qt::LeftButton, Qt::NoModifier, {static_cast<int>(bar->StageX(6)), y});
  // Stage 2 comes from the start of the drag, and the release on stage 6 adds no second 6.
  EXPECT_EQ(Steps(steps), (std::vector<int>{2, 3, 4, 5, 6}));
}

TEST_F(PlayBarTest, WithoutAPlanOnlyTheCreateButtonSpeaks) {
  // Plan() is not called in this test, so the bar keeps the state it was built with.
  Paint();
  QSignalSpy steps(bar.get(), &TreatmentPlayBarWidget::TriggerOnCurrentStep);
  QSignalSpy targets(bar.get(), &TreatmentPlayBarWidget::triggerOnTargetStep);
  QSignalSpy create(bar.get(), &TreatmentPlayBarWidget::ClickBtnCreateScheme);
  const QColor before = Paint().pixelColor(45, H() - 20);
  Move({45, H() - 20});
  EXPECT_NE(Paint().pixelColor(45, H() - 20), before);  // origin lights up
  Click({45, H() - 20});
  Click({110, H() - 20});
  // Neither signal may fire at either point, so one sum that must be 0 covers both.
  EXPECT_EQ(steps.count() + targets.count(), 0);
  // Pressed elsewhere, released over the create button.
  QTest::mousePress(bar.get(), Qt::LeftButton, Qt::NoModifier, {300, H() - 20});
  QTest::mouseRelease(bar.get(), Qt::LeftButton, Qt::NoModifier, {bar->width() - 56, H() - 20});
  // The release position decides: a press that began on the track still counts as a click on the
  // create button.
  EXPECT_EQ(create.count(), 1);
}

}  // namespace
