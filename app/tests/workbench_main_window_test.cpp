// The workbench window's construction, layout, wiring, drops and the two
// library notifications it handles.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QJsonObject>
#include <QFile>

#include "ActionManager.h"
#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "VTKOpenGLWidget.h"
#include "core/FunctionBlockManager.h"
#include "design/AttachmentMenu.h"
#include "net/DataSync.h"
#include "net/NetworkRequestFrame.h"
#include "net/tests/CaseServerFixture.h"
#include "tests/support/TestOutput.h"
#include "tests/support/SyntheticCase.h"
#include "attachment/AttachmentFB.h"
#include "attachment/AttachmentObject.h"
#include "core/CoordinateSystem.h"
#include "core/MolvraData.h"
#include "core/MouthObject.h"
#include "core/RenderWindowManager.h"
#include "core/ToothFeatureObject.h"
#include "core/ToothObject.h"
#include <filesystem>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>
#include "workbench_fixture.h"
#include "cases/CasesPanelHost.h"
#include "cases/SubmitSchemeFramelessWidget.h"
#include "design/DesignPanelHost.h"
#include "net/NetPanelHost.h"
#include "widgets/DataSyncProgressDialog.h"
#include "wizard/WizardPanelHost.h"
#include "MineProgressDialog.h"
#include "SmallSharedWidgets.h"
#include "design/MovementAmountFramelessWidget.h"
#include "design/StepDisplayFramelessWidget.h"
#include "plan/TreatmentPlanFB.h"
#include "wizard/UndoAndRedoWidget.h"
#include "wizard/ViewpointControlWidget.h"

