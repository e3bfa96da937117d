// The playback strip on the real plan block of a synthetic case: playing both
// jaws on one counter, the queued bar requests, plan names, creating and
// loading plans, and what the strip shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include "ActionManager.h"
#include "IniSetting.h"
#include "core/CoordinateSystem.h"
#include "core/FunctionBlockManager.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothObject.h"
#include "design/TreatmentPlayBarWidget.h"
#include "design/TreatmentPlayWidget.h"
#include "movement/MoveToothFB.h"
#include "plan/TreatmentPlanFB.h"
#include "tests/support/OffscreenView.h"
#include "tests/support/SyntheticMovementCase.h"
#include "tests/support/TestOutput.h"
#include "widgets/MessageBoxFramelessWidget.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// Collects one argument of each recorded emission as a number. `argument` is needed for signals
// such as TriggerStepUpdated, which carries the stage second.
std::vector<int> Ints(const QSignalSpy& spy, int argument = 0) {
  std::vector<int> values;
  for (const QList<QVariant>& args : spy) values.push_back(args.at(argument).toInt());
  return values;
}

// Both ends are included, so Range(0, 20) has 21 values. A first value above the last gives an
// empty list.
std::vector<int> Range(int first, int last) {
  std::vector<int> values;
  for (int k = first; k <= last; ++k) values.push_back(k);
  return values;
}

class PlaybackTest : public ::testing::Test {
 protected:
  // Brings up the whole chain in order: the shared manager gets its render window and data, a case
  // is built on disk, the plan block is opened, and only then is the strip created to work on it.
  // Language 0 is why the plan names below are Chinese.
  void SetUp() override {
    m_language = IniSetting::GetLanguage();
    IniSetting::SetLanguage(0);
    ActionManager::GetInstance()->UncheckAll();
    manager->SetRenderWindowManager(&molvra::test::OffscreenView::Shared().render);
    manager->SetMolvraData(&data);
    root = molvra::test::MakeTempDir("playback");
    molvra::test::MovementCaseOptions options;
    options.toothResolution = 2;
    molvra::test::BuildMovementCase(data, root, "case_playback", options);
    mouth = data.GetMouthObject();
    // Puts each existing tooth back to an unmoved state, so that only a later Shift counts as
    // movement. Teeth the case lacks come back null and are skipped.
    for (ToothID id : GetToothIDsOfArch(kBothArch))
      if (ToothObject* tooth = mouth->GetToothObject(id)) tooth->GetCoordinateSystem()->ResetTransform();
    plan = dynamic_cast<TreatmentPlanFB*>(manager->GetFunctionBlock(FB_TREATMENT_PLAN));
    // The rest of SetUp and the tests use this pointer unchecked, so a missing or differently
    // typed block has to stop here.
    ASSERT_NE(plan, nullptr);
    plan->InitFunctionBlock();
    plan->OpenFunctionBlock();
    strip = std::make_unique<TreatmentPlayWidget>();
    strip->resize(800, 108);
    strip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    strip->ResetWidget();
    // Lets the requests queued by the reset arrive now and not in the middle of a test.
    Spin();
  }
  // The reverse of SetUp. The strip goes while the plan block still has its case. The case is then
  // closed and the manager's pointers cleared, because the manager is shared and would otherwise
  // keep the address of `data`, which dies with the fixture.
  void TearDown() override {
    strip.reset();
    manager->CloseCaseData();
    manager->SetMolvraData(nullptr);
    manager->SetRenderWindowManager(nullptr);
    ActionManager::GetInstance()->UncheckAll();
    IniSetting::SetLanguage(m_language);
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(root, ec);
  }

