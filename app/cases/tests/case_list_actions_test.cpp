// The case actions of the list against the local case server: the operation
// column's two actions per status, delete, re-segmentation with the same or
// new scans, the folder removal and the reason dialog.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "cases/CreateOptionFramelessWidget.h"
#include "cases/OperateReasonFramelessWidget.h"
#include "cases/WebCore.h"
#include "cases/OperateReasonWidget.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "cases/tests/CaseListFixture.h"
#include "net/SyncCommonMethod.h"
#include "widgets/PopupTitleBarWidget.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// The rows of the list: id, status, refetch count, designer, department.
const char kScript[] = R"({"rules":[
  {"method":"GET","path":"/case/caseInfo/myCaseList/*","body":{"code":0,"data":{"pageNum":1,"pages":1,"total":14,
   "list":[
     {"caseId":"20","caseAliasId":"MV-20","caseStatus":20},
     {"caseId":"32","caseAliasId":"MV-32","caseStatus":32},
     {"caseId":"30","caseAliasId":"MV-30","caseStatus":30},
     {"caseId":"40","caseAliasId":"MV-40","caseStatus":40},
     {"caseId":"8a","caseAliasId":"MV-8a","caseStatus":8,"refetchCount":0},
     {"caseId":"8b","caseAliasId":"MV-8b","caseStatus":8,"refetchCount":2},
     {"caseId":"42","caseAliasId":"MV-42","caseStatus":42,"assortDeptId":7},
     {"caseId":"24","caseAliasId":"MV-24","caseStatus":24},
     {"caseId":"D1","caseAliasId":"MV-D1","caseStatus":15,"designer":99},
     {"caseId":"D2","caseAliasId":"MV-D2","caseStatus":15},
     {"caseId":"D3","caseAliasId":"MV-D3","caseStatus":15,"refetchCount":1},
     {"caseId":"R15","caseAliasId":"MV-R15","caseStatus":15,"designer":5},
     {"caseId":"R20","caseAliasId":"MV-R20","caseStatus":20,"designer":5},
     {"caseId":"35","caseAliasId":"MV-35","caseStatus":35},
     {"caseId":"40/x?y z#","caseAliasId":"MV-odd40","caseStatus":40},
     {"caseId":"8/x?y z#","caseAliasId":"MV-odd8","caseStatus":8,"refetchCount":2},
     {"caseId":"15/x?y z#","caseAliasId":"MV-odd15","caseStatus":15,"designer":5}]}}},
  {"method":"GET","path":"/case/caseStatus/checkCaseDelete/D2","body":{"code":0,"data":false}},
  {"method":"GET","path":"/case/caseStatus/checkCaseDelete/*","body":{"code":0,"data":true}},
  {"method":"*","path":"/case/caseStatus/submitMyCase/*","body":{"code":0}},
  {"method":"*","path":"/case/caseStatus/caseTpAudit","body":{"code":0}},
  {"method":"*","path":"/case/caseArtisanExpress/*","body":{"code":0}},
  {"method":"*","path":"/case/caseInfo/removeCase/*","body":{"code":0}},
  {"method":"*","path":"/case/fileInfo/caseReSplit/*","body":{"code":0}}]})";

// The page shown tall enough for every row, its first tab loaded.
void ShowFirstTab(PatientListWidget& page) {
  // The row positions taken later come from visualRect, which needs the page laid out at its final
  // size. So the page is resized and shown first, and pending events are run after the tab is
  // loaded.
  page.resize(1440, 2000);
  page.show();
  page.ShowTab(0, 0);
  QApplication::processEvents();
}

