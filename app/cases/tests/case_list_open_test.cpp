// Opening a case from the list against a store of the local case server:
// refusals, the download, related cases, a second open and the restore.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "cases/CaseStateFilterWidget.h"
#include "cases/DlgCaseStageAdjustList.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListWidget.h"
#include "cases/tests/CaseListFixture.h"
#include "widgets/tests/WidgetTestUtil.h"
#include <QCheckBox>

namespace {

// The update time of each file record in the store, in UTC. Downloaded files are expected to carry
// it as their modification time, and the up-to-date test dates its local files one day after it.
const char kUpdateTime[] = "2026-07-15T10:00:00Z";

// The alias leaves out "../", so the case with id "../x" can still be found in the list as "MV-x".
// The group is written only when one is given.
QJsonObject Case(const QString& id, int status, int refetch = 0, const QString& group = QString()) {
  QJsonObject item{{"caseId", id},
                   {"caseAliasId", "MV-" + QString(id).remove("../")},
                   {"caseStatus", status},
                   {"refetchCount", refetch},
                   {"patientName", "P " + id},
                   {"createTime", "2026-11-02T09:30:00"}};
  if (!group.isEmpty()) item["relatedGroup"] = group;
  return item;
}

// One server and store serve the whole suite, while each test gets its own page and its own spy on
// the open signal.
class CaseListOpenTest : public CaseServerSuite<CaseListTest> {
 protected:
  // Two jaw files per case; "9" has no objects behind its records.
  static bool WriteStore(const QString& folder) {
    if (!WriteSyncStore(folder, {})) return false;
    QJsonArray cases;
    // Each case serves one situation: 7 is below status 8, 8 downloads normally, 9 has records
    // without objects, 10 and 11 share a group, 12 has a related list that the server refuses, and
    // "../x" has an id that would leave the work folder.
    QList<QJsonObject> items = {Case("7", 7),           Case("8", 15),     Case("9", 15),   Case("10", 15, 1, "g"),
                                Case("11", 20, 0, "g"), Case("12", 15, 1), Case("../x", 15)};
    // With 20 rows to a page, these 22 cases of status 18 make sure that the filtered list has a
    // second page.
    for (int i = 0; i < 22; ++i) items << Case(QString::number(200 + i), 18);
    for (QJsonObject item : items) {
      const QString id = item.value("caseId").toString();
      QJsonArray files;
      for (const auto& [name, kind] : {std::pair<QString, int>{"s0.stl", 1}, {"x0.stl", 2}}) {
        const QString key = id + "/" + name;
        files.append(QJsonObject{{"fileName", name}, {"fileKeyId", kind}, {"key", key}, {"updateTime", kUpdateTime}});
        // The record has already been appended at this point, so the server still lists the file
        // but has nothing to deliver. For the id with ".." it also keeps this loop from writing
        // outside the objects folder.
        if (id == "9" || id.contains("..")) continue;
        const QString path = folder + "/objects/" + key;
        QDir().mkpath(QFileInfo(path).path());
        QFile object(path);
        if (!object.open(QIODevice::WriteOnly)) return false;
        object.write("solid " + name.toUtf8() + "\nendsolid\n");
      }
      item["files"] = files;
      cases.append(item);
    }
    QFile file(folder + "/cases.json");
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(cases).toJson()) > 0;
  }
  static void SetUpTestSuite() {
    // Static, so that the folder outlives this function and is there as long as the tests run; the
    // lambda can also use it without a capture.
    static QTemporaryDir store;
    // The first rule answers the related-case request of MV-12 with status 500, and the catch-all
    // passes the other requests through.
    StartForSuite([](CaseServerProcess& server) {
      return WriteStore(store.path()) && server.StartStore(store.path(), R"({"rules":[{"method":"GET",
               "path":"/case/client/getCaseListInfo/MV-12/1/30","status":500,"body":{"code":500,"msg":"busy"}},
               {"method":"*","path":"/*","passThrough":true}]})");
    });
  }
  void SetUp() override {
    CaseListTest::SetUp();
    PointSettingsAtServer();
    ASSERT_FALSE(LoginToSyncStore().isEmpty());
    NetworkRequestFrame::SetContentTimeoutMs(5000);
    SetRole(1);
    // The server address, the login and the role come before the page, and the spy is connected
    // before RestoreActiveTab() makes the page load its list.
    page_ = std::make_unique<PatientListWidget>();
    opened_ = std::make_unique<QSignalSpy>(page_.get(), &PatientListWidget::openCaseByCaseID);
    page_->RestoreActiveTab();
  }
  void TearDown() override {
    // The spy is dropped before the page whose signal it watches.
    opened_.reset();
    page_.reset();
    // The timeout is set through a static function and would otherwise stay at 5 seconds for tests
    // that run later in the same process.
    NetworkRequestFrame::SetContentTimeoutMs(60000);
    CaseListTest::TearDown();
  }
  void DoubleClick(const QString& alias) {
    const int row = page_->GetModel()->FindRowByAlias(alias);
    // An unknown alias gives the row count, which this check catches. ASSERT leaves only this
    // helper, so the calling test goes on with its next line.
    ASSERT_LT(row, page_->GetModel()->rowCount()) << alias.toStdString();
    page_->slotRowDoubleClicked(page_->GetModel()->index(row, 0));
  }
  // Counts the entries in the log of the shared server, so tests that expect no new request
  // compare with a count taken beforehand.
  int Requests(const QString& prefix) const {
    int count = 0;
    for (const QJsonObject& entry : Server().RequestLog())
      if (entry.value("path").toString().startsWith("/" + prefix)) ++count;
    return count;
  }
  // Ends on either outcome, so a refusal does not have to run into the timeout. The caller still
  // has to check which of the two happened.
  bool WaitForOpenOrBox(int ms = 20000) {
    return QTest::qWaitFor([&] { return !opened_->isEmpty() || !boxes_.isEmpty(); }, ms);
  }

  std::unique_ptr<PatientListWidget> page_;
  std::unique_ptr<QSignalSpy> opened_;
};

}  // namespace

