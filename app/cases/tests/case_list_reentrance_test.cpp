// A slow list load or a slow download waits in a local event loop in which
// the user can still click: going home and opening the case list again then
// must neither delete the waiting window under its call nor leave the new
// list empty.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "MainWindow.h"
#include "cases/PatientListFramelessWindow.h"
#include "cases/PatientListModel.h"
#include "cases/PatientListTitleBar.h"
#include "cases/PatientListWidget.h"
#include "cases/tests/CaseListFixture.h"
#include "net/MainPageButton.h"
#include "net/MainPageDialog.h"

namespace {

class CaseListReentranceTest : public CaseServerSuite<CaseListTest> {
 protected:
  // 25 cases (two pages); "8" has two scans behind its records.
  static bool WriteStore(const QString& folder) {
    if (!WriteSyncStore(folder, {})) return false;
    QJsonArray cases;
    for (int i = 0; i < 25; ++i) {
      const QString id = QString::number(i + 1);
      QJsonArray files;
      if (id == "8")
        for (const auto& [name, kind] : {std::pair<QString, int>{"s0.stl", 1}, {"x0.stl", 2}}) {
          files.append(QJsonObject{
              {"fileName", name}, {"fileKeyId", kind}, {"key", "8/" + name}, {"updateTime", "2026-07-15T10:00:00Z"}});
          QDir().mkpath(folder + "/objects/8");
          QFile object(folder + "/objects/8/" + name);
          if (!object.open(QIODevice::WriteOnly)) return false;
          object.write("solid " + name.toUtf8() + "\nendsolid\n");
        }
      cases.append(QJsonObject{{"caseId", id},
                               {"caseAliasId", "MV-" + id},
                               {"caseStatus", 15},
                               {"patientName", "P " + id},
                               {"files", files}});
    }
    QFile file(folder + "/cases.json");
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(cases).toJson()) > 0;
  }
  // The second page of the list and the file list of "8" answer late, once.
  static void SetUpTestSuite() {
    static QTemporaryDir store;
    StartForSuite([](CaseServerProcess& server) {
      return WriteStore(store.path()) && server.StartStore(store.path(), R"({"rules":[
               {"method":"GET","path":"/case/caseInfo/myCaseList/2/*","delayMs":2500,"passThrough":true,"times":1},
               {"method":"GET","path":"/case/client/getPcFiles/8","delayMs":2500,"passThrough":true,"times":1},
               {"method":"*","path":"/*","passThrough":true}]})");
    });
  }
  void SetUp() override {
    CaseListTest::SetUp();
    PointSettingsAtServer();
    ASSERT_FALSE(LoginToSyncStore().isEmpty());
    SetRole(1);
  }
  void TearDown() override {
    NetworkRequestFrame::ClearLoginToken();
    CaseListTest::TearDown();
  }
};

}  // namespace

TEST_F(CaseListReentranceTest, GoingHomeAndBackDuringASlowCallKeepsTheWaitingWindowAndFillsTheNewList) {
  struct Row {
    const char* what;
    std::function<void(PatientListWidget*)> slowCall;
  };
  const Row rows[] = {
      {"a slow list load", [](PatientListWidget* list) { list->nextPage(); }},
      {"a slow download",
       [](PatientListWidget* list) {
         list->slotRowDoubleClicked(list->GetModel()->index(list->GetModel()->FindRowByAlias("MV-8"), 0));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CurrentCaseStore::GetInstance().Reset();
    MainPageDialog home;
    auto* listButton = home.findChild<MainPageButton*>("btnPatientList");
    QTest::mouseClick(listButton, Qt::LeftButton);
    QPointer<PatientListFramelessWindow> first = home.GetPatientListWindow();
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(first->GetPatientListWidget()->GetModel()->rowCount(), 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listButton->isEnabled(); }, 30000));

    // While the call waits: home by the list's title bar, then the list again.
    bool clicked = false;
    QTimer::singleShot(300, [&] {
      first->GetTitleBar()->findChild<QPushButton*>("returnHomeBtn")->click();
      QTest::mouseClick(listButton, Qt::LeftButton);
      clicked = true;
    });
    row.slowCall(first->GetPatientListWidget());
    ASSERT_TRUE(clicked);

    PatientListFramelessWindow* second = home.GetPatientListWindow();
    ASSERT_NE(second, first.data());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->GetPatientListWidget()->GetModel()->rowCount() > 0; }, 30000));
    EXPECT_FALSE(second->GetPatientListWidget()->HasQueuedLoad());
    // The left window goes once nothing of it runs, and opens no case.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 30000));
    EXPECT_FALSE(home.GetMainWindow()->isVisible());
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("|").toStdString();
  }
}