  // Lets the queued bar requests arrive.
  static void Spin() {
    // Several rounds, because handling one queued request may post another.
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
  }
  // Adds mm to the x translation, the element at row 0, column 3. It works on a copy and hands
  // that back through SetMatrix. It starts from the current matrix, so repeated shifts add up.
  void Shift(ToothID id, double mm) {
    CoordinateSystem* frame = mouth->GetToothObject(id)->GetCoordinateSystem();
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(frame->GetMatrix());
    m->SetElement(0, 3, m->GetElement(0, 3) + mm);
    frame->SetMatrix(m);
  }
  // A plan of the jaw under the name, one tooth moved mm: ceil(mm / 0.25) stages.
  void MakePlan(ArchType arch, const std::string& name, double mm) {
    plan->SetTreatmentPlaneName(name);
    // One tooth stands for each jaw: 8 for the upper, 24 for the lower. Its shift alone sets the
    // number of stages: 1.9 mm gives 1.9 / 0.25 = 7.6, rounded up to 8.
    Shift(arch == kUpperArch ? 8 : 24, mm);
    // The block returns the name it really used, which can differ if the requested one is taken. A
    // failed assertion leaves this helper only, and the calling test goes on.
    ASSERT_EQ(plan->CreateFinalStateTp(arch), name);
  }
  // Upper 20 stages, lower 12, loaded into the strip.
  void LoadTwentyAndTwelve() {
    // 4.9 / 0.25 = 19.6 gives 20 stages, and 2.9 / 0.25 = 11.6 gives 12. The same name puts both
    // jaws into one plan.
    MakePlan(kUpperArch, "方案1", 4.9);
    MakePlan(kLowerArch, "方案1", 2.9);
    ASSERT_EQ(plan->GetPlanStepNum(kUpperArch), 20);
    ASSERT_EQ(plan->GetPlanStepNum(kLowerArch), 12);
    // The argument sets read-only, so the bars stay editable here.
    strip->UpdateScheme(false);
    Spin();
  }
  // Plays until the clock stops by itself.
  void PlayToTheEnd() {
    // The spy sees only what is emitted from now on, so call this while playback is running. From
    // 0 to 20 there are 21 ticks of 300 ms, about 6.3 seconds, which leaves ample room in the 20
    // second limit.
    QSignalSpy stopped(strip.get(), &TreatmentPlayWidget::PlaybackStopped);
    ASSERT_TRUE(stopped.wait(20000));
  }
  void Screenshot(const QString& name) { SaveScreenshot(*strip, name); }

  FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
  // Held by value, so it lives until the fixture is destroyed, after TearDown has taken its
  // address out of the manager.
  MolvraData data;
  MouthObject* mouth = nullptr;
  TreatmentPlanFB* plan = nullptr;
  std::unique_ptr<TreatmentPlayWidget> strip;
  std::string root;

 private:
  int m_language = -1;
};

// A jaw whose plan has one stage does not cut the strip short of the other
// jaw's end.
TEST_F(PlaybackTest, AOneStagePlanKeepsTheOtherJawsEnd) {
  MakePlan(kUpperArch, "方案1", 4.9);
  MakePlan(kLowerArch, "方案1", 0.2);
  // 0.2 / 0.25 = 0.8, rounded up to a single stage.
  ASSERT_EQ(plan->GetPlanStepNum(kLowerArch), 1);
  strip->UpdateScheme(false);
  Spin();
  EXPECT_EQ(strip->GetTotalStep(), 20);
  EXPECT_EQ(strip->GetCurrentStep(), 20);
}

