// The main window's side of tool switching: which blocks the handlers open
// and close, the three guards, the wizard steps and the floating windows
// hidden around a recording.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalBlocker>

#include "ActionManager.h"
#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "VTKOpenGLWidget.h"
#include "attachment/AttachmentFB.h"
#include "core/FunctionBlockManager.h"
#include "design/AttachmentWidget.h"
#include "design/BoltonFramelessWidget.h"
#include "design/DesignToolSmallWidget.h"
#include "design/ViewerToolSmallWidget.h"
#include "design/JawJumpWidget.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/ToothWidthFramelessWidget.h"
#include "workbench_fixture.h"
#include "net/DataSync.h"
#include "net/tests/CaseServerFixture.h"
#include "net/NetPanelHost.h"
#include "design/DesignPanelHost.h"
#include "wizard/WizardPanelHost.h"
#include "wizard/StateViewManager.h"

namespace {

class ActionHandlerTest : public WorkbenchFixture {
 protected:
  void SetUp() override {
    // Must come before the base SetUp: an ActionManager takes its texts from the language at
    // construction, and that SetUp may be the first to ask for the singleton. The box texts below
    // are compared in English.
    IniSetting::SetLanguage(1);
    WorkbenchFixture::SetUp();
  }
  static QAction* Action(int id) { return ActionManager::GetInstance()->GetAction(id); }
  static bool IsOpen(FunctionBlockType type) { return FunctionBlockManager::GetInstance()->IsOpenFunctionBlcok(type); }
  // Searches all levels below the view and gives null if there is no such widget. A window without
  // a parent is not found this way, so Bolton is fetched through Design() instead.
  template <typename T>
  T* Panel() {
    return window_->View()->template findChild<T*>();
  }
};

// The block is opened directly, not through an action, so the guard has to look at the open
// blocks. setChecked runs the handler before it returns, so the box, the unchecked action and the
// closed block can be tested at once.
TEST_F(ActionHandlerTest, CollisionIsRefusedWhileAlignCollisionIsOpen) {
  FunctionBlockManager::GetInstance()->OpenFunctionBlcok(FB_ALIGN_COLLISION);
  BoxRecorder boxes;
  Action(2)->setChecked(true);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].title, "warning");
  EXPECT_EQ(boxes.boxes[0].content, "when AI align/IPR cannot open collision");
  EXPECT_FALSE(Action(2)->isChecked());
  EXPECT_FALSE(IsOpen(FB_TEETH_COLLISION));

  FunctionBlockManager::GetInstance()->CloseFunctionBlock(FB_ALIGN_COLLISION);
  // With the blocking block closed the same action goes through, and the count staying at 1 shows
  // that no second box came up.
  Action(2)->setChecked(true);
  EXPECT_TRUE(IsOpen(FB_TEETH_COLLISION));
  EXPECT_EQ(boxes.boxes.size(), 1);
}

// Runs the same refusal in both orders. In the first row 11 goes on silently, then 21 raises one
// box and drops back to unchecked while 11 stays on and the block of 21 stays closed.
TEST_F(ActionHandlerTest, SaveTargetAndAiAlignRefuseEachOther) {
  struct Case {
    int first, second;
    const char* content;
    FunctionBlockType secondBlock;
  };
  const Case cases[] = {
      {11, 21, "Can't save target when AI align is activated.", FB_SAVE_FINAL_STATE},
      {21, 11, "cannot open AI align,when open the target position save function", FB_DENTAL_ARCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    // The first action of a row is still checked when the row ends, so it has to be cleared here
    // or it would refuse the next row's first action.
    ActionManager::GetInstance()->UncheckAll();
    BoxRecorder boxes;
    Action(c.first)->setChecked(true);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    Action(c.second)->setChecked(true);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].content, c.content);
    EXPECT_FALSE(Action(c.second)->isChecked());
    EXPECT_TRUE(Action(c.first)->isChecked());
    EXPECT_FALSE(IsOpen(c.secondBlock));
  }
}