namespace {

using WorkbenchTest = WorkbenchFixture;

TEST_F(WorkbenchTest, ConstructionLeavesEveryPanelHiddenAndTheViewCentral) {
  // The window was never shown, so isVisible says nothing: each panel itself
  // must be hidden. Construction leaves three to show with the view: the
  // small patient card, the viewpoint bar and undo/redo.
  WizardPanelHost* wizard = window_->Wizard();
  // The exceptions to the rule that panels start hidden; the loop expects the opposite state for
  // these three.
  const QList<QWidget*> shownWithView{wizard->PatientInfoSmall(), wizard->Viewpoint(), wizard->UndoRedo()};
  for (QWidget* panel : AllPanels(*window_))
    EXPECT_EQ(panel->isHidden(), !shownWithView.contains(panel)) << panel->metaObject()->className();
  // Windows without a parent are not deleted through Qt's parent ownership, so the main window
  // lists them separately. They too must start hidden.
  for (QWidget* window : window_->ParentlessWindows()) {
    EXPECT_EQ(window->parentWidget(), nullptr) << window->metaObject()->className();
    EXPECT_TRUE(window->isHidden()) << window->metaObject()->className();
  }
  EXPECT_TRUE(window_->statusBar()->isHidden());
  EXPECT_EQ(window_->centralWidget(), window_->View());
  EXPECT_EQ(window_->objectName(), "MainWindow");

  QStringList exclusive;
  // The comparison below is ordered, so a change in the sequence of the exclusive panels fails it
  // as well as a missing one.
  for (QWidget* panel : window_->Wizard()->ExclusivePanels()) exclusive << panel->metaObject()->className();
  EXPECT_EQ(exclusive, (QStringList{"TrimModelWidget", "GrindGumWidget", "FillHoleWidget", "RemoveBracketWidget",
                                    "RemoveAttachWidget"}));

  QStringList named;
  for (QWidget* widget : AllPanels(*window_))
    if (widget->objectName().startsWith('m')) named << widget->objectName();
  // Sorted because the names matter here and the order of the panels does not.
  named.sort();
  EXPECT_EQ(named, (QStringList{"mAttachmentWidget", "mBoltonFramelessWidget", "mJawJumpWidget", "mMoveToothWidget",
                                "mMovementAmountFramelessWidget", "mSaveTargetFramelessWidget", "mSchemeListWidget",
                                "mTeethCuteHatWidget", "mToothWidthFramelessWidget", "mTreatmentStepWidget"}));

  // The ids from 0 to 33 are 34; less the five without a handler checked below, that gives 29.
  EXPECT_EQ(window_->ActionHandlerCount(), 29u);
  for (int id : {10, 24, 25, 26, 27}) EXPECT_FALSE(window_->HasActionHandler(id)) << id;
  for (int id : {0, 9, 11, 23, 28, 32, 33}) EXPECT_TRUE(window_->HasActionHandler(id)) << id;

  auto* manager = FunctionBlockManager::GetInstance();
  EXPECT_NE(manager->GetRenderWindowManager(), nullptr);
  EXPECT_NE(manager->GetMolvraData(), nullptr);
}

TEST_F(WorkbenchTest, ResizePlacesPanelsByTheTable) {
  // A fixed width makes the expected place a plain number: (1000 - 400) / 2 = 300, with the bar 30
  // pixels from the top.
  window_->Wizard()->Viewpoint()->resize(400, 50);
  ResizeTo(1000, 700);
  EXPECT_EQ(window_->Wizard()->Viewpoint()->pos(), QPoint(300, 30));
  for (QWidget* panel : AllPanels(*window_)) {
    if (QString(panel->metaObject()->className()) == "TrimModelWidget") {
      // At the right edge, centred from top to bottom.
      EXPECT_EQ(panel->pos(), QPoint(1000 - panel->width(), (700 - panel->height()) / 2));
    }
    if (QString(panel->metaObject()->className()) == "TreatmentPlayWidget") {
      // Centred from left to right, with 60 pixels left free below. A panel of 200 x 100 would
      // stand at (400, 540).
      EXPECT_EQ(panel->pos(), QPoint((1000 - panel->width()) / 2, 700 - panel->height() - 60));
    }
  }
}

TEST_F(WorkbenchTest, ArchVisibilityReachesPlaybackBeforeTheMovementTable) {
  ViewpointControlWidget* viewpoint = window_->Wizard()->Viewpoint();
  LogCapture log;  // the panels log each call they get
  // Raised by hand for the lower arch, so the table must leave its upper half and has no tooth
  // selected.
  emit viewpoint->UpdateArchVisible(kLowerArch);
  MovementAmountFramelessWidget* table = window_->Design()->MovementTable();
  EXPECT_FALSE(table->ShowsUpperTable());
  EXPECT_EQ(table->ShownToothId(), -1);
  const QString text = log.Text();
  // The order of the two calls is read from their positions in the log text.
  const int playback = text.indexOf("TreatmentPlayWidget::UpdateArchVisible");
  const int shown = text.indexOf("MovementAmountFramelessWidget::ShowUpperMovementTable");
  // indexOf gives -1 for a text that is absent, and -1 would pass the comparison at the end. Both
  // entries must therefore be found first.
  ASSERT_GE(playback, 0) << text.toStdString();
  ASSERT_GE(shown, 0) << text.toStdString();
  EXPECT_LT(playback, shown);
}

TEST_F(WorkbenchTest, ToggleActionRunsTheHandlerOfTheActionOnly) {
  auto* manager = FunctionBlockManager::GetInstance();
  ActionManager::GetInstance()->GetAction(4)->setChecked(true);
  // The grid block is the visible effect of action 4. It has to follow the action in both
  // directions.
  EXPECT_TRUE(manager->IsOpenFunctionBlcok(FB_GRID));
  ActionManager::GetInstance()->GetAction(4)->setChecked(false);
  EXPECT_FALSE(manager->IsOpenFunctionBlcok(FB_GRID));

  // A snapshot of the whole workbench. Checking an action that has no handler may add just the
  // entry of the action itself, so the old list plus "action 10" must equal the new one.
  QStringList before = WorkbenchState(*window_);
  ActionManager::GetInstance()->GetAction(10)->setChecked(true);  // no handler
  before << "action 10";
  EXPECT_EQ(WorkbenchState(*window_), before);
}

// ------------------------------------------------------------------ busy dialog

TEST_F(WorkbenchTest, BusyDialogFollowsProgressAndHidesAfterOneHundred) {
  IniSetting::SetLanguage(0);
  MineProgressDialog* busy = window_->Cases()->Busy();
  struct Step {
    int percent;
    int image;
  };
  // The image goes one further with each report, whatever the percentage, and starts over after
  // the fourth: 2, 3, 4, 1, 2, 3.
  const Step steps[] = {{1, 2}, {5, 3}, {30, 4}, {70, 1}, {90, 2}, {100, 3}};
  QSignalSpy shown(busy, &MineProgressDialog::ShowMineProgressDialog);
  QSignalSpy hidden(busy, &MineProgressDialog::HideMineProgressDialog);
  for (const Step& step : steps) {
    ProgressInfo info{"step", step.percent};
    QStringList images;
    // Reads the dialog at the moment of the signal. At 100 percent Update hides the dialog and
    // resets the image before it returns, so reading afterwards would give the wrong picture.
    QObject::connect(busy, &MineProgressDialog::ShowMineProgressDialog, busy,
                     [&] { images << busy->LogoStyleSheet() << busy->ProgressText(); });
    busy->Update(SC_PROGRESS, &info);
    // The lambda refers to this round's list, which is gone in the next round, so it must be
    // disconnected first. The signal spies are receivers of their own and stay connected.
    QObject::disconnect(busy, &MineProgressDialog::ShowMineProgressDialog, busy, nullptr);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0], QString("image:url(:/images/loading%1.png)").arg(step.image));
    EXPECT_EQ(images[1], QString("%1%").arg(step.percent));
    EXPECT_EQ(busy->isVisible(), step.percent != 100) << step.percent;
  }
  // Six reports give six show signals, the one at 100 included, and that one alone also gives a
  // hide signal.
  EXPECT_EQ(shown.count(), 6);
  EXPECT_EQ(hidden.count(), 1);
  // The main window's own text replaces the step's.
  EXPECT_EQ(busy->DescriptionText(), QString::fromUtf8("正在加载牙齿数据，请等待... ..."));
  // Hiding reset the animation: the next report starts again from image 2.
  EXPECT_EQ(busy->LogoStyleSheet(), "image:url(:/images/loading1.png)");
  ProgressInfo again{"", 99};
  busy->Update(SC_PROGRESS, &again);
  EXPECT_EQ(busy->LogoStyleSheet(), "image:url(:/images/loading2.png)");
  EXPECT_TRUE(busy->isVisible());
  // A report without a payload and a notification of another kind must both leave the animation
  // alone: the frame is still the 2 reached by the report of 99.
  busy->Update(SC_PROGRESS, nullptr);
  busy->Update(SC_MESSAGE_BOX, &again);
  EXPECT_EQ(busy->Frame(), 2);
  // Takes down the dialog that the report of 99 brought up again.
  window_->Cases()->HideMineProgressDialog();
}

