// The workbench's flows around the plan windows against the local case
// server: the ends of its uploads, the submission gate, the submission
// records window, the export windows, and leaving or closing a case.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ActionManager.h"
#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "SessionStore.h"
#include "cases/CasesPanelHost.h"
#include "cases/SchemeExportSTLDialog.h"
#include "cases/SchemeExportTypeDialog.h"
#include "cases/SchemeExportVideoDialog.h"
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeManagementDialog.h"
#include "cases/SchemeSelectionDialog.h"
#include "cases/SchemeToolWidget.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "core/FunctionBlockManager.h"
#include "design/BoltonFramelessWidget.h"
#include "design/DesignPanelHost.h"
#include "design/JawJumpWidget.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/NewAiAlignWidget.h"
#include "design/ToothWidthFramelessWidget.h"
#include "SmallSharedWidgets.h"
#include "design/StepDisplayFramelessWidget.h"
#include "design/ToothMoveFramelessWindow.h"
#include "design/TreatmentPlayWidget.h"
#include "design/ViewerToolSmallWidget.h"
#include "net/DataSync.h"
#include "net/NetPanelHost.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"
#include "net/tests/CaseServerFixture.h"
#include "widgets/DataSyncProgressDialog.h"
#include "widgets/tests/WidgetTestUtil.h"
#include "wizard/MoveToothWidget.h"
#include "wizard/PatientInfoWidget.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"
#include "wizard/WizardPanelHost.h"
#include "tests/support/FusedJaw.h"
#include "tests/support/SyntheticScans.h"
#include "tests/support/SyntheticTeeth.h"
#include "tests/support/TestOutput.h"
#include "workbench_fixture.h"

namespace {

// The case id picks the outcome. For the submission check, T1 is a yes, T0 a no, TX a reply
// without data and T5 an error; for the design report, D1 is taken and D2 refused. The delays hold
// a request open long enough for the tests' timers to fire in the middle of it: 600 ms for the
// file list, 2000 ms for the records of R2, whose rule stands ahead of the wildcard for the same
// path. The refused upload token ends an upload before a file is sent.
const char* const kScript = R"({"token": "tok", "rules": [
  {"method": "GET", "path": "/case/caseStatus/checkCanBeUploadTp/T1", "body": {"code": 0, "msg": "", "data": true}},
  {"method": "GET", "path": "/case/caseStatus/checkCanBeUploadTp/T0", "body": {"code": 0, "msg": "", "data": false}},
  {"method": "GET", "path": "/case/caseStatus/checkCanBeUploadTp/TX", "body": {"code": 0, "msg": ""}},
  {"method": "GET", "path": "/case/caseStatus/checkCanBeUploadTp/T5", "body": {"code": 500, "msg": "case busy"}},
  {"method": "PUT", "path": "/case/caseStatus/caseDesign/D1", "body": {"code": 0, "msg": "success"}},
  {"method": "PUT", "path": "/case/caseStatus/caseDesign/D2", "body": {"code": 999, "msg": "design report refused"}},
  {"method": "GET", "path": "/case/schemeInfo/getSchemeInfoByCaseId/R2", "delayMs": 2000,
   "body": {"code": 0, "msg": "", "data": []}},
  {"method": "GET", "path": "/case/schemeInfo/getSchemeInfoByCaseId/*", "body": {"code": 0, "msg": "", "data": []}},
  {"method": "GET", "path": "/case/schemeInfo/historyTpList/*", "body": {"code": 0, "msg": "", "data": []}},
  {"method": "GET", "path": "/case/client/getPcFiles/*", "delayMs": 600, "body": {"code": 0, "data": []}},
  {"method": "GET", "path": "/case/fileInfo/qiNiuToken", "body": {"code": 500, "msg": "no upload today"}}
]})";