TEST_F(PlaybackTest, BothJawsPlayOnOneCounterToTheLongerPlansEnd) {
  LoadTwentyAndTwelve();
  EXPECT_EQ(strip->GetTotalStep(), 20);
  EXPECT_EQ(strip->GetCurrentStep(), 20);  // a loaded plan shows its last stage
  // Emits the bar's signal in place of a mouse click. The strip receives it through the event
  // queue, so Spin has to run before the effect can be checked.
  emit strip->UpperBar()->TriggerOnCurrentStep(0);
  Spin();
  ASSERT_EQ(strip->GetCurrentStep(), 0);

  QSignalSpy sent(strip.get(), &TreatmentPlayWidget::SendStep);
  QSignalSpy updated(strip.get(), &TreatmentPlayWidget::TriggerStepUpdated);
  QSignalSpy last(strip.get(), &TreatmentPlayWidget::triggerOnLastStep);
  emit strip->UpperBar()->StartPlay();
  Spin();
  EXPECT_EQ(strip->PlayInterval(), 300);
  PlayToTheEnd();
  // The stage on view when play starts is sent as well, so the run has 21 entries and not 20.
  EXPECT_EQ(Ints(sent), Range(0, 20));
  EXPECT_EQ(Ints(last), Range(0, 20));
  EXPECT_EQ(Ints(updated, 1), Range(0, 20));
  // The lower jaw stops at its own last stage, 12, in the bar and in the plan block, while the
  // shared counter runs on to 20.
  EXPECT_EQ(strip->LowerBar()->GetCurrentStep(), 12);
  EXPECT_EQ(strip->UpperBar()->GetCurrentStep(), 20);
  EXPECT_EQ(plan->GetCurrentStep(kLowerArch), 12);
  EXPECT_FALSE(strip->UpperBar()->IsPlaying());

  // At the end, play starts again from 0.
  sent.clear();
  emit strip->UpperBar()->StartPlay();
  Spin();
  ASSERT_TRUE(sent.wait(2000));
  // Stopped by hand, so that further ticks do not mix with the next part.
  strip->StopPlay();
  EXPECT_EQ(Ints(sent).front(), 0);

  // In the middle, the stage on view is shown again first.
  emit strip->LowerBar()->TriggerOnCurrentStep(7);
  Spin();
  sent.clear();
  emit strip->LowerBar()->StartPlay();
  Spin();
  ASSERT_TRUE(sent.wait(2000));
  // wait() only notices a new emission. The size is tested first, because the second stage may
  // have arrived already.
  ASSERT_TRUE(sent.size() >= 2 || sent.wait(2000));
  strip->StopPlay();
  EXPECT_EQ(Ints(sent)[0], 7);
  EXPECT_EQ(Ints(sent)[1], 8);
}

TEST_F(PlaybackTest, APlayAfterAResetStopsOnItsFirstTick) {
  LoadTwentyAndTwelve();
  // After the reset the strip has nothing to play although the block still holds the plans. Play
  // therefore ends with PlaybackStopped and sends no stage.
  strip->ResetWidget();
  Spin();
  QSignalSpy sent(strip.get(), &TreatmentPlayWidget::SendStep);
  QSignalSpy stopped(strip.get(), &TreatmentPlayWidget::PlaybackStopped);
  emit strip->UpperBar()->StartPlay();
  Spin();
  ASSERT_TRUE(stopped.wait(2000));
  EXPECT_EQ(sent.count(), 0);
  EXPECT_FALSE(strip->IsPlaying());
}

TEST_F(PlaybackTest, APlanOfOneStageGoesToStageZero) {
  MakePlan(kUpperArch, "方案1", 0.2);
  ASSERT_EQ(plan->GetPlanStepNum(kUpperArch), 1);
  // Set up before the plan is loaded, because the stage is sent during loading.
  QSignalSpy sent(strip.get(), &TreatmentPlayWidget::SendStep);
  strip->UpdateScheme(false);
  Spin();
  // Unlike longer plans, which open at their last stage, a lone plan of one stage opens at 0 and
  // not at 1.
  EXPECT_EQ(Ints(sent), std::vector<int>{0});
}

TEST_F(PlaybackTest, TheProposedNameSkipsNamesInUse) {
  MakePlan(kUpperArch, "方案2", 1.0);
  // The first upper plan is closed so that a second one can be made for the same jaw.
  plan->CloseTreatment(kUpperArch, false);
  MakePlan(kUpperArch, "方案3", 1.0);
  strip->SetSchemeName();
  // 方案1 is free but is not proposed, so gaps lower down are not filled. With two plans present the
  // result is 4, because 3 is taken.
  EXPECT_EQ(strip->GetSchemeName(), "方案4");

  IniSetting::SetLanguage(1);
  TreatmentPlayWidget english;
  english.SetSchemeName();
  // The same two plans exist, but neither has the English name plan3, so nothing has to be
  // skipped.
  EXPECT_EQ(english.GetSchemeName(), "plan3");
}