TEST(MineProgressDialogStandalone, CornersAreCutWithTwelvePixelRadius) {
  MineProgressDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Paints at once instead of at the next turn of the event loop, so the mask is read after a
  // complete paint.
  dialog.repaint();
  const QRegion mask = dialog.mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_FALSE(mask.contains(QPoint(dialog.width() - 1, dialog.height() - 1)));
  // With a radius of 12 the straight part of the top edge begins at x = 12, so this point is
  // inside while the corner at (0, 0) is cut off.
  EXPECT_TRUE(mask.contains(QPoint(12, 0)));
  EXPECT_TRUE(mask.contains(QPoint(dialog.width() / 2, dialog.height() / 2)));
  EXPECT_EQ(dialog.size(), QSize(488, 80));
}

// ------------------------------------------------------------------ drops and popup

TEST(AttachmentDrop, OnlyKnownKindsFromThisProgramAreAccepted) {
  // Stands for the widget a drag started from. A null source means that the drag did not begin in
  // this program.
  QObject source;
  struct Case {
    const char* format;
    QByteArray bytes;
    bool withSource;
    QByteArray accepted;
  };
  // An empty last column means refused. The payload has to be a known short name as a whole: h3
  // passes and h4 does not, and neither does a known name with a path in front of it or a longer
  // word that ends in one. The right name is also refused without a source or under another
  // format.
  const Case cases[] = {
      {"text/Attachment", "a1", true, "a1"},     {"text/Attachment", "h3", true, "h3"},
      {"text/Attachment", "h4", true, ""},       {"text/Attachment", "", true, ""},
      {"text/Attachment", "../../a1", true, ""}, {"text/Attachment", "AttachmentA1", true, ""},
      {"text/Attachment", "a1", false, ""},      {"text/plain", "a1", true, ""},
  };
  for (const Case& c : cases) {
    QMimeData data;
    data.setData(c.format, c.bytes);
    EXPECT_EQ(VTKOpenGLWidget::AcceptedAttachmentName(&data, c.withSource ? &source : nullptr), c.accepted)
        << c.format << " " << c.bytes.toStdString();
  }
}