// One scripted server serves the whole suite. Because several tests use the same case id, they
// mostly note a request count first and compare the difference, instead of relying on an empty
// log.
class FlowsTest : public CaseServerSuite<WorkbenchFixture> {
 protected:
  static void SetUpTestSuite() { StartScriptedForSuite(kScript); }
  void SetUp() override {
    WorkbenchFixture::SetUp();
    PointSettingsAtServer();
    // Language 1 gives the English texts the tests compare with; the test of the Chinese refusal
    // switches to 0 itself.
    IniSetting::SetLanguage(1);
    NetworkRequestFrame::SetLoginToken("tok");
    // Both permissions are granted by default, so a test that is about a refusal has to take them
    // away itself.
    SessionStore::GetInstance().SetPermissions({"exportStlBtn", "submitTPBtn"});
  }
  void TearDown() override {
    // The session store is a singleton, so permissions left in it would reach the next test.
    SessionStore::GetInstance().SetPermissions({});
    WorkbenchFixture::TearDown();
  }
  // How many requests of this method and path the server saw.
  static int Seen(const QString& method, const QString& path) {
    int count = 0;
    for (const QJsonObject& entry : Server().RequestLog())
      count += entry.value("method").toString() == method && entry.value("path").toString() == path;
    return count;
  }
  QAction* Action(int id) const { return ActionManager::GetInstance()->GetAction(id); }
  CasesPanelHost* Cases() const { return window_->Cases(); }
};

// ---------------------------------------------------------------- sync ends

TEST_F(FlowsTest, AFailedFileKeepsSynchronizeCheckedAndTheBoxIsAnError) {
  CurrentCaseStore::GetInstance().SetCaseId(QString());  // checking 22 starts nothing
  Action(22)->setChecked(true);
  BoxRecorder boxes;
  DataSyncResult result;
  result.SetFailCount(1);
  // The end of the sync is signalled by hand, so no upload runs. The fail count of 1 set above is
  // the number at the end of the expected text.
  emit window_->Net()->Sync()->finishDataSync(result, 1, 2);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].title, "error");
  EXPECT_EQ(boxes.boxes[0].content, "file upload failed: 1");
  EXPECT_TRUE(Action(22)->isChecked());
}

TEST_F(FlowsTest, TheCaseDesignReportGoesOnlyInStatusFifteenAndIsRetriedOnceThenShown) {
  struct Row {
    const char* caseId;
    int status;
    int puts;
    int boxes;
  };
  // D1 in status 15 is accepted at the first PUT. D2 is refused, tried once more and then
  // reported, which makes two PUTs and one box. Statuses 14 and 16 lie on either side of 15 and
  // send nothing.
  const Row rows[] = {{"D1", 15, 1, 0}, {"D2", 15, 2, 1}, {"D1", 14, 0, 0}, {"D1", 16, 0, 0}};
  for (const Row& row : rows) {
    CurrentCaseStore::GetInstance().SetCaseId(row.caseId);
    CurrentCaseStore::GetInstance().SetCaseStatus(row.status);
    const QString path = QString("/case/caseStatus/caseDesign/") + row.caseId;
    // D1 stands in three rows, so without this baseline the later ones would also count the PUT of
    // the first.
    const int before = Seen("PUT", path);
    BoxRecorder boxes;
    // Started before the signal, and read after the emit has returned, so the wait before the
    // second PUT falls within the measured time.
    QElapsedTimer clock;
    clock.start();
    DataSyncResult result;
    emit window_->Net()->Sync()->finishDataSync(result, 1, 2);
    EXPECT_EQ(Seen("PUT", path) - before, row.puts) << row.caseId << " " << row.status;
    ASSERT_EQ(boxes.boxes.size(), row.boxes) << row.caseId << " " << row.status;
    if (row.boxes) {
      EXPECT_EQ(boxes.boxes[0].title, "error");
      // The box has to carry the text of the last failed request, so it is compared with the
      // request frame's own message and not with a literal.
      EXPECT_EQ(boxes.boxes[0].content, NetworkRequestFrame::GetInstance()->GetErrorMessage());
      EXPECT_GE(clock.elapsed(), 100) << "the retry waits 100 ms";
    }
  }
}

