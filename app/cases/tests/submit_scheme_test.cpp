// Submitting local plans: the window and its plan tabs, the checks, the
// submission copies, the upload through the data sync and the plan record
// on the local case server.
#include <QComboBox>
#include <QDate>
#include <QTabBar>
#include <algorithm>
#include <map>
#include <numeric>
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
#include "cases/SchemeListWidget.h"
#include "cases/SubmitSchemeTabWidget.h"
#include "cases/tests/SubmitSchemeFixture.h"
#include "net/DataSync.h"
#include "net/GenerateJson.h"
#include "net/NetPanelHost.h"
#include "net/ServerApi.h"
#include "tests/PanelHostTestContext.h"
#include "widgets/StyledControls.h"
#include "widgets/tests/WidgetTestUtil.h"

// Readable failures.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Takes local plans through submission against a local case server. The first tests work the form
// alone: process list, plan tabs and checks. The road tests use a Workbench, where the form's list
// of copies goes to the data sync and the plan record is posted after the upload. They share the
// fixture's server, window, message boxes and plan folder; a loop that starts a server resets it
// before the next pass. The helpers here turn that state into lists that can be compared before
// and after a step.
QStringList SubmitSchemeTest::TabTitles() const {
  QStringList titles;
  for (int i = 0; i < Form()->TabWidget()->count(); ++i) titles << Form()->TabWidget()->tabText(i);
  return titles;
}