// Runs `inside` while a drag of `data` from `source` is in progress, so drop
// events report that source as Qt does for the program's own drags.
void RunInsideDrag(QWidget* source, QMimeData* data, const std::function<void()>& inside) {
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  QTimer::singleShot(50, [&] {
    inside();
    QDrag::cancel();
  });
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// Sends an enter and a drop straight to the view and returns whether the drop was accepted. The
// events carry mime data of their own; a drag running around the call merely supplies the source.
// A point with a negative x, the default, means the centre of the view.
bool SendDrop(QWidget* view, const QByteArray& format, const QByteArray& bytes, bool* enterAccepted = nullptr,
              QPoint at = QPoint(-1, -1)) {
  QMimeData data;
  data.setData(format, bytes);
  const QPoint point = at.x() < 0 ? view->rect().center() : at;
  QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
  if (enterAccepted) *enterAccepted = enter.isAccepted();
  // Sent even when the enter event was refused, so the drop handler has to make its own decision
  // and cannot lean on the earlier one.
  QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &drop);
  return drop.isAccepted();
}

// The workbench on a synthetic case in the design stage with the attachment
// block open, the upper teeth drawn and the view on tooth 8's facial side.
class AttachmentWorkbenchTest : public WorkbenchFixture {
 protected:
  void SetUp() override {
    WorkbenchFixture::SetUp();
    root_ = molvra::test::MakeTempDir("workbench-attach");
    // Sends cache files into the temporary folder, so the test neither reads nor changes the
    // user's cache. TearDown removes the variable again.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(root_ + "/cache"));
    window_->resize(800, 600);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    FunctionBlockManager* manager = FunctionBlockManager::GetInstance();
    manager->SetOperateStep(16);
    molvra::test::BuildSyntheticCase(*manager->GetMolvraData(), root_ + "/case_drop", "case_drop");
    MouthObject* mouth = manager->GetMolvraData()->GetMouthObject();
    vtkRenderer* renderer = manager->GetRenderWindowManager()->GetRenderer();
    for (ToothID id = 1; id <= 16; ++id)
      if (ToothObject* tooth = mouth->GetToothObject(id)) {
        renderer->AddActor(tooth->GetToothActor());
        tooth->GetToothActor()->VisibilityOn();
      }
    tooth_ = mouth->GetToothObject(8);
    block_ = dynamic_cast<AttachmentFB*>(manager->GetFunctionBlock(FB_ATTACHMENT));
    // The block must exist before it is opened; TearDown checks the same pointer, since it runs
    // after a failure here too.
    ASSERT_NE(block_, nullptr);
    block_->OpenFunctionBlock();

    auto* t = tooth_->GetToothActor()->GetUserTransform();
    double fa[3], facial[3], up[3];
    const CVector3d p = tooth_->GetToothFeatureObject()->GetFAPoint();
    const CVector3d a2 = tooth_->GetCoordinateSystem()->GetAxis2(), a3 = tooth_->GetCoordinateSystem()->GetAxis3();
    // The point is transformed with the tooth's translation, while the two axes are directions and
    // must go through TransformVector, which leaves the translation out.
    t->TransformPoint(p.Data(), fa);
    t->TransformVector(a2.Data(), facial);
    t->TransformVector(a3.Data(), up);
    vtkCamera* camera = renderer->GetActiveCamera();
    // In a parallel projection the distance does not change the size. The camera therefore stands
    // 200 units out along the facial axis, and the scale of 10 alone sets the view to 20 units
    // from top to bottom.
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(fa);
    camera->SetPosition(fa[0] + 200 * facial[0], fa[1] + 200 * facial[1], fa[2] + 200 * facial[2]);
    camera->SetViewUp(up);
    camera->SetParallelScale(10);
    // The clipping range belongs to the old camera position. Without the reset the tooth could be
    // cut away, and a pick at its face would find nothing.
    renderer->ResetCameraClippingRange();
    manager->GetRenderWindowManager()->Render();
    // The FA point is in the middle of the view; Qt counts rows from the top.
    QWidget* view = window_->View();
    // The camera looks straight at the FA point, so that point falls on the centre of the widget,
    // and the drops are aimed there.
    facePoint_ = view->rect().center();
  }
  void TearDown() override {
    // Closing the block opens the tooth movement block again; the reset then
    // closes that one too.
    if (block_) block_->CloseFunctionBlock();
    WorkbenchFixture::TearDown();
    qunsetenv("XDG_CACHE_HOME");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Adds up the attachments of all teeth, so one that landed on the wrong tooth is counted as
  // well.
  int Count() const {
    int n = 0;
    for (const auto& entry : block_->GetWholeAttachmentsOnToothInfoMap()) n += static_cast<int>(entry.second.size());
    return n;
  }

  std::string root_;
  ToothObject* tooth_ = nullptr;
  AttachmentFB* block_ = nullptr;
  QPoint facePoint_;
};

TEST_F(AttachmentWorkbenchTest, OwnAttachmentDragOverAToothAddsOneAttachmentWithExactlyItsName) {
  QWidget* view = window_->View();
  QWidget button;
  bool enterAccepted = false, dropAccepted = false;
  // Made with new because the drag takes it over. SendDrop builds a second payload with the same
  // content for the events.
  auto* dragData = new QMimeData;
  dragData->setData("text/Attachment", "a2");
  RunInsideDrag(&button, dragData,
                [&] { dropAccepted = SendDrop(view, "text/Attachment", "a2", &enterAccepted, facePoint_); });
  EXPECT_TRUE(enterAccepted);
  EXPECT_TRUE(dropAccepted);
  // One attachment in total and one on tooth 8 together mean that it is there and nowhere else.
  ASSERT_EQ(Count(), 1);
  const auto list = block_->GetAttachmentListWithGivenToothID(8);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front()->GetName(), "a2");
  EXPECT_EQ(block_->Getm_CurSelectAttachmentName(), "a2");