TEST_F(CaseListOpenTest, BelowStatus8NothingIsStoredOrSent) {
  const int before = Requests("case/client/getPcFiles");
  DoubleClick("MV-7");
  EXPECT_EQ(boxes_, QStringList{"Notice: cannot view 3D data."});
  // Row -1 and the empty alias show that the refusal comes before the case is stored as the
  // current one.
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetSelectedRow(), -1);
  EXPECT_TRUE(CurrentCaseStore::GetInstance().GetCaseAliasId().isEmpty());
  EXPECT_EQ(Requests("case/client/getPcFiles"), before);
}

TEST_F(CaseListOpenTest, DownloadThenOpenOnceAndASecondOpenIsIgnored) {
  DoubleClick("MV-8");
  DoubleClick("MV-11");  // while the first download runs
  ASSERT_TRUE(WaitForOpenOrBox());
  // Gives a second open time to arrive, since the wait above ends with the first signal.
  QTest::qWait(200);
  ASSERT_EQ(opened_->size(), 1) << boxes_.join("|").toStdString();
  EXPECT_EQ((*opened_)[0][0].toString(), "8");
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetCaseId(), "8");
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetCaseAliasId(), "MV-8");
  for (const char* name : {"s0.stl", "x0.stl"}) {
    const QFileInfo file(work_.path() + "/8/" + name);
    ASSERT_TRUE(file.exists()) << name;
    EXPECT_EQ(file.lastModified().toUTC(), QDateTime::fromString(kUpdateTime, Qt::ISODate)) << name;
  }
  EXPECT_FALSE(QFileInfo::exists(work_.path() + "/11"));
}

TEST_F(CaseListOpenTest, FailedFilesAreCountedAndNothingOpens) {
  DoubleClick("MV-9");
  ASSERT_TRUE(WaitForOpenOrBox());
  // The number counts files, not cases: both jaw files of case 9 fail.
  EXPECT_EQ(boxes_, QStringList{"Error: file synchronization failed: 2"});
  EXPECT_TRUE(opened_->isEmpty());
}

// A case whose local files are all newer than the server's has nothing to
// fetch: its sync ends inside the start, and it is that case that opens, in
// a new page as after a failed download of another case; the next open works.
TEST_F(CaseListOpenTest, ACaseAlreadyUpToDateOpensItself) {
  struct Row {
    const char* what;
    const char* before;  // a case opened first on the same page, or none
  };
  const Row rows[] = {{"a new page", nullptr}, {"after a failed download", "MV-9"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* name : {"s0.stl", "x0.stl"}) {
      QFile file(work_.path() + "/8/" + name);
      ASSERT_TRUE(QDir().mkpath(work_.path() + "/8"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write("local scan");
      // The data has to be on its way to the file before the time is set, because a buffered write
      // on close would replace the modification time.
      ASSERT_TRUE(file.flush());
      ASSERT_TRUE(file.setFileTime(QDateTime::fromString(kUpdateTime, Qt::ISODate).addDays(1),
                                   QFileDevice::FileModificationTime));
    }
    opened_.reset();
    page_ = std::make_unique<PatientListWidget>();
    opened_ = std::make_unique<QSignalSpy>(page_.get(), &PatientListWidget::openCaseByCaseID);
    page_->RestoreActiveTab();
    // A box left from the round before would end the next wait at once.
    boxes_.clear();
    if (row.before) {
      DoubleClick(row.before);
      ASSERT_TRUE(WaitForOpenOrBox());
      ASSERT_TRUE(opened_->isEmpty());
    }
    // Counted after the failed download, whose own object requests must not be included.
    const int objects = Requests("objects/");
    DoubleClick("MV-8");
    // There is deliberately no wait here: with nothing to fetch, the signal must have been emitted
    // before DoubleClick() returns.
    ASSERT_EQ(opened_->size(), 1) << boxes_.join("|").toStdString();
    EXPECT_EQ((*opened_)[0][0].toString(), "8");
    EXPECT_EQ(Requests("objects/"), objects) << "nothing to fetch";
    // Shows that the page is free again after a sync that ended inside its own start.
    DoubleClick("MV-11");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened_->size() == 2; }, 20000)) << boxes_.join("|").toStdString();
    EXPECT_EQ((*opened_)[1][0].toString(), "11");
  }
}