// Paths are relative to the plan folder and sorted, so two listings compare equal whatever order
// the walk takes. Hidden files count; folders show up just through the files inside them.
QStringList SubmitSchemeTest::Listing() const {
  QStringList files;
  QDirIterator walk(planFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (walk.hasNext()) files << QDir(planFolder).relativeFilePath(walk.next());
  files.sort();
  return files;
}

// Gives one "METHOD target" string per logged request, in log order. The target includes the
// query, so a test can tell whether "?lang=en" was sent.
QStringList SubmitSchemeTest::Requests() const {
  QStringList requests;
  for (const QJsonObject& entry : server->RequestLog())
    requests << entry.value("method").toString() + " " + entry.value("target").toString();
  return requests;
}

// Matches on the path, without the query, and keeps log order. A body that is not a JSON object
// still yields an entry, an empty one, so the size of the list is the number of requests.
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
// Replaces both texts of the tab; an empty string clears a field.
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
  // The first process is current after opening, and its hint allows three plans; choosing the
  // second changes the hint to one plan.
  EXPECT_EQ(Form()->SupportHint()->text(), "support submitting up to three plans at a time for verification.");
  list->setCurrentIndex(1);
  EXPECT_EQ(Form()->SupportHint()->text(), "Select one plan to submit once a time.");
  EXPECT_TRUE(Requests().contains(QString("GET /case/client/caseAuditProcess/%1?lang=en").arg(kCaseId)));

  // Chinese: the form's texts and the server's own, no English asked for.
  IniSetting::SetLanguage(0);
  // Remembers the length of the log, so that mid(before) below holds just the requests of the
  // second InitSubmitScheme().
  const int before = server->RequestLog().size();
  // Initialising the open window again must pick up the new language and drop to the bare add tab.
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
    // Answers the process request of any case with status 500, for the row in which the request
    // fails.
    const QByteArray script =
        R"({"rules":[{"method":"GET","path":"/case/client/caseAuditProcess/*","status":500,"bodyText":"down"}]})";
    // One row gets a good answer with no processes in it, the other an error. Both must leave the
    // form in the same state: no list, no label and the one-plan hint.
    StartServer(row.empty ? &none : nullptr, row.empty ? QByteArray() : script);
    OpenWindow();
    EXPECT_FALSE(Form()->AuditProcessList()->isVisible());
    EXPECT_FALSE(Form()->findChild<QLabel*>("txtReviewMethod")->isVisible());
    EXPECT_EQ(Form()->SupportHint()->text(), "Select one plan to submit once a time.");
    // The window goes before the server it has been talking to, and the next pass builds both
    // anew.
    window.reset();
    server.reset();
  }
}

// ---------------------------------------------------------------- "+ add"

TEST_F(SubmitSchemeTest, AddingPlanTabsFollowsTheProcessTheTabsAndTheLocalPlans) {
  const QString one = "One plan to be submitted for producing.";
  const QString three = "a maximum of three plans can be submitted";
  const QString local = "exceeded the number of local plans";
  // The numbers keep the limits apart. With 2 tabs and 2 plans under the first process the
  // three-plan limit is not reached, so the local count refuses; with 3 tabs and 5 plans there are
  // plans to spare, so the limit of three refuses.
  struct Row {
    bool processes;
    // Counted from 1, as the processes are; 0 goes with the rows that have none.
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
  // Lives outside the loop because the plans stay from row to row. The six rows make 0, 2, 1, 0, 0
  // and 2 new plans, five in all.
  int made = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "processes " << row.processes << " chosen " << row.chosen << " tabs " << row.tabs
                                    << " plans " << row.plans);
    for (; made < row.plans; ++made) MakePlan(kUpperArch, "plan " + std::to_string(made + 1), 0.5);
    StartServer(row.processes ? &processes : &none);
    OpenWindow();
    // Turns the process number into a list index: 2 selects entry 1, which allows a single plan.
    if (row.processes) Form()->AuditProcessList()->setCurrentIndex(row.chosen - 1);
    // Opens the tabs the row starts from. These must all succeed without a box, or the next Add()
    // would not be the one under test.
    for (int k = 0; k < row.tabs; ++k) Add();
    ASSERT_EQ(Form()->SchemeTabs().size(), row.tabs);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    Add();
    if (row.warning.isEmpty()) {
      EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
      ASSERT_EQ(Form()->SchemeTabs().size(), row.tabs + 1);
      EXPECT_EQ(TabTitles(), (QStringList{"plan1", "plan2", "+ add"}));
      // The new tab is the second one and starts on the second local plan, not again on the first.
      EXPECT_EQ(Choice(Form()->SchemeTabs().last())->currentText(), "plan 2");
    } else {
      // The whole list is compared, so a second box would fail the row as well as a wrong text.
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
  // Emitting the signal stands for a press on the close button of the first tab.
  emit Form()->TabWidget()->tabCloseRequested(0);
  EXPECT_EQ(TabTitles(), (QStringList{"plan2", "+ add"}));
  // Number 1 is free again while 2 is in use, so the new tab is titled "plan1" although it stands
  // behind "plan2".
  Add();
  EXPECT_EQ(TabTitles(), (QStringList{"plan2", "plan1", "+ add"}));
  // The starting choice goes by the place of the tab, not by its number: the tab titled "plan1"
  // stands second and shows B, the second plan.
  EXPECT_EQ(Choice(Form()->SchemeTabs().last())->currentText(), "B");
  // The "+ add" tab has no close button to press.
  QWidget* close = Form()->TabWidget()->tabBar()->tabButton(2, QTabBar::RightSide);
  EXPECT_TRUE(!close || close->size().isEmpty());

  // Switching to the process for a single plan closes nothing; the limit applies when the next tab
  // is added.
  Form()->AuditProcessList()->setCurrentIndex(1);
  EXPECT_EQ(Form()->SchemeTabs().size(), 2);
  Add();
  EXPECT_EQ(boxes, QStringList{"warning: One plan to be submitted for producing."});
}

}  // namespace

namespace {

// The workbench's case and net hosts without the main window: the
// submission window, the data sync and the hand-off between them.
struct Workbench {
  // Both hosts exist before this body runs, so their addresses can go into the shared context
  // first. The windows and the data sync are created next, and each connecting call follows the
  // creating calls of its own host.
  Workbench() {
    ctx.context.cases = &cases;
    ctx.context.net = &net;
    cases.CreatePlanWindows();
    cases.CreateExportDialogs();
    cases.CreateSubmissionWindows();
    net.CreateProgressDialog();
    net.CreateDataSync();
    net.InitDataSyncConnections();
    cases.InitToolConnections();
  }
  // Declared first because both hosts are initialised from ctx.context. Members are destroyed in
  // reverse order, so the context also outlives the hosts.
  PanelHostTestContext ctx;
  CasesPanelHost cases{ctx.context};
  NetPanelHost net{ctx.context};
};

// ---------------------------------------------------------------- names

TEST(SubmissionNames, ACopyNameKeepsTheNamePartsAndAddsTheDateAndAUuid) {
  const QString date = QDate::currentDate().toString("yyyyMMdd");
  // The copy name is the old name parts, "commit", today's date, a dash and 32 hex digits, joined
  // so that the parts can be split at the underscores again.
  const QRegularExpression copy("^A_B_commit_" + date + "-[0-9a-f]{32}\\.rtp$");
  const QString first = SubmitSchemeWidget::SubmissionCopyName("A_B.rtp");
  EXPECT_TRUE(copy.match(first).hasMatch()) << first.toStdString();
  // The same name on the same day must still give a new copy name; the UUID makes the difference.
  EXPECT_NE(first, SubmitSchemeWidget::SubmissionCopyName("A_B.rtp"));
  // An old copy is named from the part before its "commit".
  EXPECT_TRUE(copy.match(SubmitSchemeWidget::SubmissionCopyName("A_B_commit_20250301-0123.rtp")).hasMatch());
  // A name without any part to keep yields an empty result instead of a copy name.
  EXPECT_TRUE(SubmitSchemeWidget::SubmissionCopyName("_.rtp").isEmpty());
}

TEST(SubmissionNames, TheGumStepComesFromTheThirdNamePart) {
  // Split at the underscores, "Upper_gum_07.ctm" has "07" as its third part, which gives 7.
  // Everything else gives 0: a third part that is no number, a file that is not .ctm, a name with
  // two parts, a number too large for int and a negative one. So 0 means the first stage as well
  // as "no step in the name".
  const std::pair<const char*, int> rows[] = {
      {"Upper_gum_12.ctm", 12}, {"Upper_gum_07.ctm", 7},          {"Initial_upper_gum.ctm", 0},
      {"Upper_gum_x.ctm", 0},   {"Lower_gum_8.ctm", 8},           {"Upper_gum_12.stl", 0},
      {"Upper_gum.ctm", 0},     {"Upper_gum_99999999999.ctm", 0}, {"Upper_gum_-3.ctm", 0}};
  for (const auto& [name, step] : rows) EXPECT_EQ(SubmitSchemeWidget::GumStepIndex(name), step) << name;
}

// ---------------------------------------------------------------- checks

TEST_F(SubmitSchemeTest, EveryCheckWarnsLeavesThePlanFolderAndGivesTheButtonBackAfterTwoSeconds) {
  MakePlan(kUpperArch, "A", 0.5);
  MakePlan(kUpperArch, "B", 0.5);
  const QString allow = "current case status does not allow plan submission";
  struct Row {
    const char* what;
    int tabs;
    bool same;  // both tabs on one plan
    // The case status the server holds: with 15 the case may be submitted, with 20 it may not.
    int status;
    QByteArray script;
    QString warning;
  };
  const Row rows[] = {
      {"no tab", 0, false, 15, {}, "submission selection cannot be empty"},
      {"status refused", 1, false, 20, {}, allow},
      {"status request fails", 1, false, 15,
       R"({"rules":[{"method":"GET","path":"/case/caseStatus/checkCanBeUploadTp/*","status":500,"bodyText":"x"}]})",
       allow},
      {"one plan twice", 2, true, 15, {}, "duplicate plans selected for submission,please confirm."},
  };
  const QJsonArray processes = TwoProcesses();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StartServer(&processes, row.script, row.status);
    OpenWindow();
    for (int k = 0; k < row.tabs; ++k) Add();
    // The first tab already stands on A, so this makes the pair a duplicate.
    if (row.same) Choice(Form()->SchemeTabs()[1])->setCurrentText("A");
    // Taken just before the click: a refused submission must not leave a single copy behind.
    const QStringList before = Listing();
    QSignalSpy created(Form(), &SubmitSchemeWidget::triggerOnFileCreated);
    QSignalSpy submitted(Form(), &SubmitSchemeWidget::triggerOnSubmitTreatmentPlan);
    // Drops the boxes of the earlier rows, so the comparison below sees this click alone.
    boxes.clear();
    Form()->SubmitButton()->click();
    EXPECT_EQ(boxes, QStringList{"warning: " + row.warning});
    EXPECT_EQ(Listing(), before);
    // Neither the file list nor the submission may be announced when a check refuses.
    EXPECT_EQ(created.count() + submitted.count(), 0);
    EXPECT_EQ(Form()->SchemeTabs().size(), row.tabs);
    EXPECT_FALSE(Form()->SubmitButton()->isEnabled());
    // Checks that the button is still off well before the two seconds are over. The wait after it
    // has a wide limit, so a slow machine does not fail the test.
    QTest::qWait(1500);
    EXPECT_FALSE(Form()->SubmitButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form()->SubmitButton()->isEnabled(); }, 30000));
    window.reset();
    server.reset();
  }
}

// ---------------------------------------------------------------- the road

class SubmitSchemeRoadTest : public SubmitSchemeTest {
 protected:
  // Upper plan "A" of 12 stages, lower plan "B" of 8; beside them the files
  // of a stem that begins with B's stem and is no plan of the block.
  void MakeTwoPlans() {
    MakePlan(kUpperArch, "A", 2.9);
    MakePlan(kLowerArch, "B", 1.9);
    const std::string stemB = plan->GetTreatmentNameTable().at("B");
    // The stem of B with a "0" added: a cleanup or upload that matched files by the bare stem of B
    // would also take these. The stem has to be followed by "_" or "/" to count.
    neighbour = QString::fromStdString(stemB) + "0";
    const QDir folder(planFolder);
    ASSERT_TRUE(folder.mkpath(neighbour));
    // Four files, one of each kind a plan leaves behind: the plan file, its two companions and a
    // gum model in the folder of the stem.
    for (const QString& name : {neighbour + "_lower.rtp", neighbour + "_lower_TreatmentInfo.ms",
                                neighbour + "_lower_TreatmentInfo.stp", neighbour + "/Lower_gum_01.ctm"}) {
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("not this plan");
    }
  }
  // Two tabs on A and B with process 1 and texts typed in both.
  void FillTabs(SubmitSchemeWidget* form) {
    form->AuditProcessList()->setCurrentIndex(0);
    // The add tab is the last one, so its index is read again for the second click, after the
    // first has moved it.
    form->ClickTabBar(form->TabWidget()->count() - 1);
    form->ClickTabBar(form->TabWidget()->count() - 1);
    ASSERT_EQ(form->SchemeTabs().size(), 2);
    // Sets the plans by name, so the upper plan is first and the lower plan second whatever each
    // tab started with.
    Choice(form->SchemeTabs()[0])->setCurrentText("A");
    Choice(form->SchemeTabs()[1])->setCurrentText("B");
    Type(form->SchemeTabs()[0], "upper first\nthen more", "bite ramp\nnote two");
    Type(form->SchemeTabs()[1], "lower only", "");
  }
  // Filters on the mark that SubmissionCopyName() puts into a name.
  QStringList CommitCopies() const { return Listing().filter("_commit_"); }
  // Anchored at the start and closed by "_" or "/", so files of B itself do not match.
  QStringList NeighbourFiles() const { return Listing().filter(QRegularExpression("^" + neighbour + "[_/]")); }

  QString neighbour;
};

TEST_F(SubmitSchemeRoadTest, TwoPlansAreUploadedRecordedAndOnlyTheirRtpCopiesStay) {
  MakeTwoPlans();
  const QJsonArray processes = TwoProcesses();
  StartServer(&processes);
  Workbench bench;
  SubmitSchemeFramelessWidget* submission = bench.cases.Submission();
  submission->InitSubmitScheme();
  submission->show();
  SubmitSchemeWidget* form = submission->GetSubmitSchemeWidget();
  FillTabs(form);
  const QStringList neighbours = NeighbourFiles();
  ASSERT_EQ(neighbours.size(), 4);

  // Listens on the frameless window, which passes the submission on to the workbench, and not on
  // the form inside it.
  QSignalSpy uploads(submission, &SubmitSchemeFramelessWidget::triggerOnSubmitTreatmentPlan);
  // Capturing starts before the click, so everything logged during the submission can be searched
  // for the typed notes.
  std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>();
  form->SubmitButton()->click();
  // The upload runs in the event loop, and the message box is the sign that it has ended. On a
  // timeout the tail of the server's output is printed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 60000)) << server->Output().right(3000).toStdString();
  EXPECT_EQ(boxes, QStringList{"note: plan successfully submitted."});
  EXPECT_FALSE(submission->isVisible());
  const QString logText = log->Text();
  log.reset();

  // The upload list: plan-file copies in list order, then the gum copies.
  ASSERT_EQ(uploads.count(), 1);
  const QStringList list = uploads.at(0).at(0).toStringList();
  QStringList kinds;
  for (const QString& path : list) kinds << (path.endsWith(".ctm") ? "gum" : "plan");
  const int firstGum = kinds.indexOf("gum");
  ASSERT_GT(firstGum, 0);
  // The last plan file directly precedes the first gum file, so the two groups are not mixed.
  EXPECT_EQ(kinds.lastIndexOf("plan"), firstGum - 1);
  // A plan has one gum model per stage and one for the start: 12 stages give 0 to 12, that is 13
  // files, and 8 stages give 9.
  EXPECT_EQ(list.size() - firstGum, 13 + 9);
  for (const QString& name : Names(list)) EXPECT_FALSE(name.startsWith(neighbour)) << name.toStdString();
  QStringList storedKeys;
  for (const QJsonObject& entry : server->RequestLog())
    if (entry.value("path") == "/objects/upload") storedKeys << entry.value("form").toObject().value("key").toString();
  // Every listed copy was stored (the sync reports them in its own order).
  const QList<FileStat> uploaded = submission->GetUploadedFiles();
  QStringList uploadedPaths;
  for (const FileStat& file : uploaded) {
    uploadedPaths << file.filePath;
    // The reported address is the object key with a slash in front; mid(1) takes the slash off
    // before the lookup.
    EXPECT_TRUE(storedKeys.contains(file.fileUrl.mid(1))) << file.fileUrl.toStdString();
  }
  uploadedPaths.sort();
  QStringList sortedList = list;
  sortedList.sort();
  // Sorted and joined into one text, so the order does not matter and a failure shows the
  // differing paths.
  EXPECT_EQ(uploadedPaths.join("\n").toStdString(), sortedList.join("\n").toStdString());

  // The plan record's body.
  const QList<QJsonObject> bodies = LoggedBodies("/case/schemeInfo/createMyCaseScheme");
  // Both plans travel in a single record, not in one request each.
  ASSERT_EQ(bodies.size(), 1);
  const QJsonObject body = bodies[0];
  EXPECT_EQ(body.value("caseId").toString(), kCaseId);
  EXPECT_EQ(body.value("process").toInt(), 1);
  EXPECT_EQ(body.value("isDoctorScheme"), QJsonValue(false));
  const QJsonArray plans = body.value("cmSchemeListVoList").toArray();
  ASSERT_EQ(plans.size(), 2);
  struct Expected {
    const char* name;
    const char* message;
    const char* memo;
    std::map<int, int> steps;  // fileType -> stepNum
    int gumType;
    const char* gumKey;
    int lastStage;
  };
  // The upper plan uses the odd file types and the lower plan the even ones, each with the plan's
  // own stage count.
  const Expected expected[] = {
      {"A", "upper first\nthen more", "bite ramp\nnote two", {{13, 12}, {15, 12}, {17, 12}}, 19, "upperGums", 12},
      {"B", "lower only", "", {{14, 8}, {16, 8}, {18, 8}}, 20, "lowerGums", 8}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(expected[k].name);
    const QJsonObject p = plans[k].toObject();
    EXPECT_EQ(p.value("seqNum").toInt(), k + 1);
    EXPECT_EQ(p.value("schemeName").toString(), expected[k].name);
    EXPECT_EQ(p.value("message").toString(), expected[k].message);
    EXPECT_EQ(p.value("tpMemo").toString(), expected[k].memo);
    // The whole map is compared at the end, so a file type too many fails just like one that was
    // left out.
    std::map<int, int> steps;
    for (const QJsonValue& file : p.value("cmSchemeFileVoList").toArray()) {
      const QJsonObject f = file.toObject();
      steps[f.value("fileType").toInt()] = f.value("stepNum").toInt();
      // Plans without attachments: the member is there, empty.
      if (f.value("fileType").toInt() == 13 || f.value("fileType").toInt() == 14)
        EXPECT_EQ(f.value("installAttachSteps"), QJsonValue(""));
    }
    EXPECT_EQ(steps, expected[k].steps);
    const QJsonArray ctms = p.value("cmSchemeCtmVoList").toArray();
    // A plan of one arch carries a single gum entry, the one for that arch.
    ASSERT_EQ(ctms.size(), 1);
    EXPECT_EQ(ctms[0].toObject().value("fileType").toInt(), expected[k].gumType);
    std::vector<int> stages;
    for (const QJsonValue& gum : ctms[0].toObject().value("gumInfo").toObject().value(expected[k].gumKey).toArray())
      stages.push_back(gum.toObject().value("stepIndex").toInt());
    // The record may list the gums in any order, so they are sorted before the comparison. For A
    // the result must be exactly 0 to 12; a stage sent twice would show, because the vector keeps
    // duplicates.
    std::sort(stages.begin(), stages.end());
    std::vector<int> all(expected[k].lastStage + 1);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(stages, all);
  }

  // What stays: the plan files and their .rtp copies; the neighbour's files.
  const QStringList copies = CommitCopies();
  ASSERT_EQ(copies.size(), 2) << copies.join(" ").toStdString();
  // The gum and information copies served the upload and are gone; the two .rtp copies stay
  // because the plans are opened from them later.
  for (const QString& name : copies) EXPECT_TRUE(name.endsWith(".rtp")) << name.toStdString();
  EXPECT_TRUE(Listing().filter(QRegularExpression("TreatmentInfo|\\.ctm$")) ==
              neighbours.filter(QRegularExpression("TreatmentInfo|\\.ctm$")))
      << Listing().join(" ").toStdString();
  EXPECT_EQ(NeighbourFiles(), neighbours);

  // The server lists the submission with the kept copies.
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  ASSERT_TRUE(front->Request(ServerApi::WithCaseId(ServerApi::kSchemeInfoByCaseId, kCaseId), REQUEST_GET));
  const QList<SchemeRecordInfo> records = GenerateJson::ParseSchemeDetail(front->GetReplyData());
  ASSERT_EQ(records.size(), 1);
  ASSERT_EQ(records[0].schemes.size(), 2);
  // The server must give the names of files that still exist in the plan folder: the first plan as
  // an upper file, the second as a lower one.
  EXPECT_TRUE(copies.contains(records[0].schemes[0].upperFileName))
      << records[0].schemes[0].upperFileName.toStdString();
  EXPECT_TRUE(copies.contains(records[0].schemes[1].lowerFileName))
      << records[0].schemes[1].lowerFileName.toStdString();

  // Not judged yet: the history's brief carries no verdict, so the records
  // window reads the plan as not verified (not as failed).
  ASSERT_TRUE(front->Request(ServerApi::WithCaseId(ServerApi::kHistoryTpList, kCaseId), REQUEST_GET));
  const QList<SchemeBriefInfo> briefs = GenerateJson::ParseSchemeList(front->GetReplyData());
  ASSERT_EQ(briefs.size(), 2);
  for (const SchemeBriefInfo& brief : briefs) {
    // 0 and 1 are both verdicts, so a plan nobody has judged must come back with neither.
    EXPECT_NE(brief.approveStatus, 0) << brief.schemeName.toStdString();
    EXPECT_NE(brief.approveStatus, 1) << brief.schemeName.toStdString();
    // As a case whose plans the server judges reads it.
    SchemeInfo info = records[0].schemes[0];
    // Works on a copy of the record's info, so the records stay as the server gave them for the
    // loading below.
    info.brief = brief;
    info.brief.caseCategories = 2;
    EXPECT_EQ(SchemeListWidget::ReviewStatus(info), 0) << brief.schemeName.toStdString();
  }

  // A submitted plan opens from its kept copy, read-only, with the stages it
  // was submitted with.
  ASSERT_TRUE(
      plan->LoadRemoteTreatment(kUpperArch, "A", records[0].schemes[0].upperFileName.toStdString(), false, false));
  // The stage count is read back from the copy and must equal the one sent in the record.
  EXPECT_EQ(plan->GetPlanStepNum(kUpperArch), 12);
  EXPECT_FALSE(plan->GetTreatmentIsLocal(kUpperArch));
  ASSERT_TRUE(
      plan->LoadRemoteTreatment(kLowerArch, "B", records[0].schemes[1].lowerFileName.toStdString(), false, false));
  EXPECT_EQ(plan->GetPlanStepNum(kLowerArch), 8);

  // The typed notes reached the server, never the log.
  for (const char* note : {"upper first", "then more", "bite ramp", "note two", "lower only"})
    EXPECT_FALSE(logText.contains(note)) << note;
  // Makes sure the body was logged at all; without that the search for the notes would pass on an
  // empty log.
  ASSERT_TRUE(logText.contains("create plan body:"));
  // The log gives the length in place of the text. "upper first", the line break and "then more"
  // make 11 + 1 + 9 = 21; the other texts have 18, 10 and 0 characters.
  for (const char* length : {"<21 characters>", "<18 characters>", "<10 characters>", "<0 characters>"})
    EXPECT_TRUE(logText.contains(length)) << length;
}

TEST_F(SubmitSchemeRoadTest, AFailedPlanRecordOrUploadRemovesEveryPreparedFile) {
  MakeTwoPlans();
  struct Row {
    const char* what;
    QByteArray script;
    // The start of the expected box, with the kind of box in front; it also tells the rows apart
    // at the end of the loop.
    QString box;
  };
  const Row rows[] = {
      {"plan record refused",
       R"({"rules":[{"method":"POST","path":"/case/schemeInfo/createMyCaseScheme","body":{"code":10000,"msg":"bad"}}]})",
       "warning: parameter format error"},
      {"object upload refused",
       R"({"rules":[{"method":"POST","path":"/objects/upload","status":403,"body":{"error":"no"}}]})",
       "error: file upload failed: "},
      // The sync refuses to start without an upload token, and the workbench says so.
      {"no upload token",
       R"({"rules":[{"method":"GET","path":"/case/fileInfo/qiNiuToken","status":500,"bodyText":"x"}]})",
       "note: the upload could not be started, please try again later"},
  };
  const QJsonArray processes = TwoProcesses();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StartServer(&processes, row.script);
    Workbench bench;
    SubmitSchemeFramelessWidget* submission = bench.cases.Submission();
    submission->InitSubmitScheme();
    submission->show();
    SubmitSchemeWidget* form = submission->GetSubmitSchemeWidget();
    FillTabs(form);
    // Taken with the tabs filled but before the click, so it holds the plans and the neighbour's
    // files and no copy.
    const QStringList before = Listing();
    boxes.clear();
    form->SubmitButton()->click();
    if (row.box.isEmpty()) {
      EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 60000))
          << server->Output().right(3000).toStdString();
      ASSERT_EQ(boxes.size(), 1);
      // Compares the beginning, because the upload error goes on after the colon.
      EXPECT_TRUE(boxes[0].startsWith(row.box)) << boxes[0].toStdString();
    }
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(CommitCopies().isEmpty());
    // After a failure the window stays open with both tabs and the button is on again, so the user
    // can submit once more without typing anything anew.
    EXPECT_TRUE(submission->isVisible());
    EXPECT_EQ(form->SchemeTabs().size(), 2);
    EXPECT_TRUE(form->SubmitButton()->isEnabled());
    EXPECT_FALSE(form->IsSubmitting());
    // A refused record is the one failure that happens after the record was posted, so that row
    // logs one body. The two others stop earlier and log none.
    EXPECT_TRUE(LoggedBodies("/case/schemeInfo/createMyCaseScheme").size() == (row.box.startsWith("warning") ? 1 : 0));
    server.reset();
  }
}

TEST_F(SubmitSchemeRoadTest, APlanTheBlockCannotSaveStopsBeforeAnythingIsEmitted) {
  MakeTwoPlans();
  // A file where A's gum folder must go.
  QFile obstacle(planFolder + "/" + QString::fromStdString(plan->GetTreatmentNameTable().at("A")));
  ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));
  obstacle.close();
  const QJsonArray processes = TwoProcesses();
  StartServer(&processes);
  OpenWindow();
  FillTabs(Form());
  // Taken after the obstacle was put in place, so it is not counted as a change.
  const QStringList before = Listing();
  QSignalSpy created(Form(), &SubmitSchemeWidget::triggerOnFileCreated);
  QSignalSpy submitted(Form(), &SubmitSchemeWidget::triggerOnSubmitTreatmentPlan);
  Form()->SubmitButton()->click();
  EXPECT_EQ(boxes, QStringList{"warning: the plan files could not be prepared for submission"});
  // The failure is found while the copies are prepared, before the list of files is announced to
  // the data sync.
  EXPECT_EQ(created.count() + submitted.count(), 0);
  EXPECT_TRUE(CommitCopies().isEmpty());
  // The failed plan's files are as they were (what the block wrote for it is gone).
  const QRegularExpression ofA("^" + QString::fromStdString(plan->GetTreatmentNameTable().at("A")) + "[_/]");
  // The bare stem is not matched by the pattern, so the obstacle plays no part in this comparison.
  EXPECT_EQ(Listing().filter(ofA).join(" ").toStdString(), before.filter(ofA).join(" ").toStdString());
  // The button comes back by itself here too, as after a failed check.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form()->SubmitButton()->isEnabled(); }, 30000));
}

TEST_F(SubmitSchemeRoadTest, ASecondSubmitDuringTheUploadDoesNothing) {
  MakeTwoPlans();
  const QJsonArray processes = TwoProcesses();
  // The first three uploads are held back 2.5 seconds each and then stored as usual. That keeps
  // the submission running while the test tries a second one.
  StartServer(&processes,
              R"({"rules":[{"method":"POST","path":"/objects/upload","delayMs":2500,"passThrough":true,"times":3}]})");
  Workbench bench;
  SubmitSchemeFramelessWidget* submission = bench.cases.Submission();
  submission->InitSubmitScheme();
  submission->show();
  SubmitSchemeWidget* form = submission->GetSubmitSchemeWidget();
  FillTabs(form);
  // The production route chosen while both tabs are open: both go.
  form->AuditProcessList()->setCurrentIndex(1);
  QSignalSpy uploads(submission, &SubmitSchemeFramelessWidget::triggerOnSubmitTreatmentPlan);
  form->SubmitButton()->click();
  // Checked without waiting: the signal is emitted during the click itself.
  ASSERT_EQ(uploads.count(), 1);
  // Longer than the two seconds after which a refused submission gives the button back, shorter
  // than the 2.5 seconds of delay. The button that is still off below is therefore held by the
  // running upload.
  QTest::qWait(2200);
  ASSERT_TRUE(boxes.isEmpty()) << "the upload ended too early for the test";
  EXPECT_FALSE(form->SubmitButton()->isEnabled());
  // Makes the tabs duplicates, so a second run that got as far as the checks would show a warning
  // box.
  Choice(form->SchemeTabs()[1])->setCurrentText("A");
  // Called directly, because a click on a disabled button would not reach the form.
  form->OnSubmitTpButtonClicked();
  EXPECT_EQ(uploads.count(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 60000)) << server->Output().right(3000).toStdString();
  EXPECT_EQ(boxes, QStringList{"note: plan successfully submitted."});
  const QList<QJsonObject> bodies = LoggedBodies("/case/schemeInfo/createMyCaseScheme");
  ASSERT_EQ(bodies.size(), 1);
  // The second entry of the list, index 1, is sent as process 2.
  EXPECT_EQ(bodies[0].value("process").toInt(), 2);
  const QJsonArray plans = bodies[0].value("cmSchemeListVoList").toArray();
  ASSERT_EQ(plans.size(), 2);
  // The record holds the plans as they were at the click: the second tab shows A by now, but B was
  // uploaded and B is recorded.
  EXPECT_EQ(plans[1].toObject().value("schemeName").toString(), "B");
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the tab page

TEST(SubmitSchemeTab, TheChoiceSelectsTheAskedEntryOrKeepsTheFirst) {
  struct Row {
    int index;
    const char* selected;
  };
  // Index 3 is one past the last of the three entries and -1 is before the first; both leave the
  // first entry selected.
  for (const Row& row : {Row{1, "B"}, Row{0, "A"}, Row{3, "A"}, Row{-1, "A"}}) {
    SubmitSchemeTabWidget tab;
    tab.SetSchemeList({"A", "B", "C"}, row.index);
    SubmitSchemeInfo info;
    // The number belongs to the caller, and GetSchemeInfo() must leave it as it is.
    info.seqNum = 7;
    tab.GetSchemeInfo(info);
    EXPECT_EQ(info.schemeName.toStdString(), row.selected) << row.index;
    EXPECT_EQ(info.seqNum, 7);
  }
  SubmitSchemeTabWidget empty;
  SubmitSchemeInfo info;
  // An old text shows that the fields are overwritten even when the tab has nothing in it.
  info.message = "old";
  empty.GetSchemeInfo(info);
  EXPECT_TRUE(info.schemeName.isEmpty());
  EXPECT_TRUE(info.message.isEmpty());
  EXPECT_TRUE(info.tpMemo.isEmpty());
}

// ---------------------------------------------------------------- pictures

TEST_F(SubmitSchemeTest, ScreenshotsOfTheWindowInBothLanguages) {
  MakePlan(kUpperArch, "plan A", 0.5);
  MakePlan(kLowerArch, "plan B", 0.5);
  struct Row {
    int language;
    const char* suffix;
    const char* title;
    const char* firstTab;
    const char* hint;
    const char* oneHint;
    const char* process;
  };
  const Row rows[] = {
      {1, "en", "submit plan", "plan1", "support submitting up to three plans at a time for verification.",
       "Select one plan to submit once a time.", "expert audit"},
      {0, "zh", "提交方案", "方案1", "支持每次最多提交三个方案进行审核", "支持每次最多提交一个方案进行审核",
       "专家审核"}};
  const QJsonArray none;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.suffix);
    IniSetting::SetLanguage(row.language);
    // Two plan tabs and the server's own two audit processes.
    StartServer();
    OpenWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Add();
    Add();
    Type(Form()->SchemeTabs()[0], "first plan\nsecond line", "a note");
    // The texts were typed into the first tab, so it has to be the current one for the picture to
    // show them.
    Form()->TabWidget()->setCurrentIndex(0);
    // Gives the window time to lay out and paint before it is measured and saved.
    QTest::qWait(100);
    EXPECT_EQ(window->size(), QSize(540, 626));
    EXPECT_EQ(window->Title(), QString::fromUtf8(row.title));
    EXPECT_EQ(TabTitles().first(), QString::fromUtf8(row.firstTab));
    // Two plan tabs and the add tab.
    EXPECT_EQ(TabTitles().size(), 3);
    EXPECT_TRUE(Form()->AuditProcessList()->isVisible());
    // The server names its processes in the language asked for.
    EXPECT_EQ(Form()->AuditProcessList()->currentText(), QString::fromUtf8(row.process));
    EXPECT_EQ(Form()->SupportHint()->text(), QString::fromUtf8(row.hint));
    EXPECT_TRUE(Form()->SubmitButton()->isVisible());
    const QString two = SaveScreenshot(*window, QString("submit_plan_two_tabs_") + row.suffix);
    EXPECT_FALSE(QImage(two).isNull());
    // Ends the first half of the pass; the second half needs a server without processes and a
    // window that has asked it.
    window.reset();
    server.reset();

    // One plan without processes.
    StartServer(&none);
    OpenWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Add();
    QTest::qWait(100);
    EXPECT_FALSE(Form()->AuditProcessList()->isVisible());
    EXPECT_EQ(Form()->SupportHint()->text(), QString::fromUtf8(row.oneHint));
    EXPECT_EQ(TabTitles().size(), 2);
    const QString one = SaveScreenshot(*window, QString("submit_plan_one_plan_") + row.suffix);
    EXPECT_FALSE(QImage(one).isNull());
    window.reset();
    server.reset();
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the server

TEST_F(SubmitSchemeTest, TheServerRecordsAPlanOnlyOverStoredObjectsOfItsCase) {
  StartServer();
  // A key inside the folder of the case; the upload that follows is refused, so no object exists
  // under it.
  const QString key = QString("%1/UserDataInfo/Treatment/a_upper_commit.rtp-13-x").arg(kCaseId);
  ASSERT_EQ(UploadObject(server->BaseUrl(), QString(), key, "plan").status, 401);  // no token: not stored
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // Builds a small but complete record of one plan with one file; the address of the file is the
  // one thing that varies.
  const auto body = [](const QString& url) {
    const QJsonObject file{{"fileName", "a_upper_commit.rtp"}, {"fileUrl", url}, {"fileType", 13}};
    const QJsonObject plan{{"seqNum", 1}, {"schemeName", "A"}, {"cmSchemeFileVoList", QJsonArray{file}}};
    return QJsonDocument(QJsonObject{{"caseId", kCaseId}, {"process", 1}, {"cmSchemeListVoList", QJsonArray{plan}}})
        .toJson(QJsonDocument::Compact);
  };
  // The first address lies in the folder of the case but has nothing stored behind it, the second
  // lies outside that folder. The server must refuse both with the same message.
  for (const QString& url : {"/" + key, QString("/other/UserDataInfo/x.rtp")}) {
    SCOPED_TRACE(url.toStdString());
    EXPECT_FALSE(front->Request(ServerApi::kCreateMyCaseScheme, REQUEST_POST, body(url)));
    EXPECT_EQ(front->GetErrorMessage().toStdString(), "parameter format error");
  }
  // Reads the records back to prove that neither refused request left anything behind.
  ASSERT_TRUE(front->Request(ServerApi::WithCaseId(ServerApi::kSchemeInfoByCaseId, kCaseId), REQUEST_GET));
  EXPECT_TRUE(GenerateJson::ParseSchemeDetail(front->GetReplyData()).isEmpty());
}

// A process chosen for one case never travels with another case's plans.
TEST_F(SubmitSchemeRoadTest, WithoutProcessesTheSubmissionSendsProcessZero) {
  MakePlan(kUpperArch, "A", 0.5);
  const QJsonArray processes = TwoProcesses();
  const QJsonArray none;
  StartServer(&processes);
  Workbench bench;
  SubmitSchemeFramelessWidget* submission = bench.cases.Submission();
  submission->InitSubmitScheme();
  // Chooses the second process while the list is there, so the form has a choice that could be
  // carried over.
  submission->GetSubmitSchemeWidget()->AuditProcessList()->setCurrentIndex(1);
  server.reset();
  // The same window now talks to a server without processes, and initialising it again must forget
  // the earlier choice.
  StartServer(&none);
  submission->InitSubmitScheme();
  SubmitSchemeWidget* form = submission->GetSubmitSchemeWidget();
  // With no plan tab open the add tab is the last and sole one; the click opens the first plan.
  form->ClickTabBar(form->TabWidget()->count() - 1);
  form->SubmitButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 60000)) << server->Output().right(3000).toStdString();
  EXPECT_EQ(boxes, QStringList{"note: plan successfully submitted."});
  const QList<QJsonObject> bodies = LoggedBodies("/case/schemeInfo/createMyCaseScheme");
  ASSERT_EQ(bodies.size(), 1);
  // 0 stands for "no process". A choice kept from the first server would arrive as 2.
  EXPECT_EQ(bodies[0].value("process").toInt(), 0);
}

}  // namespace