  // A drag of this program, but in another format: the known name does not help, and both events
  // are refused.
  RunInsideDrag(&button, new QMimeData,
                [&] { dropAccepted = SendDrop(view, "text/plain", "a2", &enterAccepted, facePoint_); });
  EXPECT_FALSE(enterAccepted);
  EXPECT_FALSE(dropAccepted);
  // No drag of this program in progress: the drop comes from outside.
  EXPECT_FALSE(SendDrop(view, "text/Attachment", "a2", &enterAccepted, facePoint_));
  EXPECT_FALSE(enterAccepted);
  EXPECT_EQ(Count(), 1);
}

// Picks an attachment in the scene and lets `act` handle the popup.
void PickAttachment(void* attachment, const std::function<void(QMenu*)>& act) {
  QTimer::singleShot(50, [act] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "menu");
    act(menu);
  });
  FunctionBlockManager::GetInstance()
      ->GetFunctionBlock(FB_ATTACHMENT)
      ->NotifyObserver(SC_ATTACHMENT_PICKED, attachment);
}

TEST_F(AttachmentWorkbenchTest, PickedAttachmentPopupRemovesIt) {
  QWidget* view = window_->View();
  QWidget button;
  // The outcome of the drop is not returned; the callers check the count instead.
  auto drop = [&] {
    auto* dragData = new QMimeData;
    dragData->setData("text/Attachment", "a2");
    RunInsideDrag(&button, dragData, [&] { SendDrop(view, "text/Attachment", "a2", nullptr, facePoint_); });
  };
  drop();
  ASSERT_EQ(Count(), 1);
  // The attachment just dropped is the selected one, so its model serves as the picked payload.
  // The click both removes it and ends the popup.
  PickAttachment(block_->Getm_SelectedAttachmentModel(), [](QMenu* menu) {
    auto* body = menu->findChild<AttachmentMenu*>();
    ASSERT_NE(body, nullptr);
    body->RemoveButton()->click();
  });
  EXPECT_EQ(Count(), 0);

  drop();
  ASSERT_EQ(Count(), 1);
  // Closing the popup without a choice must leave the attachment in place.
  PickAttachment(block_->Getm_SelectedAttachmentModel(), [](QMenu* menu) { menu->close(); });
  EXPECT_EQ(Count(), 1);
  // Without a payload nothing opens (no popup, so this returns at once).
  FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_ATTACHMENT)->NotifyObserver(SC_ATTACHMENT_PICKED, nullptr);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(Count(), 1);
}