// The name the strip proposed came to hold another upper plan meanwhile: the
// block makes the new plan under the next free name, and the strip follows
// it, so that the lower jaw's plan joins the plan just made.
TEST_F(PlaybackTest, TheOtherJawJoinsThePlanJustMadeUnderTheNameTheBlockGaveIt) {
  strip->SetSchemeName();
  ASSERT_EQ(strip->GetSchemeName(), "方案1");
  // Takes the proposed name directly through the block, without the strip being told.
  MakePlan(kUpperArch, "方案1", 1.0);
  plan->CloseTreatment(kUpperArch, false);
  emit strip->UpperBar()->ClickBtnCreateScheme();
  Spin();
  Shift(8, 0.5);
  strip->CreateDefaultScheme();
  Spin();
  ASSERT_EQ(plan->GetTreatmentPlaneName(), "方案2");
  // The strip has given up its own proposal 方案1 for the name the block chose. The lower jaw's plan
  // below depends on this.
  EXPECT_EQ(strip->GetSchemeName().toStdString(), "方案2");

  emit strip->LowerBar()->ClickBtnCreateScheme();
  Spin();
  Shift(24, 1.0);
  strip->CreateDefaultScheme();
  Spin();
  ASSERT_GT(plan->GetPlanStepNum(kLowerArch), 0);
  EXPECT_EQ(plan->GetTreatmentPlaneName(), "方案2");
  std::vector<FileInfoToUI> plans;
  plan->UpdateTreatmentList(plans);
  // Two plans and not three: the lower jaw was added to 方案2 instead of starting a plan of its own.
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[0].name, "方案1");
  EXPECT_EQ(plans[1].name, "方案2");
}

TEST_F(PlaybackTest, ANewNodeOnEqualCountsLeadsTheStepPanelFromTheLowerBarOnly) {
  // 1.9 mm gives 8 stages in each jaw, which is the equal count this case needs.
  MakePlan(kUpperArch, "方案1", 1.9);
  MakePlan(kLowerArch, "方案1", 1.9);
  strip->UpdateScheme(false);
  Spin();
  QSignalSpy sent(strip.get(), &TreatmentPlayWidget::SendStep);
  QSignalSpy jaw(strip.get(), &TreatmentPlayWidget::SendIsUpper);
  QSignalSpy panel(strip.get(), &TreatmentPlayWidget::ShowStepAdjustWidget);
  emit strip->UpperBar()->AddNode(3);
  Spin();
  // The upper request sets the jaw under edit but sends no stage. The same request from the lower
  // bar sends stage 3.
  EXPECT_EQ(sent.count(), 0);
  EXPECT_EQ(plan->GetEditState(), 0);
  EXPECT_EQ(plan->GetEditArch(), kUpperArch);
  emit strip->LowerBar()->AddNode(3);
  Spin();
  EXPECT_EQ(Ints(sent), std::vector<int>{3});
  // Both requests announce their jaw and both show the panel. Only the stage is limited to the
  // lower bar.
  ASSERT_EQ(jaw.count(), 2);
  EXPECT_TRUE(jaw.at(0).at(0).toBool());
  EXPECT_FALSE(jaw.at(1).at(0).toBool());
  EXPECT_EQ(panel.count(), 2);
}

TEST_F(PlaybackTest, CreatingAPlanWithoutAMovedToothOnlyWarns) {
  // Unmoved, and moved there and back with a round-off left in the matrix.
  for (const double residue : {0.0, 1e-9}) {
    // Adds the residue to any failure message, so it is clear which of the two passes failed.
    SCOPED_TRACE(residue);
    Shift(8, residue);
    // These three signals belong to a plan that was made. Their sum is checked to be 0 after the
    // warning.
    QSignalSpy loaded(strip.get(), &TreatmentPlayWidget::schemeLoaded);
    QSignalSpy totals(strip.get(), &TreatmentPlayWidget::TotalStepInit);
    QSignalSpy listed(strip.get(), &TreatmentPlayWidget::updateSchemeList);
    QString title, text;
    QSize size;
    // Looks for the box until it is up, then reads and closes it.
    QTimer poll;
    // The warning box blocks CreateDefaultScheme until it is closed, so it has to be read and
    // closed from a timer that runs inside the box's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      MessageBoxFramelessWidget* box = nullptr;
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<MessageBoxFramelessWidget*>(window); shown && shown->isVisible()) box = shown;
      if (!box) return;
      // Stopped before the box is closed, so that the callback does not run again for the same
      // box.
      poll.stop();
      size = box->size();
      for (QLabel* label : box->findChildren<QLabel*>()) {
        // Labels are recognised by their text alone. If the wording is not found, the string stays
        // empty and the comparison below fails. The wording is English even though the fixture
        // sets language 0.
        if (label->text() == "Warning") title = label->text();
        if (label->text() == "Teeth haven't been moved yet!") text = label->text();
      }
      // Ends the box, which lets CreateDefaultScheme return.
      box->done(0);
    });
    poll.start(20);
    strip->CreateDefaultScheme();
    EXPECT_EQ(size, QSize(420, 220));
    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(text, "Teeth haven't been moved yet!");
    EXPECT_EQ(loaded.count() + totals.count() + listed.count(), 0);
    EXPECT_FALSE(plan->GetTreatmentIsOpen(kUpperArch));
    EXPECT_EQ(plan->GetPlanStepNum(kUpperArch), 0);
  }
}