TEST_F(FlowsTest, AStartWhileASyncRunsIsRefusedWithTheProgressHidden) {
  WriteCaseScan("S1");
  CurrentCaseStore::GetInstance().SetCaseId("S1");
  BoxRecorder boxes;
  DataSyncProgressDialog* progress = window_->Net()->SyncProgress();
  bool refusedHidden = false;
  // Fires at 150 ms, while the file list reply is still held back for 600 ms, so the second start
  // meets a running sync. The progress is shown first, and its state is read right after the call;
  // that ties the hiding to the refused start and not to the later end of the upload.
  QTimer::singleShot(150, [&] {
    progress->show();
    window_->Net()->onSproutHatUpload();
    refusedHidden = progress->isHidden();
  });
  window_->Net()->UploadCaseFiles();
  // The lambda above writes to locals of this test, so the test must not return before the timer
  // has fired. Waiting for a box keeps the event loop turning until then.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.boxes.isEmpty(); }, 30000));
  EXPECT_EQ(boxes.boxes[0].title, "note");
  EXPECT_EQ(boxes.boxes[0].content, "the upload could not be started, please try again later");
  EXPECT_TRUE(refusedHidden);
  EXPECT_FALSE(Action(22)->isChecked());
}

// ---------------------------------------------------------------- submission gate

TEST_F(FlowsTest, SubmissionNeedsThePermissionAndTheServersYes) {
  struct Row {
    const char* caseId;
    bool permission;
    const char* box;
  };
  // T1 without the permission is turned away before the server is asked, hence no check request. A
  // plain no, a reply without data and an error all end in the same warning. T1 comes last with
  // the permission, and its null box stands for success.
  const Row rows[] = {{"T1", false, "No access to submit."},
                      {"T0", true, "Submission is not allowed due to the case status."},
                      {"TX", true, "Submission is not allowed due to the case status."},
                      {"T5", true, "Submission is not allowed due to the case status."},
                      {"T1", true, nullptr}};
  ResizeTo(1000, 700);
  for (const Row& row : rows) {
    SessionStore::GetInstance().SetPermissions(row.permission ? QStringList{"submitTPBtn"} : QStringList{});
    CurrentCaseStore::GetInstance().SetCaseId(row.caseId);
    // T1 appears twice, so the check requests are counted from here for each row.
    const int checks = Seen("GET", QString("/case/caseStatus/checkCanBeUploadTp/") + row.caseId);
    BoxRecorder boxes;
    Cases()->ShowSubmitSchemeWidget();
    SubmitSchemeFramelessWidget* submission = Cases()->Submission();
    EXPECT_EQ(Seen("GET", QString("/case/caseStatus/checkCanBeUploadTp/") + row.caseId) - checks,
              row.permission ? 1 : 0)
        << row.caseId;
    if (row.box) {
      ASSERT_EQ(boxes.boxes.size(), 1) << row.caseId;
      EXPECT_EQ(boxes.boxes[0].title, "warning");
      EXPECT_EQ(boxes.boxes[0].content, row.box);
      EXPECT_FALSE(submission->isVisible());
    } else {
      EXPECT_TRUE(boxes.boxes.isEmpty());
      // The window asks for the case's audit processes when it is set up.
      EXPECT_EQ(Seen("GET", "/" + ServerApi::WithCaseId(ServerApi::kCaseAuditProcess, row.caseId)), 1);
      EXPECT_TRUE(submission->isVisible());
      EXPECT_FALSE(submission->isModal());
      // Centred in the window and then moved 30 pixels down. A submission window of 400 x 300
      // would stand at (300, 230).
      EXPECT_EQ(submission->pos(), QPoint((1000 - submission->width()) / 2, (700 - submission->height()) / 2 + 30));
      submission->hide();
    }
  }
}

TEST_F(FlowsTest, TheCaseStatusRefusalInChinese) {
  // Overrides the language chosen in SetUp; the next test's SetUp sets it back to 1.
  IniSetting::SetLanguage(0);
  CurrentCaseStore::GetInstance().SetCaseId("T0");
  BoxRecorder boxes;
  Cases()->ShowSubmitSchemeWidget();
  ASSERT_EQ(boxes.boxes.size(), 1);
  // The literals are decoded as UTF-8 explicitly, so that the comparison does not rest on a
  // default conversion.
  EXPECT_EQ(boxes.boxes[0].title, QString::fromUtf8("警告"));
  EXPECT_EQ(boxes.boxes[0].content, QString::fromUtf8("当前病例状态不允许提交方案"));
}

// ---------------------------------------------------------------- records window