// ------------------------------------------------------------------ notifications

TEST_F(WorkbenchTest, MessageNotificationShowsTheBlocksTexts) {
  BoxRecorder boxes;
  MessageBoxInfo message{"critical", "step 3 has no plan"};
  // One real message, then one without a payload, then the same payload under another code. Just
  // the first may open a box, hence the single entry expected below.
  window_->Update(SC_MESSAGE_BOX, &message);
  window_->Update(SC_MESSAGE_BOX, nullptr);
  window_->Update(SC_PROGRESS, &message);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].title, "critical");
  EXPECT_EQ(boxes.boxes[0].content, "step 3 has no plan");
  EXPECT_FALSE(boxes.boxes[0].withCancel);
}

// The root block is closed by Ctrl+R in design, where the wizard never ran:
// its note about unsaved tooth meshes still reaches the user.
TEST_F(WorkbenchTest, TheRootBlocksNoteIsShownFromTheStart) {
  BoxRecorder boxes;
  MessageBoxInfo message{"note", "The tooth meshes with their roots could not be saved (C1.rtd)."};
  // Sent through the block and not through the window's Update, so the test also covers that the
  // window has been listening to this block since its construction.
  FunctionBlockManager::GetInstance()->GetFunctionBlock(FB_VIRTUAL_ROOT)->NotifyObserver(SC_MESSAGE_BOX, &message);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].title, "note");
  EXPECT_EQ(boxes.boxes[0].content, QString::fromStdString(message.text));
}

// The case id again decides the reply: A15 and A16 report the statuses 15 and 16, and A99 is
// refused. What the window does when the segmentation ends depends on that reply, and the tests
// tell the ways apart by the box shown and the file listings requested.
class SegmentationFinishedTest : public CaseServerSuite<WorkbenchFixture> {
 protected:
  static void SetUpTestSuite() {
    StartScriptedForSuite(R"({"token": "tok", "rules": [
      {"path": "/case/caseInfo/getCaseStatus/A15", "body": {"code": 0, "data": 15}},
      {"path": "/case/caseInfo/getCaseStatus/A16", "body": {"code": 0, "data": 16}},
      {"path": "/case/caseInfo/getCaseStatus/A99", "body": {"code": 999, "msg": "case locked"}},
      {"path": "/case/client/getPcFiles/A15", "body": {"code": 0, "data": []}},
      {"path": "/case/fileInfo/qiNiuToken", "body": {"code": 500, "msg": "no upload today"}}
    ]})");
  }
  void SetUp() override {
    WorkbenchFixture::SetUp();
    PointSettingsAtServer();
    IniSetting::SetLanguage(1);
    NetworkRequestFrame::SetLoginToken("tok");
  }
  // Case-folder uploads the server saw begin: each lists the case's files.
  static int Uploads(const QString& caseId) {
    // Compares method and path as one string, so the listing of another case does not count.
    return SyncRequests(Server()).count("GET /case/client/getPcFiles/" + caseId);
  }
};

TEST_F(SegmentationFinishedTest, StatusFifteenUploadsTheCaseFolder) {
  BoxRecorder boxes;
  // Gives the upload a file to send; the token request expected below is made for it.
  WriteCaseScan("A15");
  CurrentCaseStore::GetInstance().SetCaseId("A15");
  window_->Update(SC_SEGMENTATION_FINISHED, nullptr);
  // The case's files listed, then an upload token asked for the scan (which
  // the script refuses, so nothing is sent and the start is refused).
  EXPECT_EQ(SyncRequests(Server()), QStringList({"GET /case/client/getPcFiles/A15", "GET /case/fileInfo/qiNiuToken"}));
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].content, "the upload could not be started, please try again later");
}