// The link runs both ways: checking 13 turns 6 on, and unchecking 6 takes 13 down and closes the
// block.
TEST_F(ActionHandlerTest, IprToolAndIprDisplayFollowEachOther) {
  Action(13)->setChecked(true);
  EXPECT_TRUE(IsOpen(FB_SET_IPR));
  EXPECT_TRUE(Action(6)->isChecked());
  Action(6)->setChecked(false);
  EXPECT_FALSE(Action(13)->isChecked());
  EXPECT_FALSE(IsOpen(FB_SET_IPR));
}

TEST_F(ActionHandlerTest, AttachmentToolAndAttachmentDisplayFollowEachOther) {
  // isVisible() is false for a child of a hidden window, so the panel checks need the window on
  // screen.
  ShowWindow();
  auto* panel = Panel<AttachmentWidget>();
  Action(7)->setChecked(true);
  EXPECT_TRUE(Action(30)->isChecked());
  EXPECT_TRUE(IsOpen(FB_ATTACHMENT));
  EXPECT_TRUE(panel->isVisible());
  // The pointer is read again after action 30 has closed the block, so the test counts on the
  // block object outliving its closing.
  auto* attachments = dynamic_cast<AttachmentFB*>(FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ATTACHMENT));
  ASSERT_TRUE(attachments);
  EXPECT_TRUE(attachments->GetAttachmentVisible());
  Action(30)->setChecked(false);
  EXPECT_FALSE(attachments->GetAttachmentVisible());
  EXPECT_FALSE(Action(7)->isChecked());
  EXPECT_FALSE(IsOpen(FB_ATTACHMENT));
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(ActionHandlerTest, HandlersOpenAndCloseTheirBlocks) {
  struct Case {
    int action;
    FunctionBlockType block;
  };
  const Case cases[] = {{0, FB_OCCLUSAL_INTERFERENCE}, {1, FB_TEETH_PROFILE},   {4, FB_GRID},
                        {5, FB_STATE_COMPARE},         {8, FB_GINGIVA},         {14, FB_MOVE_ARCH},
                        {15, FB_MEASURE_DISTANCE},     {16, FB_TOOTH_FEATURES}, {17, FB_ADJUST_TOOTH_COORDINATE},
                        {23, FB_TREATMENT_PLAN},       {32, FB_ADD_SPROUT_HAT}};
  // Each action is off again before the next row, so the switch-off rules between actions, such as
  // 16 turning off 4 and 0, do not come into play.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Action(c.action)->setChecked(true);
    EXPECT_TRUE(IsOpen(c.block));
    Action(c.action)->setChecked(false);
    EXPECT_FALSE(IsOpen(c.block));
  }
  // FACC hands the teeth back to the move block when it ends.
  EXPECT_TRUE(IsOpen(FB_MOVE_TOOTH));
}

// No tooth is selected, so 3 cannot stay on. The gum display that was on before must be on
// afterwards, with its block open as well as its action checked.
TEST_F(ActionHandlerTest, SingleToothWithoutSelectionFallsBack) {
  Action(8)->setChecked(true);
  Action(3)->setChecked(true);
  EXPECT_FALSE(Action(3)->isChecked());
  EXPECT_TRUE(Action(8)->isChecked());
  EXPECT_TRUE(IsOpen(FB_GINGIVA));
}

// A view that does nothing of its own, for the two views below.
class QuietView : public AbstractStateView {
 public:
  // Tests pass the number of the slot they put the view in, so that the id and the slot agree.
  explicit QuietView(int id) : AbstractStateView(StateViewManager::GetInstance(), FunctionBlockManager::GetInstance()) {
    m_id = id;
  }
  void OnNextStep() override {}
  void OnPrevStep() override {}
  QString GetTipText() override { return QString(); }
  QString GetPrevStepText() override { return QString(); }
  QString GetNextStepText() override { return QString(); }
  bool OnEnter() override { return true; }
  bool OnLeave() override { return true; }
  void OnShow() override {}
  void OnHide() override {}
  int GetPrevButtonStyle() override { return 0; }
  int GetNextButtonStyle() override { return 0; }
  int GetTitleRow() override { return 0; }
  int GetTitleColumn() override { return 0; }
};