// A context-menu action on the row, as a click on the menu's item runs it:
// the menu runs modally, so it is closed at once.
void RunContextAction(PatientListWidget& page, int row, void (PatientListWidget::*slot)()) {
  // The page gets a point, not a row, just as a right click would give it. The centre of the row's
  // first cell falls on that row as long as the row lies within the shown table.
  const QRect cell = page.GetTableView()->visualRect(page.GetModel()->index(row, 0));
  // The timer has to be set before the menu opens, because the menu call does not return until the
  // menu is closed. A zero timer fires inside the menu's own event loop and closes whatever popup
  // is active there.
  QTimer::singleShot(0, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  // The slot called after this takes no argument, so the row it acts on can only come from what
  // this call left in the page. Without this call first, the slot would not know which case is
  // meant.
  page.onContextMenuClicked(cell.center());
  (page.*slot)();
}

// One scripted server answers the whole suite, so its request log can already hold entries when a
// step begins. Tests therefore note the log's size, act, and look only at what came after. The
// helpers call the page's slots directly with the id and status found in the model, so no click on
// the operation column is simulated.
class CaseListActionsTest : public CaseServerSuite<CaseListTest> {
 protected:
  static void SetUpTestSuite() { StartScriptedForSuite(kScript); }
  void SetUp() override {
    CaseListTest::SetUp();
    PointSettingsAtServer();
    // The user is picked to fit the rows of the script: id 5 is the designer of R15, R20 and the
    // odd-named case in 15, and department 7 is that of case 42. D1 has designer 99 and so belongs
    // to someone else.
    UserInfo user;
    user.id = 5;
    user.assortDeptId = 7;
    SessionStore::GetInstance().SetUserInfo(user);
    SessionStore::GetInstance().LoadCaseActionTable();
    page_ = std::make_unique<PatientListWidget>();
    page_->ShowTab(0, 0);
    // The number of entries in the script's list. Adding or removing a row there means changing it
    // here, and a wrong count stops the test before a missing row can confuse the lookups by case
    // id.
    ASSERT_EQ(page_->GetModel()->rowCount(), 17);
  }
  void TearDown() override {
    // The chooser is static and outlives the page, while a test's lambda may hold references to
    // locals of that test. It has to be dropped before another test can reach it.
    PatientListWidget::SetStlFileChooser(nullptr);
    // Reason dialogs can still be open when a test ends, since opening one does not wait for an
    // answer. topLevelWidgets() returns its own list, so deleting a window does not disturb the
    // loop.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<OperateReasonFramelessWidget*>(window)) delete window;
    page_.reset();
    // The session store is one object for the process, so the user is set back to a default one
    // and does not carry over into later tests.
    SessionStore::GetInstance().SetUserInfo(UserInfo());
    CaseListTest::TearDown();
  }
  // Sets the whole permission list at once: a row with an empty list takes back what the row
  // before it was granted, which the "No access" rows count on.
  static void Allow(const QStringList& permissions) { SessionStore::GetInstance().SetPermissions(permissions); }
  // Gives -1 for an id that is not listed. The helpers below use the result as it is, so they must
  // be called with ids of the script's list.
  int RowOf(const QString& caseId) const {
    for (int row = 0; row < page_->GetModel()->rowCount(); ++row)
      if (page_->GetModel()->GetCase(row).caseId == caseId) return row;
    return -1;
  }
  QModelIndex OperationCell(const QString& caseId) const { return page_->GetModel()->index(RowOf(caseId), 7); }
  // "METHOD path" of every request but the list loads since `from`.
  static QStringList Actions(int from) {
    // Loads of the list are left out because they can follow an action and would blur what the
    // action itself sent. A target such as "/case/caseInfo/myCaseList/..." is skipped for the
    // "CaseList" in it, with case respected. mid(1) drops the leading slash, so
    // "/case/caseArtisanExpress/affirm/40" sent by PUT reads "PUT
    // case/caseArtisanExpress/affirm/40".
    QStringList sent;
    const QList<QJsonObject> log = Server().RequestLog();
    for (int i = from; i < log.size(); ++i) {
      const QString target = log[i].value("target").toString();
      if (target.contains("CaseList")) continue;
      sent << log[i].value("method").toString() + " " + target.mid(1);
    }
    return sent;
  }
  // The body of the last request but the list loads.
  static QJsonObject LastBody() {
    const QList<QJsonObject> log = Server().RequestLog();
    for (int i = log.size() - 1; i >= 0; --i) {
      if (log[i].value("target").toString().contains("CaseList")) continue;
      const QJsonValue body = log[i].value("body");
      // The log may hold a body as a JSON object or as text, and text is parsed here. Text that is
      // no JSON object gives an empty object, so the comparisons of the caller fail instead of
      // reading stale values.
      return body.isObject() ? body.toObject() : QJsonDocument::fromJson(body.toString().toUtf8()).object();
    }
    return QJsonObject();
  }
  // The reason dialog the page opened and left open.
  static OperateReasonFramelessWidget* OpenReasonDialog() {
    // A dialog that was already answered may still be among the top-level widgets, so visibility
    // decides which one is the open one.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<OperateReasonFramelessWidget*>(window))
        if (dialog->isVisible()) return dialog;
    return nullptr;
  }
  void Confirm(const QString& caseId) {
    // The status is passed as text, read from the model at the time of the call, so it is the one
    // the list holds for the case at that moment.
    page_->onConfirmOfStatus(caseId, 3, QString::number(page_->GetModel()->GetCase(RowOf(caseId)).caseStatus),
                             OperationCell(caseId));
  }
  void Deny(const QString& caseId) {
    page_->onDeniedOfStatus(caseId, QString::number(page_->GetModel()->GetCase(RowOf(caseId)).caseStatus),
                            OperationCell(caseId));
  }
  // A shown page at this height has the row in view, so the menu call in RunContextAction lands on
  // it.
  void ContextAction(const QString& caseId, void (PatientListWidget::*slot)()) {
    page_->resize(1440, 2000);
    page_->show();
    QApplication::processEvents();
    RunContextAction(*page_, RowOf(caseId), slot);
  }

  std::unique_ptr<PatientListWidget> page_;
};

}  // namespace