TEST_F(FlowsTest, TheRecordsWindowIsReusedUntilAClearAndRebuiltAfter) {
  CurrentCaseStore::GetInstance().SetCaseId("R1");
  const QString path = "/case/schemeInfo/getSchemeInfoByCaseId/R1";
  const int before = Seen("GET", path);
  Cases()->ShowSchemeListWidget();
  // A QPointer turns null when its widget is deleted, which is how the end of the test sees the
  // old window go.
  QPointer<SchemeListFramelessWidget> first = Cases()->SchemeList();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(Seen("GET", path) - before, 1);
  // A second show brings up the same window and its loaded records: the request count stays at 1.
  Cases()->ShowSchemeListWidget();
  EXPECT_EQ(Cases()->SchemeList(), first.data());
  EXPECT_EQ(Seen("GET", path) - before, 1);

  window_->clearMainwindowEvent();
  EXPECT_FALSE(first->isVisible());
  // After the clear a show has to build and load a new window. The pointer differs from the first,
  // and the count goes from 1 to 2.
  Cases()->ShowSchemeListWidget();
  EXPECT_NE(Cases()->SchemeList(), first.data());
  EXPECT_TRUE(Cases()->SchemeList()->isVisible());
  EXPECT_EQ(Seen("GET", path) - before, 2);
  // The stale window goes once control is back in the event loop.
  QTest::qWaitFor([&] { return first.isNull(); }, 1000);
  EXPECT_TRUE(first.isNull());
}

TEST_F(FlowsTest, AShowWhileTheRecordsAreLoadingIsIgnored) {
  CurrentCaseStore::GetInstance().SetCaseId("R2");
  const int before = Seen("GET", "/case/schemeInfo/getSchemeInfoByCaseId/R2");
  SchemeListFramelessWidget* during = nullptr;
  // The show below does not return until the records are in, and it runs an event loop meanwhile.
  // At 300 ms of the 2000 ms this second show therefore comes in the middle of the first.
  QTimer::singleShot(300, [&] {
    Cases()->ShowSchemeListWidget();
    during = Cases()->SchemeList();
  });
  Cases()->ShowSchemeListWidget();
  // Set by the timer's lambda alone, so null means that the lambda did not run before the first
  // show returned.
  ASSERT_NE(during, nullptr) << "the second show did not come while the first was loading";
  // The window seen during the loading is still the current one afterwards, and one request was
  // made: the second show neither replaced it nor asked again.
  EXPECT_EQ(Cases()->SchemeList(), during);
  EXPECT_TRUE(Cases()->SchemeList()->isVisible());
  EXPECT_EQ(Seen("GET", "/case/schemeInfo/getSchemeInfoByCaseId/R2") - before, 1);
}

// ---------------------------------------------------------------- exports

TEST_F(FlowsTest, TheExportTypeDialogRunsModallyWithTheAttachmentToolOff) {
  Action(7)->setChecked(true);
  // The starting values are the failing ones. If the callback did not run, both checks at the end
  // would fail.
  bool attachmentOnWhenShown = true;
  bool modal = false;
  // Has to be set up before the dialog is shown, since that call blocks for as long as the dialog
  // is open. The reject inside is what lets it return.
  WhenModal([&] {
    attachmentOnWhenShown = Action(7)->isChecked();
    modal = QApplication::activeModalWidget() == Cases()->ExportType();
    Cases()->ExportType()->reject();
  });
  Cases()->ShowSchemeExportTypeDialog("plan 1", "2026/12/01");
  EXPECT_TRUE(modal);
  EXPECT_FALSE(attachmentOnWhenShown);
}

TEST_F(FlowsTest, TheStlDialogNeedsThePermissionAndClosesToothMoving) {
  ResizeTo(1000, 700);
  FunctionBlockManager* blocks = FunctionBlockManager::GetInstance();
  // Opened up front, so that the test can tell a refused export, which leaves the block open, from
  // a permitted one, which closes it.
  blocks->GetFunctionBlock(FB_MOVE_TOOTH)->OpenFunctionBlock();
  SchemeExportSTLDialog* dialog = Cases()->ExportStl();
  {
    SessionStore::GetInstance().SetPermissions({});
    BoxRecorder boxes;
    Cases()->ShowSchemeExportSTLDialog(QString(), QString());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "warning");
    EXPECT_EQ(boxes.boxes[0].content, "No access");
    EXPECT_FALSE(dialog->isVisible());
    // The permission is checked before anything is changed: the refusal shows no dialog and does
    // not disturb tooth moving.
    EXPECT_TRUE(blocks->IsOpenFunctionBlcok(FB_MOVE_TOOTH));
  }
  SessionStore::GetInstance().SetPermissions({"exportStlBtn"});
  BoxRecorder boxes;
  Cases()->ShowSchemeExportSTLDialog(QString(), QString());
  EXPECT_TRUE(boxes.boxes.isEmpty());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->pos(), QPoint((1000 - dialog->width()) / 2, (700 - dialog->height()) / 2 + 30));
  EXPECT_FALSE(blocks->IsOpenFunctionBlcok(FB_MOVE_TOOTH));
}