TEST_F(CaseListOpenTest, RelatedCasesAreAskedByAliasAndTheChosenIdOpens) {
  DlgCaseStageAdjustList* related = page_->GetRelatedCaseList();
  QStringList shown;
  // The related list loads in a local event loop first; act once it shows.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!related->isVisible()) return;
    poll.stop();
    CaseRefetchModel* model = related->GetModel();
    for (int row = 0; row < model->rowCount(); ++row) shown << model->GetCase(row).caseId;
    const int row = shown.indexOf("11");
    // The row chosen is not the one double-clicked in the main list, so the id opened at the end
    // must be 11 and not 10.
    if (row >= 0) related->onTableRowDoubleClicked(model->index(row, 0));
    // Closes the list even when 11 was not found; DoubleClick() below could otherwise stay in the
    // dialog's event loop.
    related->close();
  });
  // Has to run before the double click, which returns only after the related list has been closed.
  poll.start(20);
  DoubleClick("MV-10");
  EXPECT_EQ(Requests("case/client/getCaseListInfo/MV-10/1/30"), 1);
  shown.sort();
  EXPECT_EQ(shown, (QStringList{"10", "11"}));
  EXPECT_FALSE(related->isVisible());
  ASSERT_TRUE(WaitForOpenOrBox());
  ASSERT_EQ(opened_->size(), 1) << boxes_.join("|").toStdString();
  EXPECT_EQ((*opened_)[0][0].toString(), "11");
}

TEST_F(CaseListOpenTest, AFailedRelatedLoadShowsNoList) {
  DlgCaseStageAdjustList* related = page_->GetRelatedCaseList();
  // Puts one row in beforehand, so the row count of 0 at the end proves that the failed load
  // emptied the list.
  related->GetModel()->SetCaseList({PatientListData()});
  bool shown = false;
  WhenModal([&] {
    shown = related->isVisible();
    related->close();
  });
  DoubleClick("MV-12");
  QTest::qWait(100);
  EXPECT_FALSE(shown);
  EXPECT_EQ(related->GetModel()->rowCount(), 0);
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_[0].startsWith("warning: ")) << boxes_[0].toStdString();
  EXPECT_TRUE(opened_->isEmpty());
}

TEST_F(CaseListOpenTest, AnUnsafeCaseIdIsRefusedBeforeAnyDownload) {
  const int before = Requests("case/client/getPcFiles");
  DoubleClick("MV-x");
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_[0].startsWith("Notice: invalid case id")) << boxes_[0].toStdString();
  EXPECT_EQ(Requests("case/client/getPcFiles"), before);
  // No folder of any name has been made in the work folder, so the refusal comes before the local
  // side is touched.
  EXPECT_EQ(QDir(work_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(CaseListOpenTest, ANewListComesBackOnTheSameTabPageAndFilter) {
  page_->GetCaseStateFilter()->findChild<QCheckBox*>("checkBoxIndesign")->setChecked(true);
  page_->nextPage();
  ASSERT_EQ(page_->GetPageCount(), 2);
  const PatientListData chosen = page_->GetModel()->GetCase(2);
  ASSERT_EQ(chosen.caseStatus, 18);
  page_->slotRowDoubleClicked(page_->GetModel()->index(2, 0));
  ASSERT_TRUE(WaitForOpenOrBox());
  ASSERT_EQ(opened_->size(), 1) << boxes_.join("|").toStdString();
  // As if the case had moved on the page since.
  CurrentCaseStore::GetInstance().SetSelectedRow(0);

  PatientListWidget again;
  const int before = Server().RequestLog().size();
  again.RestoreActiveTab();
  // Exactly one request, already for page 2 and with the filter's numbers: the page and the filter
  // are restored before the list is loaded, not after a first load of page 1.
  EXPECT_EQ(ListTargets(Server(), before),
            QStringList{"case/caseInfo/myCaseList/2/20?queryStatus=15,18,24,25,28&queryParam="});
  EXPECT_TRUE(again.GetCaseStateFilter()->findChild<QCheckBox*>("checkBoxIndesign")->isChecked());
  const QModelIndexList selected = again.GetTableView()->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  // Compares the alias and not the row number, in line with the stored row changed above.
  EXPECT_EQ(again.GetModel()->GetCase(selected[0].row()).caseAliasId, chosen.caseAliasId);
  EXPECT_EQ(CurrentCaseStore::GetInstance().GetSelectedRow(), -1);  // the load's reset
}
