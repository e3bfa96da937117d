// Submitting local plans: the window and its plan tabs, the checks, the
// submission copies, the upload through the data sync and the plan record
// on the local case server.
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "LangaugeManager.h"
#include "cases/CasesPanelHost.h"
#include "cases/SubmitSchemeTabWidget.h"
#include "cases/tests/SubmitSchemeFixture.h"
#include "net/DataSync.h"
#include "net/GenerateJson.h"
#include "net/NetPanelHost.h"
#include "net/ServerApi.h"
#include "tests/PanelHostTestContext.h"
#include "widgets/StyledControls.h"
#include "widgets/tests/WidgetTestUtil.h"

QStringList SubmitSchemeTest::TabTitles() const {
  QStringList titles;
  for (int i = 0; i < Form()->TabWidget()->count(); ++i) titles << Form()->TabWidget()->tabText(i);
  return titles;
}

QStringList SubmitSchemeTest::Listing() const {
  QStringList files;
  QDirIterator walk(planFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (walk.hasNext()) files << QDir(planFolder).relativeFilePath(walk.next());
  files.sort();
  return files;
}

QStringList SubmitSchemeTest::Requests() const {
  QStringList requests;
  for (const QJsonObject& entry : server->RequestLog())
    requests << entry.value("method").toString() + " " + entry.value("target").toString();
  return requests;
}

QList<QJsonObject> SubmitSchemeTest::LoggedBodies(const QString& path) const {
  QList<QJsonObject> bodies;
  for (const QJsonObject& entry : server->RequestLog())
    if (entry.value("path").toString() == path)
      bodies << QJsonDocument::fromJson(entry.value("body").toString().toUtf8()).object();
  return bodies;
}

namespace {

// The tab's plan choice and its two texts.
QComboBox* Choice(SubmitSchemeTabWidget* tab) { return tab->findChild<QComboBox*>("schemeChoice"); }
void Type(SubmitSchemeTabWidget* tab, const QString& remarks, const QString& notes) {
  tab->findChild<QPlainTextEdit*>("inputRemarks")->setPlainText(remarks);
  tab->findChild<QPlainTextEdit*>("inputOtherNotes")->setPlainText(notes);
}

QStringList Names(const QStringList& paths) {
  QStringList names;
  for (const QString& path : paths) names << QFileInfo(path).fileName();
  return names;
}

// ---------------------------------------------------------------- processes

TEST_F(SubmitSchemeTest, TheAuditProcessesFillTheListAndTheHintFollowsTheChoice) {
  const QJsonArray processes = TwoProcesses();
  StartServer(&processes);
  OpenWindow();
  BorderWhiteComboBox* list = Form()->AuditProcessList();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), "expert audit");
  EXPECT_EQ(list->itemText(1), "production");
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(Form()->SupportHint()->text(), "support submitting up to three plans at a time for verification.");
  list->setCurrentIndex(1);
  EXPECT_EQ(Form()->SupportHint()->text(), "Select one plan to submit once a time.");
  EXPECT_TRUE(Requests().contains(QString("GET /case/client/caseAuditProcess/%1?lang=en").arg(kCaseId)));

  // Chinese: the form's texts and the server's own, no English asked for.
  IniSetting::SetLanguage(0);
  const int before = server->RequestLog().size();
  window->InitSubmitScheme();
  EXPECT_EQ(Form()->SupportHint()->text(), QString::fromUtf8("支持每次最多提交三个方案进行审核"));
  EXPECT_EQ(TabTitles(), QStringList{QString::fromUtf8("+ 添加方案")});
  EXPECT_EQ(Requests().mid(before), QStringList{QString("GET /case/client/caseAuditProcess/%1").arg(kCaseId)});
}