TEST_F(FlowsTest, TheVideoDialogShowsInTheMiddleWithoutBlocking) {
  ResizeTo(1000, 700);
  SchemeExportVideoDialog* dialog = Cases()->ExportVideo();
  // The call returns with the dialog still up, so unlike the export type dialog this one needs no
  // callback to close it.
  Cases()->ShowSchemeExportVideoDialog(QString(), QString());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->pos(), QPoint((1000 - dialog->width()) / 2, (700 - dialog->height()) / 2 + 30));
}

// ---------------------------------------------------------------- leaving

TEST_F(FlowsTest, LeavingACaseHidesItsWindowsAndKeepsTheViewControls) {
  ShowWindow();
  DesignPanelHost* design = window_->Design();
  WizardPanelHost* wizard = window_->Wizard();
  // Windows that have to be gone after the clear. They are shown first, so that a hidden state
  // afterwards is the work of the clear and not left over from construction.
  const QList<QWidget*> hidden{design->Bolton(),           design->MovementTable(),
                               design->ToothWidth(),       Cases()->SchemeManagement(),
                               Cases()->SchemeSelection(), window_->Net()->SyncProgress(),
                               Cases()->ExportVideo(),     wizard->PatientInfo(),
                               wizard->PatientInfoSmall(), wizard->MoveTooth(),
                               design->JawJump(),          design->TreatmentPlay(),
                               design->ViewerToolSmall(),  design->AiAlign(),
                               Cases()->SchemeTool(),      Cases()->Submission()};
  // The trimming toolbar hides its current panel itself when it is told to
  // let its step go; the clear leaves the panels to it.
  const QList<QWidget*> kept{wizard->Viewpoint(), wizard->UndoRedo()};
  for (QWidget* widget : hidden + kept) widget->show();
  CurrentCaseStore::GetInstance().SetCaseId("R1");
  Cases()->ShowSchemeListWidget();
  // Kept by pointer, because the panel host may hand out another window once the case is left.
  QPointer<SchemeListFramelessWidget> records = Cases()->SchemeList();
  FunctionBlockManager* blocks = FunctionBlockManager::GetInstance();
  blocks->GetFunctionBlock(FB_MOVE_TOOTH)->OpenFunctionBlock();
  // Three more things the clear has to undo: the open block, this checked action and the pending
  // wish below to show the records at the next entry.
  Action(8)->setChecked(true);
  window_->OpenSubWidgetOnEnter(SUB_WIDGET_SCHEME_LIST);

  window_->clearMainwindowEvent();
  // isHidden asks for the widget's own state. isVisible would also be false when just a parent is
  // hidden, and so would prove less.
  for (QWidget* widget : hidden) EXPECT_TRUE(widget->isHidden()) << widget->metaObject()->className();
  for (QWidget* widget : kept) EXPECT_FALSE(widget->isHidden()) << widget->metaObject()->className();
  // Read before the event loop runs again, so the old records window still exists here even if its
  // deletion has been requested.
  EXPECT_TRUE(records->isHidden());
  EXPECT_FALSE(records->IsSchemeListLoaded());
  EXPECT_FALSE(blocks->IsOpenFunctionBlcok(FB_MOVE_TOOTH));
  EXPECT_FALSE(Action(8)->isChecked());
  EXPECT_FALSE(window_->ShowsSchemeListOnEnter());
}