TEST_F(SegmentationFinishedTest, StatusSixteenAsksAndGoesBackToTheCaseListWhenAccepted) {
  CurrentCaseStore::GetInstance().SetCaseId("A16");
  QSignalSpy back(window_.get(), &MainWindow::triggerOnBackuptoCaselist);
  // The answer is what the recorder gives back for the box: 0 declines, 1 accepts. The spy counts
  // over both rounds, 0 after the first and 1 after the second, so the count equals the answer
  // each time.
  for (int answer : {0, 1}) {
    BoxRecorder boxes(answer);
    window_->Update(SC_SEGMENTATION_FINISHED, nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "note");
    EXPECT_TRUE(boxes.boxes[0].withCancel);
    EXPECT_TRUE(boxes.boxes[0].content.startsWith("The case has been completed and uploaded to the server"));
    EXPECT_EQ(back.count(), answer);
  }
  EXPECT_EQ(Uploads("A16"), 0);
}

TEST_F(SegmentationFinishedTest, RequestFailureShowsTheErrorAndUploadsNothing) {
  BoxRecorder boxes;
  CurrentCaseStore::GetInstance().SetCaseId("A99");
  window_->Update(SC_SEGMENTATION_FINISHED, nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].title, "note");
  EXPECT_EQ(boxes.boxes[0].content, NetworkRequestFrame::GetInstance()->GetErrorMessage());
  // Without this the comparison above would also hold if the box and the error message were both
  // empty.
  EXPECT_FALSE(boxes.boxes[0].content.isEmpty());
  EXPECT_FALSE(boxes.boxes[0].withCancel);
  EXPECT_EQ(Uploads("A99"), 0);
}

// Unlike the scripted suites, this one runs on a server with a store, so that files are really
// uploaded and their keys can be compared with what the server received.
class PlanUploadTest : public CaseServerSuite<WorkbenchFixture> {
 protected:
  static void SetUpTestSuite() {
    StartForSuite([](CaseServerProcess& server) {
      // The store must be written before the server starts on it; if the writing fails, the server
      // is not started.
      return WriteSyncStore(Store().path(), {"P1"}) && server.StartStore(Store().path());
    });
  }
  static QTemporaryDir& Store() {
    // Created on first use and kept until the program ends, so the folder outlives the tests of
    // the suite that work on it.
    static QTemporaryDir store;
    return store;
  }
  void SetUp() override {
    WorkbenchFixture::SetUp();
    PointSettingsAtServer();
    // An empty result means that the login failed, and without a login the upload could not be
    // judged.
    ASSERT_FALSE(LoginToSyncStore().isEmpty());
  }
};

TEST_F(PlanUploadTest, UploadedPlanFilesReachTheSubmissionWithTheirObjectKeys) {
  BoxRecorder boxes;
  const QString folder = IniSetting::GetWorkFolder() + "/P1/UserDataInfo/Treatment";
  ASSERT_TRUE(QDir().mkpath(folder));
  QStringList paths;
  // The jaw in the file name decides the number expected in the key below: 13 for upper, 14 for
  // lower.
  for (const char* name : {"treatmentplan1_lower.rtp", "treatmentplan1_upper.rtp"}) {
    QFile file(folder + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("plan ") + name);
    paths << file.fileName();
  }
  CurrentCaseStore::GetInstance().SetCaseId("P1");
  window_->Net()->onSubmitTpStart(paths);
  SubmitSchemeFramelessWidget* submission = window_->Cases()->Submission();
  // The upload goes on after the start call has returned. The list in the submission window is the
  // last stop of the data, so waiting for it covers the whole way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !submission->GetUploadedFiles().isEmpty(); }, 30000));

  const QList<FileStat> received = submission->GetUploadedFiles();
  ASSERT_EQ(received.size(), 2);
  QStringList storedKeys;
  // Collects the keys under which the server received objects, as a record independent of what the
  // client reports.
  for (const QJsonObject& entry : Server().RequestLog())
    if (entry.value("path") == "/objects/upload") storedKeys << entry.value("form").toObject().value("key").toString();
  for (const FileStat& file : received) {
    const QString kind = file.fileName.contains("upper") ? "13" : "14";
    // The key is the path within the case, the file name, the kind and a further part that is not
    // compared, so the check stops after the second dash.
    EXPECT_TRUE(file.fileUrl.startsWith("/P1/UserDataInfo/Treatment/" + file.fileName + "-" + kind + "-"))
        << file.fileUrl.toStdString();
    // The client's path starts with a slash and the stored key does not; mid(1) drops it.
    EXPECT_TRUE(storedKeys.contains(file.fileUrl.mid(1))) << file.fileUrl.toStdString();
  }
  EXPECT_EQ(window_->Net()->Sync()->GetSyncFileList().size(), 2);
  // Plan files are recorded by the submission, not one by one.
  EXPECT_EQ(SyncRequests(Server()).count("POST /case/client/saveCaseFiles"), 0);
  EXPECT_TRUE(boxes.boxes.isEmpty());
}