TEST_F(SubmitSchemeTest, NoProcessOrAFailedRequestHidesTheChoice) {
  struct Row {
    const char* what;
    bool empty;
  };
  for (const Row& row : {Row{"empty list", true}, Row{"failed request", false}}) {
    SCOPED_TRACE(row.what);
    const QJsonArray none;
    const QByteArray script =
        R"({"rules":[{"method":"GET","path":"/case/client/caseAuditProcess/*","status":500,"bodyText":"down"}]})";
    StartServer(row.empty ? &none : nullptr, row.empty ? QByteArray() : script);
    OpenWindow();
    EXPECT_FALSE(Form()->AuditProcessList()->isVisible());
    EXPECT_FALSE(Form()->findChild<QLabel*>("txtReviewMethod")->isVisible());
    EXPECT_EQ(Form()->SupportHint()->text(), "Select one plan to submit once a time.");
    window.reset();
    server.reset();
  }
}

// ---------------------------------------------------------------- "+ add"

TEST_F(SubmitSchemeTest, AddingPlanTabsFollowsTheProcessTheTabsAndTheLocalPlans) {
  const QString one = "One plan to be submitted for producing.";
  const QString three = "a maximum of three plans can be submitted";
  const QString local = "exceeded the number of local plans";
  struct Row {
    bool processes;
    int chosen;
    int tabs;
    int plans;
    QString warning;  // empty: a new tab
  };
  // Ordered by the number of local plans, which only grows.
  const Row rows[] = {{true, 1, 0, 0, local}, {true, 1, 2, 2, local}, {false, 0, 1, 3, one},
                      {true, 2, 1, 3, one},   {true, 1, 1, 3, {}},    {true, 1, 3, 5, three}};
  const QJsonArray processes = TwoProcesses();
  const QJsonArray none;
  int made = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "processes " << row.processes << " chosen " << row.chosen << " tabs " << row.tabs
                                    << " plans " << row.plans);
    for (; made < row.plans; ++made) MakePlan(kUpperArch, "plan " + std::to_string(made + 1), 0.5);
    StartServer(row.processes ? &processes : &none);
    OpenWindow();
    if (row.processes) Form()->AuditProcessList()->setCurrentIndex(row.chosen - 1);
    for (int k = 0; k < row.tabs; ++k) Add();
    ASSERT_EQ(Form()->SchemeTabs().size(), row.tabs);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    Add();
    if (row.warning.isEmpty()) {
      EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
      ASSERT_EQ(Form()->SchemeTabs().size(), row.tabs + 1);
      EXPECT_EQ(TabTitles(), (QStringList{"plan1", "plan2", "+ add"}));
      EXPECT_EQ(Choice(Form()->SchemeTabs().last())->currentText(), "plan 2");
    } else {
      EXPECT_EQ(boxes, QStringList{"warning: " + row.warning});
      EXPECT_EQ(Form()->SchemeTabs().size(), row.tabs);
    }
    boxes.clear();
    window.reset();
    server.reset();
  }
}

TEST_F(SubmitSchemeTest, ANewTabTakesTheSmallestFreeNumberAndProcessTwoKeepsOpenTabs) {
  for (const char* name : {"A", "B", "C"}) MakePlan(kUpperArch, name, 0.5);
  const QJsonArray processes = TwoProcesses();
  StartServer(&processes);
  OpenWindow();
  Add();
  Add();
  ASSERT_EQ(TabTitles(), (QStringList{"plan1", "plan2", "+ add"}));
  emit Form()->TabWidget()->tabCloseRequested(0);
  EXPECT_EQ(TabTitles(), (QStringList{"plan2", "+ add"}));
  Add();
  EXPECT_EQ(TabTitles(), (QStringList{"plan2", "plan1", "+ add"}));
  EXPECT_EQ(Choice(Form()->SchemeTabs().last())->currentText(), "B");
  // The "+ add" tab has no close button to press.
  QWidget* close = Form()->TabWidget()->tabBar()->tabButton(2, QTabBar::RightSide);
  EXPECT_TRUE(!close || close->size().isEmpty());

  Form()->AuditProcessList()->setCurrentIndex(1);
  EXPECT_EQ(Form()->SchemeTabs().size(), 2);
  Add();
  EXPECT_EQ(boxes, QStringList{"warning: One plan to be submitted for producing."});
}

}  // namespace