// A view that counts the steps it is asked for.
class CountingView : public QuietView {
 public:
  explicit CountingView(int id) : QuietView(id) {}
  void OnNextStep() override { ++steps; }
  int steps = 0;
};

TEST_F(ActionHandlerTest, NextOnFinishedSegmentationWithSingleToothKeepsTheGumsClosed) {
  auto view = std::make_unique<CountingView>(13);
  CountingView* finished = view.get();
  // SetStateView returns the view it replaces. The manager is a singleton, so that view is kept
  // and put back at the end, or later tests would meet the counting one. The raw pointer is for
  // reading the count while the view sits in the slot.
  auto kept = StateViewManager::GetInstance()->SetStateView(13, std::move(view));
  StateViewManager::GetInstance()->SetCurrentStateView(13);
  {
    // Single-tooth display on, without running its handler.
    QSignalBlocker blocker(Action(3));
    Action(3)->setChecked(true);
  }
  // With 3 checked the step leaves the gums closed but still reaches the view, hence one step
  // counted. After 3 is cleared, the same call opens the gum block.
  window_->Wizard()->NextStep();
  EXPECT_FALSE(Action(8)->isChecked());
  EXPECT_FALSE(IsOpen(FB_GINGIVA));
  EXPECT_EQ(finished->steps, 1);
  {
    QSignalBlocker blocker(Action(3));
    Action(3)->setChecked(false);
  }
  window_->Wizard()->NextStep();
  EXPECT_TRUE(IsOpen(FB_GINGIVA));
  StateViewManager::GetInstance()->SetStateView(13, std::move(kept));
}

// A view whose step asks for the next step again, as a double click does
// while the first is still running.
class ImpatientView : public QuietView {
 public:
  ImpatientView(MainWindow* window) : QuietView(5), window_(window) {}
  // Calls back into the wizard from inside its own step. If the nested call were passed on to this
  // view it would recurse without end; because it is dropped, steps stops at 1.
  void OnNextStep() override {
    ++steps;
    window_->Wizard()->NextStep();
  }
  int steps = 0;

 private:
  MainWindow* window_;
};

TEST_F(ActionHandlerTest, NextWhileBusyIsIgnored) {
  auto view = std::make_unique<ImpatientView>(window_.get());
  ImpatientView* impatient = view.get();
  auto kept = StateViewManager::GetInstance()->SetStateView(5, std::move(view));
  StateViewManager::GetInstance()->SetCurrentStateView(5);
  window_->Wizard()->NextStep();
  EXPECT_EQ(impatient->steps, 1);
  // The flag must be cleared when the outer step returns, otherwise later steps would be ignored
  // as well.
  EXPECT_FALSE(StateViewManager::GetInstance()->GetIsBusy());
  StateViewManager::GetInstance()->SetStateView(5, std::move(kept));
}

TEST_F(ActionHandlerTest, HiddenFloatingWindowsComeBackExactly) {
  ShowWindow();
  QWidget* bolton = window_->Design()->Bolton();   // no parent
  auto* palette = Panel<ViewerToolSmallWidget>();  // no object name
  auto* jawJump = Panel<JawJumpWidget>();
  // Makes sure the palette really has no name, so the restore is shown to work without relying on
  // object names.
  ASSERT_TRUE(palette->objectName().isEmpty());
  bolton->show();
  palette->show();
  // Hidden before the recording starts, so the restore must leave it hidden: what comes back is
  // what was visible at the moment of hiding.
  jawJump->hide();
  window_->onSubWidgetHide();
  EXPECT_FALSE(bolton->isVisible());
  EXPECT_FALSE(palette->isVisible());
  window_->onSubWidgetVisible();
  EXPECT_TRUE(bolton->isVisible());
  EXPECT_TRUE(palette->isVisible());
  EXPECT_FALSE(jawJump->isVisible());
  // The list is used up: a second restore shows nothing hidden since.
  palette->hide();
  window_->onSubWidgetVisible();
  EXPECT_FALSE(palette->isVisible());
  bolton->hide();
}

}  // namespace