// Every status's first and second action: the request it sends, the box it
// shows, or nothing.
TEST_F(CaseListActionsTest, EachStatusActionSendsItsRequestOrRefuses) {
  struct Row {
    const char* caseId;
    bool first;
    QStringList permissions;
    QStringList requests;
    QStringList boxes;
    bool pageDialog = false;  // a page of the server opens, modal; it is closed unanswered
  };
  const QString noAccess = "warning: No access";
  // Cases return with and without the permission, so that the permission alone makes the
  // difference. 8a and 8b share status 8 and the permission: with a refetch count of 0 the option
  // page opens and nothing is sent, with 2 the case is submitted at once with -1/-1. The second
  // action of case 30 without permission is expected to do nothing at all, with no request and no
  // box.
  const Row rows[] = {
      {"32", true, {"diyTpAuditBtn"}, {}, {}},  // reason dialog, no request yet (next test sends it)
      {"32", true, {}, {}, {noAccess}},
      {"30", false, {}, {}, {}},
      {"40", true, {}, {}, {"warning: No access."}},
      {"40",
       true,
       {"confirmReceiptBtn"},
       {"PUT case/caseArtisanExpress/affirm/40"},
       {"note: confirm receive", "success: delivery received"}},
      {"8b", true, {"submitCaseBtn"}, {"POST case/caseStatus/submitMyCase/8b/-1/-1"}, {"note: confirm to submit"}},
      {"8b", true, {}, {}, {noAccess}},
      {"8a", true, {"submitCaseBtn"}, {}, {}, true},  // the option page
      {"42", false, {"stageAdjustmentBtn"}, {}, {"note: confirm restart"}},
      {"20", true, {}, {}, {noAccess}},
      {"24", true, {}, {}, {noAccess}},
      {"30", true, {}, {}, {noAccess}},
      {"35", true, {}, {}, {noAccess}},
      {"35", true, {"confirmProductBtn"}, {}, {}, true},  // the confirmation page
      {"30", true, {"startProductBtn"}, {}, {}, true},    // the submission page
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.caseId) + (row.first ? " first" : " second") + " " +
                 row.permissions.join(",").toStdString());
    Allow(row.permissions);
    boxes_.clear();
    const int before = Server().RequestLog().size();
    QString opened;
    // The handler is set up before the action, because a modal dialog keeps the action from
    // returning until it is closed. The class name it stores shows afterwards that a dialog did
    // appear, and done(0) closes it without an answer, so no request may follow.
    if (row.pageDialog)
      WhenModal([&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
          opened = dialog->metaObject()->className();
          dialog->done(0);
        }
      });
    if (row.first)
      Confirm(row.caseId);
    else
      Deny(row.caseId);
    EXPECT_EQ(Actions(before), row.requests);
    EXPECT_EQ(boxes_, row.boxes);
    EXPECT_EQ(!opened.isEmpty(), row.pageDialog) << opened.toStdString();
  }
}

// The action itself only opens the reason dialog, and the request goes out when the dialog reports
// its reason. A case in status 20 is answered by PUT to caseTpAudit, those in 30 and 32 by POST to
// reviewCaseTp. The body's isAudit tells approval (1) from rejection (0).
TEST_F(CaseListActionsTest, ApprovalAndRejectionSendTheTypedReason) {
  struct Row {
    const char* caseId;
    bool first;
    QStringList permissions;
    QString request;
    int isAudit;
    QString title;
  };
  const Row rows[] = {
      {"20", true, {"diyTpAuditBtn"}, "PUT case/caseStatus/caseTpAudit", 1, "confirm verification"},
      {"32", true, {"diyTpAuditBtn"}, "POST case/caseArtisanExpress/reviewCaseTp", 1, "confirm verification"},
      {"32", false, {"diyTpDeniedBtn"}, "POST case/caseArtisanExpress/reviewCaseTp", 0, "reject"},
      {"30", false, {"factoryTpAuditBtn"}, "POST case/caseArtisanExpress/reviewCaseTp", 0, "reject"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.caseId) + (row.first ? " first" : " second"));
    Allow(row.permissions);
    const int before = Server().RequestLog().size();
    if (row.first)
      Confirm(row.caseId);
    else
      Deny(row.caseId);
    OperateReasonFramelessWidget* dialog = OpenReasonDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Actions(before).isEmpty()) << "nothing is sent before the reason";
    EXPECT_EQ(dialog->GetTitleBar()->findChild<QLabel*>("titleContent")->text(), row.title);
    // Calling the slot with the text stands for typing it and pressing the button. The request is
    // checked on the next line without waiting, so it must have been sent by the time this
    // returns.
    dialog->slot_ok_clicked("teeth 11 and 21 need more torque");
    EXPECT_EQ(Actions(before), QStringList{row.request});
    const QJsonObject body = LastBody();
    EXPECT_EQ(body.value("caseId").toString(), row.caseId);
    EXPECT_EQ(body.value("isAudit").toInt(), row.isAudit);
    EXPECT_EQ(body.value("reason").toString(), "teeth 11 and 21 need more torque");
    // Lets what the finished dialog left queued run before the next row looks for an open dialog.
    QApplication::processEvents();
  }
}

// Case 42 belongs to department 7. The user of the fixture is in 7 and gets both signals. Then the
// same user id with the same permission is moved to department 8, so the refusal can come from the
// department alone, and the count of restarts stays at 1.
TEST_F(CaseListActionsTest, RestartOnlyForTheCasesDepartment) {
  Allow({"stageAdjustmentBtn"});
  QSignalSpy restart(page_.get(), &PatientListWidget::triggerOnOpenRestartCaseWidget);
  QSignalSpy close(page_.get(), &PatientListWidget::triggerCloseParent);
  Deny("42");
  EXPECT_EQ(restart.size(), 1);
  EXPECT_EQ(close.size(), 1);
  UserInfo other;
  other.id = 5;
  other.assortDeptId = 8;
  SessionStore::GetInstance().SetUserInfo(other);
  // The first, allowed restart shows a box of its own, so the record is emptied before the refusal
  // is compared.
  boxes_.clear();
  Deny("42");
  EXPECT_EQ(boxes_, QStringList{"warning: No access"});
  EXPECT_EQ(restart.size(), 1);
}