// The user goes back to the list while the upload's file list is asked
// for (a slow reply): the upload goes on, but its progress is the closed
// case's and must not come up over the list.
TEST_F(FlowsTest, AnUploadGoingOnAfterItsCaseClosedShowsNoProgress) {
  ShowWindow();
  WriteCaseScan("S2");
  CurrentCaseStore::GetInstance().SetCaseId("S2");
  BoxRecorder boxes;
  DataSyncProgressDialog* progress = window_->Net()->SyncProgress();
  // Counts the Show events that reach the progress dialog once the case is closed. Looking at the
  // final state alone would miss a dialog that came up and went away again. Returning false lets
  // the events through unchanged.
  struct Shows : QObject {
    bool closed = false;
    int afterClose = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show && closed) ++afterClose;
      return false;
    }
  } shows;
  progress->installEventFilter(&shows);
  bool leftDuringTheWait = false;
  // Leaves the case at 150 ms, within the 600 ms the file list takes. The flag is set after the
  // clear, so shows before or during it are not counted.
  QTimer::singleShot(150, [&] {
    leftDuringTheWait = window_->Net()->Sync()->IsBusy();
    window_->clearMainwindowEvent();
    shows.closed = true;
  });
  window_->Net()->UploadCaseFiles();
  // UploadCaseFiles lets events run while it waits for the reply, which is why the timer has
  // already fired when the call returns. A false here would mean the case was not left during the
  // upload.
  ASSERT_TRUE(leftDuringTheWait);
  // Leaves time for a late show to arrive before the count is read.
  QTest::qWait(100);
  EXPECT_EQ(shows.afterClose, 0);
  EXPECT_TRUE(progress->isHidden());
  // The filter is a local object and the dialog outlives it, so it is taken off before the test
  // returns.
  progress->removeEventFilter(&shows);
}

TEST_F(FlowsTest, ClosingTheWorkbenchClosesWhatIsUp) {
  ShowWindow();
  // A mix of owners: panels of the three hosts, and two windows reached through GetInstance that
  // do not belong to a host's accessors. Closing has to take care of both kinds.
  const QList<QWidget*> shown{window_->Design()->Bolton(),
                              Cases()->SchemeManagement(),
                              window_->Wizard()->PatientInfo(),
                              window_->Design()->JawJump(),
                              Cases()->Submission(),
                              StepDisplayFramelessWidget::GetInstance(),
                              ToothMoveFramelessWindow::GetInstance()};
  for (QWidget* widget : shown) widget->show();
  FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_MOVE_TOOTH)->OpenFunctionBlock();
  window_->closeMainwindowEvent();
  for (QWidget* widget : shown) EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
  EXPECT_FALSE(FunctionBlockManager::GetInstance()->IsOpenFunctionBlcok(FB_MOVE_TOOTH));
}

// ---------------------------------------------------------------- entering

TEST_F(FlowsTest, ACaseOpenedForItsRecordsShowsThemOnceEntered) {
  const std::string root = molvra::test::MakeTempDir("workbench-records-entry");
  // Makes a folder named after the case under the temporary root, fills it with jaw scans and
  // returns its path, ready to be entered.
  auto scans = [&](const char* id) {
    const QString folder = QString::fromStdString(root) + "/" + id;
    EXPECT_TRUE(QDir().mkpath(folder));
    molvra::test::WriteFusedJawScans(folder.toStdString(), true, true, 3000);
    return folder;
  };
  CurrentCaseStore::GetInstance().SetCaseId("R1");
  // The wish is stored before the entry, and the entry carries it out.
  window_->OpenSubWidgetOnEnter(SUB_WIDGET_SCHEME_LIST);
  window_->EnterCaseDividing(scans("R1"));
  ASSERT_NE(Cases()->SchemeList(), nullptr);
  EXPECT_TRUE(Cases()->SchemeList()->isVisible());
  EXPECT_GT(Seen("GET", "/case/schemeInfo/getSchemeInfoByCaseId/R1"), 0);

  // Leaving the first case ends the wish. R3 is entered without a new one, so its records window
  // must stay down.
  window_->clearMainwindowEvent();
  CurrentCaseStore::GetInstance().SetCaseId("R3");
  window_->EnterCaseDividing(scans("R3"));
  EXPECT_FALSE(Cases()->SchemeList()->isVisible());
  // R3 is used by no other test of this suite, so a plain zero is enough here and no baseline is
  // needed.
  EXPECT_EQ(Seen("GET", "/case/schemeInfo/getSchemeInfoByCaseId/R3"), 0);
  QDir(QString::fromStdString(root)).removeRecursively();
}

}  // namespace