namespace {

class SynchronizeActionTest : public CaseServerSuite<ActionHandlerTest> {
 protected:
  // The listing succeeds with no files, while the token request is answered with code 500, so a
  // run gets as far as asking for the token and stops there.
  static void SetUpTestSuite() {
    StartScriptedForSuite(R"({"rules": [
      {"path": "/case/client/getPcFiles/C7", "body": {"code": 0, "data": []}},
      {"path": "/case/fileInfo/qiNiuToken", "body": {"code": 500, "msg": "no upload today"}}
    ]})");
  }
  void SetUp() override {
    ActionHandlerTest::SetUp();
    PointSettingsAtServer();
  }
};

TEST_F(SynchronizeActionTest, UploadsTheCaseFolderOfASafeCaseIdOnly) {
  BoxRecorder boxes;
  WriteCaseScan("C7");
  CurrentCaseStore::GetInstance().SetCaseId("C7");
  Action(22)->setChecked(true);
  const QStringList once({"GET /case/client/getPcFiles/C7", "GET /case/fileInfo/qiNiuToken"});
  // Nothing waits between the click and this check, so both requests must be finished inside the
  // handler.
  EXPECT_EQ(SyncRequests(Server()), once);
  // The refused upload token stops the start: the user is told, and
  // "synchronize" is free again.
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].content, "the upload could not be started, please try again later");
  EXPECT_FALSE(Action(22)->isChecked());
  // This id steps up a folder. It is dropped silently: the request list still holds the first
  // run's two entries and no second box appears.
  CurrentCaseStore::GetInstance().SetCaseId("../C7");
  Action(22)->setChecked(true);
  EXPECT_EQ(SyncRequests(Server()), once);
  EXPECT_EQ(boxes.boxes.size(), 1);
}

}  // namespace

namespace {

TEST_F(ActionHandlerTest, AiAlignmentSubPanelsOpenAndCloseTheirBlocks) {
  Action(11)->setChecked(true);
  EXPECT_TRUE(IsOpen(FB_DENTAL_ARCH));
  EXPECT_FALSE(IsOpen(FB_TEETH_PROFILE));
  // The gap panel takes the place of the arch and move blocks instead of opening beside them;
  // completing it closes its own block and reopens both.
  window_->Design()->onAiAlignTriggerWidgetOpen(IPR_SETTING_WIDGET);
  EXPECT_TRUE(IsOpen(FB_ALIGN_COLLISION));
  EXPECT_FALSE(IsOpen(FB_DENTAL_ARCH));
  EXPECT_FALSE(IsOpen(FB_MOVE_TOOTH));
  // The collision display is refused while the gap policy runs.
  {
    BoxRecorder boxes;
    Action(2)->setChecked(true);
    EXPECT_EQ(boxes.boxes.size(), 1);
  }
  window_->Design()->onAiAlignSubWidgetComplete(IPR_SETTING_WIDGET);
  EXPECT_FALSE(IsOpen(FB_ALIGN_COLLISION));
  EXPECT_TRUE(IsOpen(FB_DENTAL_ARCH));
  EXPECT_TRUE(IsOpen(FB_MOVE_TOOTH));

  window_->Design()->onAiAlignTriggerWidgetOpen(DENTAL_ARCH_SETTING_WIDGET);
  EXPECT_TRUE(IsOpen(FB_ALIGN_PARAMETER));
  // This panel is left through the hide call rather than the complete call, and the arch block
  // must be open after that too.
  window_->Design()->onAiAlignSubWidgetHide(DENTAL_ARCH_SETTING_WIDGET);
  EXPECT_FALSE(IsOpen(FB_ALIGN_PARAMETER));
  EXPECT_TRUE(IsOpen(FB_DENTAL_ARCH));

  // The whole workbench state is compared, not single blocks, so a side effect of the unhandled
  // value 5 would show up anywhere in it.
  const QStringList before = WorkbenchState(*window_);
  window_->Design()->onAiAlignTriggerWidgetOpen(static_cast<AI_ALIGN_SUB_WIDGET>(5));
  EXPECT_EQ(WorkbenchState(*window_), before);

  Action(11)->setChecked(false);
  EXPECT_FALSE(IsOpen(FB_DENTAL_ARCH));
  EXPECT_TRUE(IsOpen(FB_MOVE_TOOTH));
}

}  // namespace