TEST_F(CaseListActionsTest, ReviewStatusesOpenTheCaseAndAskForThePlanList) {
  Allow({"expertAuditBtn"});
  QList<SubWidget> sub;
  QObject::connect(page_.get(), &PatientListWidget::triggerOpenSubWidget, [&](SubWidget w) { sub << w; });
  const int before = Server().RequestLog().size();
  Confirm("24");
  ASSERT_EQ(sub.size(), 1);
  EXPECT_EQ(sub[0], SUB_WIDGET_SCHEME_LIST);
  // The download of the case started as for a double-click.
  bool listed = false;
  // Any request with "24" in it counts, since the point is that the case was asked for, not which
  // call comes first.
  for (const QString& request : Actions(before)) listed |= request.contains("24");
  EXPECT_TRUE(listed) << Actions(before).join("\n").toStdString();
}

TEST_F(CaseListActionsTest, NewCaseClosesTheListOnlyWithItsPermission) {
  // The signal has more than one overload, and qOverload picks the one that takes the case id.
  QSignalSpy create(page_.get(), qOverload<QString>(&PatientListWidget::triggerOpenCreateCaseWidget));
  QSignalSpy close(page_.get(), &PatientListWidget::triggerCloseParent);
  page_->onOpenCreateCaseWidget();
  Allow({"newCaseBtn"});
  page_->onOpenCreateCaseWidget();
  // Both calls ask for the new case window, with or without the permission. The difference lies in
  // the close signal: two calls, one close, and that one comes from the call with newCaseBtn.
  ASSERT_EQ(create.size(), 2);
  EXPECT_EQ(create[0][0].toString(), QString());
  EXPECT_EQ(close.size(), 1);
}

TEST_F(CaseListActionsTest, DeleteChecksTheServerThenThePermission) {
  struct Row {
    const char* caseId;
    QStringList permissions;
    QStringList requests;
    QStringList boxes;
  };
  // The rows show the order of the checks. D2 is refused by the server even though the permission
  // is missing too, so the server is asked first. D1 without permission still sends that question
  // and then stops. D3 passes both but has a refetch count of 1 and is refused before any DELETE.
  // D1 with the permission gets as far as the question to the user and the removal.
  const Row rows[] = {
      {"D2",
       {},
       {"GET case/caseStatus/checkCaseDelete/D2"},
       {"warning: Can't be deleted due to the case was submitted to design center."}},
      {"D1", {}, {"GET case/caseStatus/checkCaseDelete/D1"}, {"warning: No access"}},
      {"D3",
       {"deleteCaseBtn"},
       {"GET case/caseStatus/checkCaseDelete/D3"},
       {"warning: the patient cannot be deleted after reseted"}},
      {"D1",
       {"deleteCaseBtn"},
       {"GET case/caseStatus/checkCaseDelete/D1", "DELETE case/caseInfo/removeCase/D1"},
       {"warning: Are you sure to delete the case?", "warning: case deleted successfully"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caseId);
    Allow(row.permissions);
    boxes_.clear();
    const int before = Server().RequestLog().size();
    ContextAction(row.caseId, &PatientListWidget::onDeleteCaseClicked);
    EXPECT_EQ(Actions(before), row.requests);
    EXPECT_EQ(boxes_, row.boxes);
  }
}

TEST_F(CaseListActionsTest, ResegmentationWithTheSameScansRemovesOnlyThatCaseFolder) {
  const QString folder = SyncCommonMethod::GetCaseFolderPath("R15");
  const QString other = SyncCommonMethod::GetCaseFolderPath("D1");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QDir().mkpath(other));
  // A file in the folder makes sure that the removal takes a folder with content, not just an
  // empty one.
  QFile(folder + "/s0.stl").open(QIODevice::WriteOnly);

  Allow({"reSplitNoStlBtn"});
  // The designer's own case in 20: refused.
  int before = Server().RequestLog().size();
  ContextAction("R20", &PatientListWidget::onResetCaseClicked);
  EXPECT_TRUE(Actions(before).isEmpty());
  EXPECT_EQ(boxes_, QStringList{"warning: No access"});
  // Someone else's case: the manager's permission is needed as well.
  boxes_.clear();
  ContextAction("D1", &PatientListWidget::onResetCaseClicked);
  EXPECT_EQ(boxes_, QStringList{"warning: No access"});
  // The designer's own case in 15.
  boxes_.clear();
  before = Server().RequestLog().size();
  ContextAction("R15", &PatientListWidget::onResetCaseClicked);
  // The last segment is 0 when the scans stay as they are; re-segmentation with new scans sends 1
  // there.
  EXPECT_EQ(Actions(before), QStringList{"DELETE case/fileInfo/caseReSplit/R15/0"});
  EXPECT_EQ(boxes_,
            (QStringList{"warning: Are you sure to re-segment teeth?", "note: re-segmatation done (STL unchanged)"}));
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(other));
  EXPECT_TRUE(QFileInfo::exists(SyncCommonMethod::GetWorkFolderPath()));
}