// ------------------------------------------------------------------ screenshot

// The step display is a window of its own: it goes with the main window,
// and the next main window gets a new one.
TEST_F(WorkbenchTest, TheStepDisplayWindowIsDeletedWithTheMainWindow) {
  QPointer<StepDisplayFramelessWidget> display = StepDisplayFramelessWidget::GetInstance();
  ASSERT_FALSE(display.isNull());
  display->show();
  // The display has no parent to delete it, so a null pointer after this shows that the main
  // window did so itself.
  window_.reset();
  EXPECT_TRUE(display.isNull());
  // Put back into the fixture's member, so that TearDown finds a window as usual. The new display
  // must start hidden even though the old one was showing.
  window_ = std::make_unique<MainWindow>();
  StepDisplayFramelessWidget* next = StepDisplayFramelessWidget::GetInstance();
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->isVisible());
  EXPECT_EQ(next->objectName(), "mStepDisplayWidget");
}

TEST_F(WorkbenchTest, ScreenshotOfTheEmptyWorkbench) {
  window_->resize(1000, 700);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // Gives pending paint events time to run before the picture is taken.
  QTest::qWait(100);
  const QImage image = window_->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QString path = QString::fromStdString(molvra::test::OutputDir()) + "/workbench_empty.png";
  // Saved before the checks on its content, so that the picture is there to look at when one of
  // them fails.
  EXPECT_TRUE(image.save(path));

  // The whole window, an empty scene, and on it only the patient card's
  // icon, the viewpoint strip and the undo bar.
  ASSERT_EQ(image.size(), QSize(1000, 700));
  // The centre of the window is taken as the colour of the empty scene, and a pixel counts as
  // drawn when it differs from it. This needs a background of one colour.
  const QColor background = image.pixelColor(500, 350);
  const QList<QWidget*> panels{window_->Wizard()->PatientInfoSmall(), window_->Wizard()->Viewpoint(),
                               window_->Wizard()->UndoRedo()};
  QVector<int> inPanel(panels.size(), 0);
  int inScene = 0;
  // Every second pixel in both directions is enough: 500 x 350 samples for the whole image.
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      if (image.pixelColor(x, y) == background) continue;
      // Looks for the first panel that contains the pixel, in window coordinates. If none does, i
      // ends at the number of panels and the pixel is counted for the scene.
      int i = 0;
      while (i < panels.size() &&
             !QRect(panels[i]->mapTo(window_.get(), QPoint(0, 0)), panels[i]->size()).contains(x, y))
        ++i;
      (i < panels.size() ? inPanel[i] : inScene)++;
    }
  }
  // More than ten sampled pixels must differ from the background, so a few stray ones do not pass
  // for a drawn panel.
  for (int i = 0; i < panels.size(); ++i)
    EXPECT_GT(inPanel[i], 10) << panels[i]->metaObject()->className() << " not drawn in " << path.toStdString();
  EXPECT_EQ(inScene, 0) << "something drawn outside the panels in " << path.toStdString();
}

}  // namespace

namespace {

TEST_F(WorkbenchTest, DataSyncProgressAndResultReachTheWindow) {
  IniSetting::SetLanguage(1);
  BoxRecorder boxes;
  DataSync* sync = window_->Net()->Sync();
  QWidget* progress = window_->Net()->SyncProgress();
  // Both signals are raised by hand, so no server is needed: the first brings the progress up, the
  // finish takes it down and reports the two failures in one box.
  emit sync->setProgressBarMaxValue(5);
  EXPECT_TRUE(progress->isVisible());
  DataSyncResult result;
  result.SetFailCount(2);
  emit sync->finishDataSync(result, 1, 2);
  EXPECT_FALSE(progress->isVisible());
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].content, "file upload failed: 2");
}

}  // namespace