TEST_F(PlaybackTest, ALoadedReadOnlyPlanShowsItsLastStage) {
  LoadTwentyAndTwelve();
  // The same plans are loaded a second time, now read-only. Both bars must take the flag and keep
  // their own totals.
  strip->UpdateScheme(true);
  Spin();
  for (TreatmentPlayBarWidget* bar : {strip->UpperBar(), strip->LowerBar()}) {
    EXPECT_TRUE(bar->IsReadOnly());
    EXPECT_EQ(bar->GetPlanState(), 1);
  }
  EXPECT_EQ(strip->UpperBar()->GetTotalStep(), 20);
  EXPECT_EQ(strip->LowerBar()->GetTotalStep(), 12);
  EXPECT_EQ(strip->GetCurrentStep(), 20);
  EXPECT_EQ(plan->GetCurrentStep(kUpperArch), 20);
}

TEST_F(PlaybackTest, TheDefaultPlanFromTheCreateButtonPlaysToItsEnd) {
  strip->SetSchemeName();
  QSignalSpy dialog(strip.get(), &TreatmentPlayWidget::ShowSchemeSelectionDialog);
  emit strip->UpperBar()->ClickBtnCreateScheme();
  Spin();
  // The create button only asks for the plan-type dialog. No plan exists until CreateDefaultScheme
  // is called below.
  ASSERT_EQ(dialog.count(), 1);
  EXPECT_TRUE(dialog.at(0).at(0).toBool());
  // Moved after the button was pressed and before the plan is made: 1.9 / 0.25 = 7.6 gives the 8
  // stages expected below.
  Shift(8, 1.9);
  QSignalSpy totals(strip.get(), &TreatmentPlayWidget::TotalStepInit);
  strip->CreateDefaultScheme();  // the plan-type dialog's default choice
  Spin();
  ASSERT_EQ(totals.count(), 1);
  EXPECT_EQ(totals.at(0), (QList<QVariant>{8, 0}));
  EXPECT_EQ(plan->GetTreatmentPlaneName(), "方案1");
  EXPECT_EQ(strip->UpperBar()->GetPlanState(), 1);
  EXPECT_EQ(strip->GetCurrentStep(), 8);
  // A fresh default plan has a single node, on its last stage.
  ASSERT_EQ(strip->UpperBar()->GetNodes().size(), 1);
  EXPECT_EQ(strip->UpperBar()->GetNodes()[0].step, 8);

  // The new plan is shown at stage 8, so it is taken back to 0 first to get a run with a known
  // start.
  emit strip->UpperBar()->TriggerOnCurrentStep(0);
  Spin();
  QSignalSpy sent(strip.get(), &TreatmentPlayWidget::SendStep);
  emit strip->UpperBar()->StartPlay();
  Spin();
  PlayToTheEnd();
  EXPECT_EQ(Ints(sent), Range(0, 8));
  EXPECT_EQ(plan->GetCurrentStep(kUpperArch), 8);
}

}  // namespace

namespace {

// Adds a language parameter to the playback fixture while keeping its SetUp and TearDown.
class PlaybackScreenshotTest : public PlaybackTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlaybackScreenshotTest, TheStripWithoutAndWithAPlanItsMenuAndItsHoverLabel) {
  const int language = GetParam();
  // Replaces the language 0 set by the fixture. TearDown still restores the value saved before the
  // test.
  IniSetting::SetLanguage(language);
  const QString suffix = language == 0 ? "_cn" : "_en";
  const QColor create(65, 134, 170), progress(30, 166, 237), track(120, 131, 138);
  TreatmentPlayBarWidget* upper = strip->UpperBar();
  const int y = upper->height() - 20;  // on the track, below the flags and numbers