TEST_F(CaseListActionsTest, NewScansAreChosenBeforeAnythingChanges) {
  Allow({"reSplitChangeStlBtn"});
  const QString folder = SyncCommonMethod::GetCaseFolderPath("R15");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile(folder + "/keep.txt").open(QIODevice::WriteOnly));
  // Cancelling either choice: no request, the folder as it was.
  for (int cancelled : {0, 1}) {
    SCOPED_TRACE(cancelled);
    QTemporaryDir source;
    const QString upper = source.path() + "/upper.stl";
    QFile(upper).open(QIODevice::WriteOnly);
    int asked = 0;
    // The counter goes up with each question. With cancelled at 0 the first answer is an empty
    // path and nothing has been chosen; at 1 the first question gets the upper file and the second
    // gets the empty path. In both cases the request and the change to the folder must wait until
    // the two choices are made.
    PatientListWidget::SetStlFileChooser(
        [&](QWidget*, const QString&, const QString&) { return asked++ == cancelled ? QString() : upper; });
    const int before = Server().RequestLog().size();
    ContextAction("R15", &PatientListWidget::onResetCaseStlClicked);
    EXPECT_TRUE(Actions(before).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + "/keep.txt"));
  }
}

TEST_F(CaseListActionsTest, RemoveCaseFolderStaysInsideTheWorkFolder) {
  const QString workFolder = SyncCommonMethod::GetWorkFolderPath();
  ASSERT_TRUE(QDir().mkpath(workFolder + "/keep"));
  QTemporaryDir outside;
  ASSERT_TRUE(QFile(outside.path() + "/precious").open(QIODevice::WriteOnly));
  // The link lies inside the work folder but leads out of it. Following it during the removal
  // would delete the file "precious" in the other folder.
  ASSERT_TRUE(QFile::link(outside.path(), workFolder + "/linked"));
  // None of these is the name of a real folder directly in the work folder: they point at the
  // folder itself or above it, hold a separator, or name a link. Each must leave both marker paths
  // in place. The plain name "keep" afterwards shows that an ordinary folder is still removed.
  for (const char* id : {"", ".", "..", "a/b", "linked", "../keep"}) {
    SCOPED_TRACE(id);
    page_->RemoveCaseFolder(id);
    EXPECT_TRUE(QFileInfo::exists(workFolder + "/keep"));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/precious"));
  }
  page_->RemoveCaseFolder("keep");
  EXPECT_FALSE(QFileInfo::exists(workFolder + "/keep"));
  EXPECT_TRUE(QFileInfo::exists(workFolder));
}

// A case id is the server's text: in every path it is one segment, percent-
// encoded, so it can add no segment and no query of its own.
TEST_F(CaseListActionsTest, PathsCarryTheCaseIdAsOneEncodedSegment) {
  // QString::arg replaces the place marker with the lowest number, and here the encoded bytes look
  // like markers too: %2, %3, %20 and %23. One arg call fills %1, so id.arg(40) gives
  // "40%2Fx%3Fy%20z%23". A second arg call on the result would overwrite the %2 of the encoded
  // slash.
  const QString id = "%1%2Fx%3Fy%20z%23";  // "<n>/x?y z#" encoded
  struct Row {
    const char* what;
    QStringList permissions;
    std::function<void()> act;
    QStringList requests;
  };
  const Row rows[] = {
      {"confirm receipt",
       {"confirmReceiptBtn"},
       [&] { Confirm("40/x?y z#"); },
       {"PUT case/caseArtisanExpress/affirm/" + id.arg(40)}},
      {"submit",
       {"submitCaseBtn"},
       [&] { Confirm("8/x?y z#"); },
       {"POST case/caseStatus/submitMyCase/" + id.arg(8) + "/-1/-1"}},
      {"delete",
       {"deleteCaseBtn"},
       [&] { ContextAction("15/x?y z#", &PatientListWidget::onDeleteCaseClicked); },
       {"GET case/caseStatus/checkCaseDelete/" + id.arg(15), "DELETE case/caseInfo/removeCase/" + id.arg(15)}},
      {"re-segment",
       {"reSplitNoStlBtn"},
       [&] { ContextAction("15/x?y z#", &PatientListWidget::onResetCaseClicked); },
       {"DELETE case/fileInfo/caseReSplit/" + id.arg(15) + "/0"}},
      {"submit option page",
       {},
       [&] {
         CreateOptionFramelessWidget dialog;
         dialog.LoadCreateCaseOption("9/x?y z#");
         // The signal is emitted by hand in place of a choice made on the page. Its two numbers
         // become the last two segments, 2 and 7, where submitting from the list sends -1 and -1.
         // Case 9 is not in the list, so the id comes from this dialog alone.
         emit dialog.GetWebCore()->submitToDesign("9/x?y z#", 2, 7);
       },
       {"POST case/caseStatus/submitMyCase/" + id.arg(9) + "/2/7"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Allow(row.permissions);
    const int before = Server().RequestLog().size();
    row.act();
    EXPECT_EQ(Actions(before), row.requests);
  }
}

TEST_F(CaseListActionsTest, ContextMenuOpensOnlyOnARow) {
  page_->resize(1440, 2000);
  page_->show();
  QApplication::processEvents();
  QStringList items;
  // Notes the texts of the open menu and closes it, which lets the blocked menu call return. With
  // no menu open it does nothing, so items stays empty.
  auto read = [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions()) items << action->text();
      menu->close();
    }
  };
  QTimer::singleShot(0, read);
  const QTableView* table = page_->GetTableView();
  page_->onContextMenuClicked(table->visualRect(page_->GetModel()->index(2, 0)).center());
  EXPECT_EQ(items,
            (QStringList{"delete", "re-segmentation (STL files remain)", "re-segmentation (STL files re-upload)"}));
  items.clear();
  // A point 2 pixels above the lower edge of the table. The page is tall enough for space to be
  // left below the last row, and the check after this stops the test if a row should ever reach
  // down there.
  const QPoint below(5, table->viewport()->height() - 2);
  ASSERT_FALSE(table->indexAt(below).isValid());
  QTimer::singleShot(0, read);
  page_->onContextMenuClicked(below);
  // When no menu opens, the call returns at once and the timer is still waiting. It is run here,
  // while the locals it refers to still exist.
  QApplication::processEvents();
  EXPECT_TRUE(items.isEmpty());
}

TEST(OperateReasonDialogTest, SendsTheStoredIdAndTheTextAsTyped) {
  struct Row {
    QString caseId;
    QString reason;
  };
  // Neither an empty reason nor one of 150 characters is refused or cut, and a dialog that was
  // never given an id sends an empty one. Submitting ends exec() with 1 and one signal; closing by
  // the title bar ends it with 0 and no signal.
  for (const Row& row : {Row{"17", ""}, Row{"17", QString(150, QChar('x'))}, Row{"", "no id given"}}) {
    OperateReasonFramelessWidget dialog;
    if (!row.caseId.isEmpty()) dialog.SetCaseId(row.caseId);
    QSignalSpy sent(&dialog, &OperateReasonFramelessWidget::triggerOnReasonSended);
    WhenModal([&] {
      dialog.findChild<QTextEdit*>("txtReason")->setPlainText(row.reason);
      dialog.findChild<QPushButton*>("btnSubmit")->click();
    });
    EXPECT_EQ(dialog.exec(), 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString(), row.caseId);
    EXPECT_EQ(sent[0][1].toString(), row.reason);
  }
  OperateReasonFramelessWidget closed;
  QSignalSpy sent(&closed, &OperateReasonFramelessWidget::triggerOnReasonSended);
  WhenModal([&] { emit closed.GetTitleBar()->triggerOnClosed(); });
  EXPECT_EQ(closed.exec(), 0);
  EXPECT_TRUE(sent.isEmpty());
}

namespace {

// New scans for a case against a store: the scans land in the emptied case
// folder and go up to object storage.
class CaseListNewScansTest : public CaseServerSuite<CaseListTest> {
 protected:
  // The store folder is static because the server goes on using it after this function has
  // returned. A false from the lambda reports that the store could not be written. In the script
  // the rule for the re-segmentation stands before the one that passes everything else through to
  // the store, so that this one call gets a fixed answer.
  static void SetUpTestSuite() {
    static QTemporaryDir store;
    StartForSuite([](CaseServerProcess& server) {
      if (!WriteSyncStore(store.path(), {})) return false;
      const QJsonArray cases{
          QJsonObject{{"caseId", "R15"}, {"caseAliasId", "MV-R15"}, {"caseStatus", 15}, {"files", QJsonArray()}}};
      QFile file(store.path() + "/cases.json");
      if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(cases).toJson()) <= 0) return false;
      file.close();
      return server.StartStore(store.path(), R"({"rules":[
               {"method":"DELETE","path":"/case/fileInfo/caseReSplit/*","body":{"code":0}},
               {"method":"*","path":"/*","passThrough":true}]})");
    });
  }
  void SetUp() override {
    CaseListTest::SetUp();
    PointSettingsAtServer();
    ASSERT_FALSE(LoginToSyncStore().isEmpty());
    SessionStore::GetInstance().LoadCaseActionTable();
    // The case in this store has no designer, so it does not count as the user's own, and
    // re-segmenting it takes the manager's permission besides the one for new scans.
    SessionStore::GetInstance().SetPermissions({"reSplitChangeStlBtn", "manageSeparateTeethBtn"});
  }
  void TearDown() override {
    PatientListWidget::SetStlFileChooser(nullptr);
    CaseListTest::TearDown();
  }
};

}  // namespace