  QImage shot = strip->grab().toImage();
  Screenshot("playback_strip_no_plan" + suffix);
  // The picture covers the whole strip, so points on the bar are moved by the bar's position
  // inside it.
  EXPECT_EQ(shot.pixelColor(upper->x() + upper->width() - 102, upper->y() + y), create);  // left of its text
  EXPECT_EQ(shot.pixelColor(upper->x() + 200, upper->y() + upper->height() - 20), track);

  LoadTwentyAndTwelve();
  plan->RecoveryStage(kUpperArch, 10, false);
  // The second node is put in at stage 10 through the plan block: go to the stage, start the node,
  // move another tooth, confirm. The strip has no part in this and must be told to read the nodes
  // again.
  ASSERT_TRUE(plan->StartAddNode(kUpperArch, 10));
  Shift(6, 0.5);
  ASSERT_EQ(plan->OnConfirmButtonDown(kUpperArch, false, 0.25, 3.0), 10);
  // Leaves the strip at stage 7, which is why the track below is filled at stage 3 and bare at
  // stage 9.
  strip->RecaculateNode(true, 7);
  Spin();
  ASSERT_EQ(upper->GetNodes().size(), 2);
  shot = strip->grab().toImage();
  Screenshot("playback_strip_plan" + suffix);
  EXPECT_EQ(shot.pixelColor(upper->x() + static_cast<int>(upper->StageX(3)), upper->y() + y), progress);
  EXPECT_EQ(shot.pixelColor(upper->x() + static_cast<int>(upper->StageX(9)), upper->y() + y), track);
  // The flag at 10 stands above the track: not the strip's background there.
  EXPECT_NE(shot.pixelColor(upper->x() + static_cast<int>(upper->StageX(10)) + 4, upper->y() + upper->height() - 40),
            QColor(52, 63, 72));

  bool opened = false;
  // Armed before the right click, since the open menu holds that click until it is closed.
  QTimer::singleShot(50, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return;
    auto* item = popup->findChild<TreamentPlayMenuWidget*>();
    if (item) {
      opened = true;
      EXPECT_EQ(item->size(), QSize(64, 103));
      SaveScreenshot(*item, "playback_node_menu" + suffix);
      const QImage menu = item->grab().toImage();
      // The item is 64 x 103, so this is the middle of its width, 3 pixels above the bottom edge.
      EXPECT_EQ(menu.pixelColor(32, 100), Qt::white);  // the point under the popup
    }
    popup->close();
  });
  const QPoint flag(static_cast<int>(upper->StageX(10)), upper->height() - 40);
  QTest::mousePress(upper, Qt::RightButton, Qt::NoModifier, flag);
  QTest::mouseRelease(upper, Qt::RightButton, Qt::NoModifier, flag);
  Spin();
  EXPECT_TRUE(opened);

  // A move with no button held, which brings up the label without asking for a stage.
  SendMouse(upper, QEvent::MouseMove, {static_cast<int>(upper->StageX(15)), upper->height() - 30}, Qt::NoButton,
            Qt::NoButton);
  shot = strip->grab().toImage();
  Screenshot("playback_hover_label" + suffix);
  // White glyph pixels of "15" in the label box above the pointer.
  int white = 0;
  // The searched box is 50 pixels wide and centred on stage 15, from 25 pixels left of it to 25
  // right.
  const int left = upper->x() + static_cast<int>(upper->StageX(15)) - 25;
  for (int x = left; x < left + 50; ++x)
    for (int yy = upper->y() + upper->height() - 40; yy < upper->y() + upper->height() - 24; ++yy)
      if (shot.pixelColor(x, yy).lightness() > 200) ++white;
  // The lightness limit of 200 leaves out the surroundings: the track has (138 + 120) / 2 = 129
  // and the strip's background (72 + 52) / 2 = 62. A few pixels are enough, so the check does not
  // depend on the exact font.
  EXPECT_GT(white, 5);
}

INSTANTIATE_TEST_SUITE_P(Languages, PlaybackScreenshotTest, ::testing::Values(0, 1));

}  // namespace