TEST_F(CaseListNewScansTest, ChosenScansReplaceTheCaseFolderAndAreUploaded) {
  PatientListWidget page;
  ShowFirstTab(page);
  ASSERT_EQ(page.GetModel()->rowCount(), 1);
  const QString folder = SyncCommonMethod::GetCaseFolderPath("R15");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile(folder + "/old.txt").open(QIODevice::WriteOnly));
  QTemporaryDir source;
  for (const char* name : {"upper.stl", "lower.stl"}) {
    QFile file(source.path() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each scan holds its own file name, so a mix-up of upper and lower would show in the bytes
    // compared below.
    file.write(QByteArray("solid ") + name + "\nendsolid\n");
  }
  QStringList folders;
  PatientListWidget::SetStlFileChooser([&](QWidget*, const QString& title, const QString& start) {
    folders << start;
    return source.path() + (title.contains("upper") ? "/upper.stl" : "/lower.stl");
  });
  const int before = Server().RequestLog().size();
  RunContextAction(page, 0, &PatientListWidget::onResetCaseStlClicked);
  // The upload goes on after the action has returned, so the test waits for the second box, for 30
  // seconds at most, with events running meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.size() >= 2; }, 30000)) << boxes_.join("\n").toStdString();
  EXPECT_EQ(boxes_.last(), "Notice: Tooth segmentation has been resubmitted successfully (STL has been replaced).");
  // The lower file is looked for where the upper one was.
  EXPECT_EQ(folders, (QStringList{".", source.path()}));
  EXPECT_FALSE(QFileInfo::exists(folder + "/old.txt"));
  // The chosen files are stored under fixed names: the upper scan as s0.stl, the lower one as
  // x0.stl.
  QFile upper(folder + "/s0.stl"), lower(folder + "/x0.stl");
  ASSERT_TRUE(upper.open(QIODevice::ReadOnly) && lower.open(QIODevice::ReadOnly));
  EXPECT_EQ(upper.readAll(), QByteArray("solid upper.stl\nendsolid\n"));
  EXPECT_EQ(lower.readAll(), QByteArray("solid lower.stl\nendsolid\n"));
  QStringList targets;
  const QList<QJsonObject> log = Server().RequestLog();
  // The query is cut off, so that targets can be compared whole: "/objects/upload?a=1" becomes
  // "/objects/upload".
  for (int i = before; i < log.size(); ++i) targets << log[i].value("target").toString().section('?', 0, 0);
  // The server is told to re-segment only once both scans are stored.
  EXPECT_EQ(targets.count("/objects/upload"), 2) << targets.join("\n").toStdString();
  EXPECT_TRUE(targets.filter("saveCaseFiles").size() >= 1) << targets.join("\n").toStdString();
  // indexOf gives -1 for a missing entry, so its presence is checked before the order. The same
  // goes for the two steps it is compared with: lastIndexOf would also give -1 and the comparison
  // would pass, which is why uploads and saveCaseFiles are counted first.
  const int resplit = targets.indexOf("/case/fileInfo/caseReSplit/R15/1");
  ASSERT_GE(resplit, 0) << targets.join("\n").toStdString();
  EXPECT_GT(resplit, targets.lastIndexOf("/objects/upload"));
  EXPECT_GT(resplit, targets.lastIndexOf("/case/client/saveCaseFiles"));
  // The old folder set aside meanwhile is gone.
  EXPECT_EQ(QDir(SyncCommonMethod::GetWorkFolderPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{"R15"});
}

namespace {

// New scans whose upload or re-segmentation fails: one store, a case per row.
class CaseListNewScansFailureTest : public CaseListTest {
 protected:
  // The server belongs to the single test here, not to the suite, because the rules with "times"
  // are used up as requests arrive and a second test would find them spent.
  void SetUp() override {
    CaseListTest::SetUp();
    ASSERT_TRUE(WriteSyncStore(store_.path(), {}));
    QJsonArray cases;
    for (const char* id : {"N1", "N2", "N3", "N4"})
      cases.append(QJsonObject{
          {"caseId", id}, {"caseAliasId", QString("MV-") + id}, {"caseStatus", 15}, {"files", QJsonArray()}});
    QFile file(store_.path() + "/cases.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(cases).toJson()) > 0);
    file.close();
    // In the order the rows run: the first token refused, the next two
    // uploads refused, N3's re-segmentation refused.
    ASSERT_TRUE(server_.StartStore(store_.path(), R"({"rules":[
        {"method":"GET","path":"/case/fileInfo/qiNiuToken","times":1,"body":{"code":999,"msg":"no token now"}},
        {"method":"POST","path":"/objects/upload","times":2,"status":403,"body":{"error":"refused"}},
        {"method":"DELETE","path":"/case/fileInfo/caseReSplit/N3/1","body":{"code":999,"msg":"cannot re-segment now"}},
        {"method":"DELETE","path":"/case/fileInfo/caseReSplit/*","body":{"code":0}},
        {"method":"*","path":"/*","passThrough":true}]})"))
        << server_.LastError().toStdString();
    server_.PointSettingsAtServer();
    ASSERT_FALSE(LoginToSyncStore().isEmpty());
    SessionStore::GetInstance().LoadCaseActionTable();
    SessionStore::GetInstance().SetPermissions({"reSplitChangeStlBtn", "manageSeparateTeethBtn"});
    for (const char* name : {"upper.stl", "lower.stl"}) {
      QFile scan(source_.path() + "/" + name);
      ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
      scan.write(QByteArray("solid ") + name + "\nendsolid\n");
    }
    PatientListWidget::SetStlFileChooser([this](QWidget*, const QString& title, const QString&) {
      return source_.path() + (title.contains("upper") ? "/upper.stl" : "/lower.stl");
    });
  }
  void TearDown() override {
    PatientListWidget::SetStlFileChooser(nullptr);
    CaseListTest::TearDown();
  }
  // Every file below the case folder with its bytes.
  static QMap<QString, QByteArray> Contents(const QString& folder) {
    // Maps the path relative to the folder to the bytes, hidden files and subfolders included, so
    // two maps are equal when the same files hold the same content. Empty folders and files that
    // cannot be opened do not appear in it.
    QMap<QString, QByteArray> files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
      QFile file(walk.next());
      if (file.open(QIODevice::ReadOnly)) files[QDir(folder).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
  }

  QTemporaryDir store_;
  QTemporaryDir source_;
  CaseServerProcess server_;
};

}  // namespace

TEST_F(CaseListNewScansFailureTest, AFailedUploadOrReSegmentationPutsTheCaseFolderBack) {
  PatientListWidget page;
  ShowFirstTab(page);
  ASSERT_EQ(page.GetModel()->rowCount(), 4);
  struct Row {
    const char* caseId;
    QString box;
    bool resplitSent;
  };
  // The order of the rows is tied to the script. N1 uses up the one refused token, so its upload
  // never starts. N2 gets a token and has both uploads refused, hence the 2 in its message. N3
  // uploads both scans and is refused at the re-segmentation, the one row where that request is
  // sent.
  const Row rows[] = {
      {"N1",
       "Error: the upload of the new scans could not be started, please try again later; the case was left as it was.",
       false},
      {"N2", "Error: file synchronization failed: 2", false},
      {"N3", "warning: cannot re-segment now", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caseId);
    const QString folder = SyncCommonMethod::GetCaseFolderPath(row.caseId);
    ASSERT_TRUE(QDir().mkpath(folder + "/UserDataInfo"));
    // Two of the old files bear the names the new scans are stored under. If a new scan were left
    // behind after a failure, the comparison of the contents would show it.
    for (const char* name : {"s0.stl", "x0.stl", "UserDataInfo/TeethTypeData.dat"}) {
      QFile file(folder + "/" + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray("old ") + name);
    }
    const QMap<QString, QByteArray> before = Contents(folder);
    boxes_.clear();
    const int from = server_.RequestLog().size();
    RunContextAction(page, page.GetModel()->FindRowByAlias(QString("MV-") + row.caseId),
                     &PatientListWidget::onResetCaseStlClicked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_.size() >= 2; }, 30000)) << boxes_.join("\n").toStdString();
    // Gives a late box, request or file change a moment to turn up before the final state is
    // checked.
    QTest::qWait(100);
    EXPECT_EQ(boxes_.last(), row.box);
    EXPECT_EQ(Contents(folder), before);
    // The filter keeps each folder whose name contains the case id, so a set-aside copy named
    // after the case would show up next to the restored one.
    EXPECT_EQ(
        QDir(SyncCommonMethod::GetWorkFolderPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(row.caseId),
        QStringList{row.caseId});
    bool resplit = false;
    const QList<QJsonObject> log = server_.RequestLog();
    for (int i = from; i < log.size(); ++i) resplit |= log[i].value("path").toString().contains("caseReSplit");
    EXPECT_EQ(resplit, row.resplitSent);
  }
}

TEST(OperateReasonDialogTest, ScreenshotsInBothLanguages) {
  for (int language : {1, 0}) {
    // The dialog is built after the language is set, so each round gets a fresh one with texts in
    // that language: 1 is English, 0 Chinese.
    IniSetting::SetLanguage(language);
    OperateReasonFramelessWidget dialog;
    dialog.GetTitleBar()->SetTitle(language ? "reject" : QString::fromUtf8("确认驳回该方案"));
    // The rejection form of the dialog is asked for here, and the placeholder text checked at the
    // end belongs to it.
    dialog.GetReasonWidget()->SetReasonType(true);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(480, 278));
    SaveScreenshot(dialog, language ? "operate_reason_en" : "operate_reason_zh");
    // The submit button is drawn in its blue, right of the grey cancel button.
    const QImage image = dialog.grab().toImage();
    const auto* submit = dialog.findChild<QPushButton*>("btnSubmit");
    const auto* cancel = dialog.findChild<QPushButton*>("btnCancel");
    // The picture is of the whole dialog, so the centre of a button has to be turned into dialog
    // coordinates first. These match the picture's pixels at a device pixel ratio of 1. The
    // colours are read 30 pixels to the right of the centre.
    const QPoint submitCentre = submit->mapTo(&dialog, submit->rect().center());
    const QPoint cancelCentre = cancel->mapTo(&dialog, cancel->rect().center());
    EXPECT_EQ(image.pixelColor(submitCentre + QPoint(30, 0)), QColor("#4186AA"));
    EXPECT_EQ(image.pixelColor(cancelCentre + QPoint(30, 0)), QColor("#868686"));
    EXPECT_LT(cancelCentre.x(), submitCentre.x());
    EXPECT_EQ(
        dialog.findChild<QTextEdit*>("txtReason")->placeholderText(),
        language ? QString("rejection reason (within 100 characters)") : QString::fromUtf8("驳回原因(100字以内)"));
  }
  // The language is a setting of the whole process, and the loop ends with Chinese. Tests that
  // compare English texts need it set back.
  IniSetting::SetLanguage(1);
}
