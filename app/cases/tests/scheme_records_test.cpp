// The submission records window against the local case server: the review
// status of each submitted plan, the list items, opening a plan, the judge
// retries, the verification window and the history page's bridge.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <QTimer>

#include "CurrentCaseStore.h"
#include "IniSetting.h"
#include "cases/CasePage.h"
#include "cases/SchemeListChooseItemButton.h"
#include "cases/SchemeListChooseItemWidget.h"
#include "cases/SchemeListChooseWidget.h"
#include "cases/SchemeListFramelessWidget.h"
#include "cases/SchemeListWidget.h"
#include "cases/SchemeReviewFramelessWidget.h"
#include "cases/SchemeReviewWidget.h"
#include "cases/WebCore.h"
#include "cases/tests/CaseListFixture.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// The result arrives through the event loop, so this call keeps the loop running until it comes,
// for ten seconds at most. After a timeout the returned value is invalid. Timers and signals can
// fire during the wait, so a caller must expect other handlers to run before it returns.
QVariant RunJs(QWebEngineView* view, const QString& code) {
  QVariant result;
  bool done = false;
  view->page()->runJavaScript(code, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  QTest::qWaitFor([&] { return done; }, 10000);
  return result;
}

// The page reports that it is ready through the attribute data-ready="1" on its body. The script
// allows for a missing body, because the first polls can fall into the loading phase.
bool WaitReady(QWebEngineView* view) {
  return QTest::qWaitFor(
      [&] { return RunJs(view, "document.body ? document.body.getAttribute('data-ready') : null") == "1"; }, 30000);
}

// Gives the text the page keeps about the last opened plan, or an empty string while the element
// is missing, so callers can poll it.
QString SchemeMsg(QWebEngineView* view) {
  return RunJs(view, "document.getElementById('schemeMsg') ? document.getElementById('schemeMsg').textContent : ''")
      .toString();
}

QJsonObject Plan(int seqNum, const char* name, int status, QJsonValue isPass) {
  QJsonObject plan{
      {"seqNum", seqNum},
      {"schemeName", name},
      {"status", status},
      {"updateTime", "2026-12-02T10:30:00Z"},
      {"cmSchemeInfoFileVoList", QJsonArray{QJsonObject{{"fileType", 13}, {"fileName", "kept_upper.rtp"}},
                                            QJsonObject{{"fileType", 14}, {"fileName", "kept_lower.rtp"}}}}};
  // A default QJsonValue() is null, not undefined, so plan A is stored with "isPass": null. Only
  // an explicitly undefined value leaves the key out.
  if (!isPass.isUndefined()) plan["isPass"] = isPass;
  return plan;
}

// Case 1002 waits for the expert; its two submissions show every colour.
QJsonArray Submissions() {
  // In button order, A to E, these entries give the review statuses 0, 3, 2, 1 and 4. The tests
  // address the buttons by this order, so index 2 is plan C, with recNum 2 and seqNum 1. Adding or
  // moving a plan shifts those indices and the judge paths scripted for the server.
  return QJsonArray{
      QJsonObject{{"recNum", 1},
                  {"createTime", "2026-12-01T09:00:00Z"},
                  {"cmSchemeInfoShowVoList", QJsonArray{Plan(1, "plan A", 0, QJsonValue()), Plan(2, "plan B", 1, 1)}}},
      QJsonObject{{"recNum", 2},
                  {"createTime", "2026-12-03T14:05:00Z"},
                  {"cmSchemeInfoShowVoList",
                   QJsonArray{Plan(1, "plan C", 2, 0), Plan(2, "plan D", 2, 1), Plan(3, "plan E", 1, 0)}}}};
}

// Writes the common store, then changes its first user to the expert role and writes the two
// cases. It returns false as soon as one step fails, so that the server is not started on an
// incomplete store.
bool WriteStore(const QString& folder, const QJsonArray& schemes) {
  if (!WriteSyncStore(folder, {})) return false;
  QFile users(folder + "/users.json");
  if (!users.open(QIODevice::ReadOnly)) return false;
  QJsonArray list = QJsonDocument::fromJson(users.readAll()).array();
  users.close();
  QJsonObject user = list[0].toObject();
  user["roleName"] = "expert";
  // toObject() returns a copy, so the changed user has to be put back into the array.
  list[0] = user;
  // The file was closed after reading and is now opened again, truncated, so that nothing of the
  // old text remains behind the new one.
  if (!users.open(QIODevice::WriteOnly | QIODevice::Truncate) || users.write(QJsonDocument(list).toJson()) <= 0)
    return false;
  users.close();
  // Case 1002 carries the submissions. Case 1003 has none and serves the failure tests, where the
  // server's rules answer its requests with an error.
  const QJsonArray cases{
      QJsonObject{{"caseId", "1002"},
                  {"caseAliasId", "MV-1002"},
                  {"patientName", "Lin Yue"},
                  {"age", 31},
                  {"caseStatus", 24},
                  {"caseCategories", 0},
                  {"files", QJsonArray()},
                  {"schemes", schemes}},
      QJsonObject{{"caseId", "1003"}, {"caseAliasId", "MV-1003"}, {"caseStatus", 24}, {"files", QJsonArray()}}};
  QFile file(folder + "/cases.json");
  return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(cases).toJson()) > 0;
}

// One server and one store serve the whole suite, while login and the open case are set anew for
// each test. Verdicts sent by a test stay in the store and the request log keeps growing, so the
// order of the tests matters, and a test looks only at requests logged after its own starting
// point.
class SchemeRecordsTest : public CaseServerSuite<CaseListTest> {
 protected:
  static void SetUpTestSuite() {
    // The folder is static because the server goes on using it after this function has returned.
    static QTemporaryDir store;
    StartForSuite([](CaseServerProcess& server) {
      // The store is written before the server starts on it. A judge path ends in recNum and
      // seqNum: 2/2 is plan D, whose rule is used up after two calls, so that the third reaches
      // the pass-through rule at the end. Plan C, 2/1, has no such limit and keeps failing; plan
      // E, 2/3, is answered after a second. Limited rules are spent for the whole suite, so
      // another test opening plan D first would take away its failures.
      return WriteStore(store.path(), Submissions()) && server.StartStore(store.path(), R"({"rules":[
               {"method":"GET","path":"/case/caseStatus/scheme/judge/1002/2/2","times":2,"body":{"code":500,"msg":"busy"}},
               {"method":"GET","path":"/case/caseStatus/scheme/judge/1002/2/1","body":{"code":500,"msg":"busy"}},
               {"method":"GET","path":"/case/caseStatus/scheme/judge/1002/2/3","delayMs":1000,"body":{"code":0,"data":true}},
               {"method":"GET","path":"/case/schemeInfo/getSchemeInfoByCaseId/1003","body":{"code":500,"msg":"down"}},
               {"method":"GET","path":"/case/schemeInfo/historyTpList/1003","body":{"code":500,"msg":"down"}},
               {"method":"PUT","path":"/case/caseStatus/audit/doctorAudit","times":1,"body":{"code":10000,"msg":"audit service unavailable"}},
               {"method":"*","path":"/*","passThrough":true}]})");
    });
  }
  void SetUp() override {
    CaseListTest::SetUp();
    // The settings must point at the local server before the login, which is sent to the address
    // they hold.
    PointSettingsAtServer();
    ASSERT_FALSE(LoginToSyncStore().isEmpty());
    Open("1002", 24);
  }
  // The store is a singleton and keeps its values between tests. Because SetUp calls this with
  // case 1002 and status 24, a test may leave another case or status behind.
  static void Open(const QString& id, int status) {
    CurrentCaseStore& store = CurrentCaseStore::GetInstance();
    store.SetCaseId(id);
    store.SetCaseAliasId("MV-" + id);
    store.SetPatientName("Lin Yue");
    CaseDetail detail;
    detail.age = 31;
    store.SetCaseDetail(detail);
    store.SetCaseStatus(status);
    store.SetTpProcess(2);
  }
  // Taken just before an action, the size marks where the new requests begin; it is the value to
  // pass as `from`.
  static int LogSize() { return Server().RequestLog().size(); }
  // The path is matched by substring, so "judge/1002/2/1" finds one plan's calls and "Audit" finds
  // the verdicts of both doctor and expert.
  static QList<QJsonObject> Requests(int from, const QString& pathPart) {
    QList<QJsonObject> out;
    const QList<QJsonObject> log = Server().RequestLog();
    for (int i = from; i < log.size(); ++i)
      if (log[i].value("path").toString().contains(pathPart)) out << log[i];
    return out;
  }
  // A loaded records window with its page shown.
  std::unique_ptr<SchemeListFramelessWidget> LoadedWindow() {
    auto window = std::make_unique<SchemeListFramelessWidget>();
    window->show();
    window->LoadSchemeList();
    // A page that is not ready in time is recorded as a failure, but the window is still returned
    // and the test goes on.
    EXPECT_TRUE(WaitReady(window->GetSchemeListWidget()->GetView()));
    return window;
  }
  // Joins the buttons of all submissions into one list, in the order of the items, so an index
  // counts across submissions.
  static QVector<SchemeListChooseItemButton*> Buttons(SchemeListWidget* page) {
    QVector<SchemeListChooseItemButton*> buttons;
    for (SchemeListChooseItemWidget* item : page->GetChooser()->Items()) buttons += item->Buttons();
    return buttons;
  }
  // Answers the verification window once it runs: `act` gets it.
  // The page's call arrives later than the next event round, so this waits
  // for the window to run (ten seconds at most).
  static void WhenReviewRuns(std::function<void(SchemeReviewFramelessWidget*)> act) {
    auto* poll = new QTimer;
    // The counter is shared because it has to outlive this function and change from inside a
    // handler whose own captures are constant.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
      auto* review = qobject_cast<SchemeReviewFramelessWidget*>(QApplication::activeModalWidget());
      // With a tick every 20 ms, 500 tries make the ten seconds. The last try falls through to the
      // assertion, so a window that never appears fails the test instead of being polled forever.
      if (!review && ++*tries < 500) return;
      // The timer stops before the action runs, because the action can process events itself and
      // would otherwise be started a second time. It is freed with deleteLater since its own
      // signal is still being handled.
      poll->stop();
      poll->deleteLater();
      ASSERT_NE(review, nullptr);
      act(review);
    });
    poll->start(20);
  }
  static void Choose(SchemeReviewFramelessWidget* review, const char* radio, const QString& remark) {
    review->findChild<QRadioButton*>(radio)->click();
    review->findChild<QPlainTextEdit*>("inputRemark")->setPlainText(remark);
  }
  static void Confirm(SchemeReviewFramelessWidget* review) { review->findChild<QPushButton*>("btnConfirm")->click(); }
};

QImage Grab(QWidget* widget) { return widget->grab().toImage(); }

}  // namespace

TEST(SchemeReviewStatus, FollowsTheHistoryThenTheStageAndResult) {
  struct Row {
    int categories, approve, status, isPass, expected;
  };
  // Category 2 in the history overrides the plan's own fields: {2, 0, 1, 1} gives 6, although
  // stage 1 with result 1 would otherwise give 3. Without it, stage 1 gives 3 or 4 and stage 2
  // gives 1 or 2 for passed or failed. Other combinations, such as stage 0 or result -1, give 0.
  const Row rows[] = {
      {2, 1, 2, 0, 5},
      {2, 0, 1, 1, 6},
      {2, 7, 1, 1, 0},
      {0, 0, 1, 0, 4},
      {0, 0, 1, 1, 3},
      {0, 0, 2, 0, 2},
      {0, 0, 2, 1, 1},
      {0, 0, 0, 1, 0},
      {0, 0, 1, -1, 0},
      // No history entry: the plan's own stage and result decide.
      {-1, -1, 1, 1, 3},
  };
  for (const Row& row : rows) {
    SchemeInfo info;
    info.brief.caseCategories = row.categories;
    info.brief.approveStatus = row.approve;
    info.status = row.status;
    info.isPass = row.isPass;
    EXPECT_EQ(SchemeListWidget::ReviewStatus(info), row.expected)
        << row.categories << " " << row.approve << " " << row.status << " " << row.isPass;
  }
}

TEST(SchemeListItems, ButtonsPaintTheirStatusDotAndText) {
  struct Row {
    int status;
    const char* english;
    const char* chinese;
    QColor dot;  // invalid: no dot
  };
  const Row rows[] = {
      {0, "no verification", "未审核", QColor(138, 58, 240)},
      {1, "doctor verification passed", "医生审核通过", QColor(77, 165, 171)},
      {2, "doctor verification failed", "医生审核未通过", QColor(234, 46, 46)},
      {3, "expert verification passed", "专家审核通过", QColor(77, 165, 171)},
      {4, "expert verification failed", "专家审核未通过", QColor(234, 46, 46)},
      {5, "verification passed", "审核通过", QColor()},
      {6, "verification failed", "审核未通过", QColor()},
  };
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    for (const Row& row : rows) {
      SchemeListChooseItemButton button;
      EXPECT_EQ(button.sizeHint(), QSize(185, 66));
      EXPECT_EQ(button.minimumSizeHint(), QSize(185, 66));
      button.resize(button.sizeHint());
      button.SetSchemeName("plan A");
      button.SetReviewStatus(row.status);
      EXPECT_EQ(button.text(), QString::fromUtf8(language ? row.english : row.chinese));
      button.SetReviewStatus(9);  // out of range: the text stays
      EXPECT_EQ(button.text(), QString::fromUtf8(language ? row.english : row.chinese));
      // Set again so that the painted dot belongs to this row and not to the value 9 tried just
      // before.
      button.SetReviewStatus(row.status);
      // The point (20, 44) lies within the dot when the button has its hinted size, so it has to
      // be resized before it is grabbed.
      const QColor pixel = Grab(&button).pixelColor(20, 44);
      if (!row.dot.isValid()) {
        EXPECT_EQ(pixel, QColor(Qt::white)) << row.status;
        continue;
      }
      // The dot lies over white: the pixel is white moved towards the dot's colour.
      const double share = (255.0 - pixel.green()) / (255.0 - row.dot.green());
      // The share is how far green has moved from white to the dot's green. Half of (138, 58, 240)
      // over white reads about (196, 156, 247), which gives 0.5. A plain white pixel would give 0
      // and pass both checks below, so the lower bound is what proves that a dot was painted.
      EXPECT_GT(share, 0.08) << row.status;
      EXPECT_NEAR(pixel.red(), 255 - share * (255 - row.dot.red()), 6) << row.status;
      EXPECT_NEAR(pixel.blue(), 255 - share * (255 - row.dot.blue()), 6) << row.status;
    }
  }
  // The language is a global setting, so it is put back to English for the tests that follow.
  IniSetting::SetLanguage(1);
}

TEST(SchemeListItems, OpeningOnePlanUnchecksTheOthersAndACheckedClickEmitsNothing) {
  SchemeListChooseWidget chooser;
  SchemeListRecord first{"2026/12/01 17:00", 1, {}};
  SchemeListRecord second{"2026/12/03 22:05", 2, {}};
  SchemeListRecord empty{"2026/12/04 08:00", 3, {}};
  for (SchemeListRecord* record : {&first, &second}) {
    SchemeInfo info;
    info.seqNum = 1;
    info.schemeName = "plan " + QString::number(record->recNum);
    // Both plans get seqNum 1, so only the record number tells them apart.
    record->entries.append({info.schemeName, record->recNum, 1, 0, info});
  }
  chooser.SetSchemeList({first, second, empty});
  const QVector<SchemeListChooseItemWidget*> items = chooser.Items();
  ASSERT_EQ(items.size(), 3);
  // A record without entries keeps its place in the list but shows no date, although it was given
  // one.
  EXPECT_EQ(items[2]->DateLabel()->text(), "");
  EXPECT_TRUE(items[2]->Buttons().isEmpty());
  EXPECT_EQ(items[0]->DateLabel()->text(), "2026/12/01 17:00");
  SchemeListChooseItemButton* a = items[0]->Buttons()[0];
  SchemeListChooseItemButton* b = items[1]->Buttons()[0];
  QSignalSpy opened(&chooser, &SchemeListChooseWidget::triggerOnSchemeOpened);
  a->click();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0][0].toInt(), 1);
  // A click only asks for a plan to be opened; the chooser changes the other buttons when this
  // signal names the opened plan by recNum and seqNum. The test sends it in place of the page.
  emit chooser.triggerOnSchemeClosed(1, 1);
  EXPECT_TRUE(a->isChecked());
  b->click();
  emit chooser.triggerOnSchemeClosed(2, 1);  // same seqNum, other record
  EXPECT_FALSE(a->isChecked());
  EXPECT_TRUE(b->isChecked());
  b->click();  // the open plan's button: unchecked, nothing asked
  EXPECT_FALSE(b->isChecked());
  // The two requests are the first clicks on each button; the click that unchecked the open plan
  // added none.
  EXPECT_EQ(opened.size(), 2);
  chooser.SetSchemeStatus(9, 1, 3);  // not in the list: nothing changes
  EXPECT_EQ(a->GetReviewStatus(), 0);
  chooser.SetSchemeStatus(2, 1, 3);
  EXPECT_EQ(a->GetReviewStatus(), 0);
  EXPECT_EQ(b->GetReviewStatus(), 3);
}

TEST_F(SchemeRecordsTest, FillsHeaderListAndHistoryPageFromTheStore) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    auto window = LoadedWindow();
    SchemeListWidget* page = window->GetSchemeListWidget();
    EXPECT_EQ(window->findChild<QLabel*>("labelCaseNumber")->text(), "ID:MV-1002");
    EXPECT_EQ(window->findChild<QLabel*>("labelPatientAge")->text(),
              language ? QString("31 years old") : QString::fromUtf8("31 岁"));
    const QVector<SchemeListChooseItemWidget*> items = page->GetChooser()->Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->GetRecNum(), 1);
    // The store holds UTC and the label shows local time. Converting the expected value in the
    // same way makes the test hold in every time zone.
    EXPECT_EQ(items[0]->DateLabel()->text(),
              QDateTime::fromString("2026-12-01T09:00:00Z", Qt::ISODate).toLocalTime().toString("yyyy/MM/dd HH:mm"));
    QStringList statuses;
    for (SchemeListChooseItemButton* button : Buttons(page)) statuses << QString::number(button->GetReviewStatus());
    EXPECT_EQ(statuses.join(","), "0,3,2,1,4");
    const QUrl url = page->GetView()->url();
    EXPECT_EQ(url.path(), "/schemeSubmitHistoryWidget");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("caseId"), "1002");
    // The query carries useLanguage for English and leaves it out for Chinese.
    EXPECT_EQ(QUrlQuery(url).hasQueryItem("useLanguage"), language != 0);
    // The page names its verification buttons by recNum and seqNum, so verify-2-3 belongs to plan
    // E, the last one in the store.
    EXPECT_TRUE(RunJs(page->GetView(), "document.getElementById('verify-2-3') !== null").toBool());
    // Copying takes the text after the last ':'.
    window->findChild<QPushButton*>("btnCopy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "MV-1002");
    window->close();
  }
  IniSetting::SetLanguage(1);
}

TEST_F(SchemeRecordsTest, RoleSixSeesOnlyDoctorPassedAndFinalPlans) {
  SetRole(6);
  auto window = LoadedWindow();
  const QVector<SchemeListChooseItemWidget*> items = window->GetSchemeListWidget()->GetChooser()->Items();
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0]->Buttons().isEmpty());  // still listed, without date or buttons
  EXPECT_EQ(items[0]->DateLabel()->text(), "");
  // Of the second submission only plan D remains, with status 1. C was failed by the doctor and E
  // by the expert, so both are left out.
  ASSERT_EQ(items[1]->Buttons().size(), 1);
  EXPECT_EQ(items[1]->Buttons()[0]->GetReviewStatus(), 1);
}

TEST_F(SchemeRecordsTest, FailedRequestsLeaveHeaderEmptyListAndPageAndTheWindowLoaded) {
  Open("1003", 24);
  auto window = LoadedWindow();
  // The flag says that loading has ended, not that it succeeded: both requests for this case are
  // answered with an error.
  EXPECT_TRUE(window->IsSchemeListLoaded());
  EXPECT_EQ(window->findChild<QLabel*>("labelCaseNumber")->text(), "ID:MV-1003");
  EXPECT_TRUE(window->GetSchemeListWidget()->GetChooser()->Items().isEmpty());
  EXPECT_TRUE(RunJs(window->GetSchemeListWidget()->GetView(), "document.getElementById('history') !== null").toBool());
}

TEST_F(SchemeRecordsTest, OpeningAPlanJudgesItWithRetriesAndSignalsInOrder) {
  auto window = LoadedWindow();
  SchemeListWidget* page = window->GetSchemeListWidget();
  // One list collects the signals of the page, the chooser and the web bridge, so that their order
  // relative to each other can be compared.
  QStringList order;
  QObject::connect(page->GetWebCore(), &WebCore::triggerOnSchemeMsgLoad,
                   [&](int, int, QString, bool judge, int) { order << QString("page %1").arg(judge); });
  QObject::connect(page->GetChooser(), &SchemeListChooseWidget::triggerOnSchemeClosed, [&] { order << "uncheck"; });
  QObject::connect(page, &SchemeListWidget::ShowTreatmentPlan,
                   [&](bool remote) { order << QString("show %1").arg(remote); });
  QObject::connect(page, &SchemeListWidget::triggerOnSendRemoteSchemeCreateTime, [&](QString time) { order << time; });
  QObject::connect(page, &SchemeListWidget::existAttachmentAndIPR, [&] { order << "attach"; });
  QObject::connect(page, &SchemeListWidget::UpdateTreantPlayWidget,
                   [&](bool ro) { order << QString("play %1").arg(ro); });
  const QString time =
      QDateTime::fromString("2026-12-02T10:30:00Z", Qt::ISODate).toLocalTime().toString("yyyy/MM/dd HH:mm");
  struct Row {
    int button;
    const char* judgePath;
    bool judge;
  };
  // plan D fails twice, then answers true; plan C always fails.
  const Row rows[] = {{3, "judge/1002/2/2", true}, {2, "judge/1002/2/1", false}};
  for (const Row& row : rows) {
    order.clear();
    const int from = LogSize();
    // The click returns after the judge calls and signals are finished, so the log and the order
    // can be read without waiting.
    Buttons(page)[row.button]->click();
    const QList<QJsonObject> judges = Requests(from, row.judgePath);
    // Three calls are the limit. Plan D gets its answer on the third, while plan C has failed
    // three times by then and counts as judged false. It is still opened, with the same signals in
    // the same order.
    EXPECT_EQ(judges.size(), 3) << row.judgePath;
    EXPECT_EQ(order, (QStringList{QString("page %1").arg(row.judge), "uncheck", "show 1", time, "attach", "play 1"}));
    // The signals above are already in, but the page shows the message only after its own process
    // has handled it, hence the wait.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return SchemeMsg(page->GetView()).contains(row.judge ? "true" : "false"); }, 30000))
        << SchemeMsg(page->GetView()).toStdString();
  }
  // The other buttons went back to unchecked.
  EXPECT_FALSE(Buttons(page)[3]->isChecked());
  EXPECT_TRUE(Buttons(page)[2]->isChecked());
}

TEST_F(SchemeRecordsTest, JudgeRetriesWaitAboutATenthOfASecond) {
  auto window = LoadedWindow();
  const int from = LogSize();
  QElapsedTimer clock;
  clock.start();
  Buttons(window->GetSchemeListWidget())[2]->click();  // three failures
  // Two waits of 100 ms would fall short of this bound, so it also asks for a wait after the last
  // failure. The gaps between the calls are checked separately below.
  EXPECT_GE(clock.elapsed(), 280);
  // Each retry waits on its own: the server saw the three calls a tenth of a
  // second or more apart.
  const QList<QJsonObject> judges = Requests(from, "judge/1002/2/1");
  ASSERT_EQ(judges.size(), 3);
  // Each call is compared with the one before it, by the server's clock. The bound of 90 ms leaves
  // some room below the nominal 100.
  for (int k = 1; k < judges.size(); ++k)
    EXPECT_GE(judges[k].value("atMs").toDouble() - judges[k - 1].value("atMs").toDouble(), 90) << k;
}

TEST_F(SchemeRecordsTest, ASecondClickWhileTheJudgeIsDelayedIsIgnored) {
  auto window = LoadedWindow();
  SchemeListWidget* page = window->GetSchemeListWidget();
  QSignalSpy shown(page, &SchemeListWidget::ShowTreatmentPlan);
  SchemeListChooseItemButton* other = Buttons(page)[0];
  // The click on plan E below keeps processing events while it waits for the judge. After 300 ms
  // of the server's 1000 ms delay this timer therefore fires in the middle of the opening.
  QTimer::singleShot(300, [&] {
    EXPECT_TRUE(page->IsBusy());
    other->click();
    // A click normally checks such a button, so the ignored click has to be undone as well as left
    // without effect.
    EXPECT_FALSE(other->isChecked());
  });
  const int from = LogSize();
  Buttons(page)[4]->click();  // plan E: the judge answers after one second
  EXPECT_EQ(shown.size(), 1);
  // The ignored click on plan A, recNum 1 and seqNum 1, must not have reached the server either.
  EXPECT_TRUE(Requests(from, "judge/1002/1/1").isEmpty());
  EXPECT_FALSE(page->IsBusy());
}

TEST_F(SchemeRecordsTest, ScreenshotsOfTheRecordsAndTheVerificationWindows) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    auto window = LoadedWindow();
    window->resize(1100, 560);
    SchemeListWidget* page = window->GetSchemeListWidget();
    Buttons(page)[1]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !SchemeMsg(page->GetView()).isEmpty(); }, 30000));
    // The message is in the page's document before it is necessarily drawn, so the view gets time
    // to repaint before the grab.
    QTest::qWait(300);
    const QImage shot = window->grab().toImage();
    const QString suffix = language ? "en" : "zh";
    shot.save(QString::fromStdString(molvra::test::OutputDir()) + "/scheme-records-" + suffix + ".png");
    // The list shows both submissions with all three dot colours.
    int purple = 0, green = 0, red = 0;
    // The scan covers the left 260 columns, where the list stands. A pixel counts when each
    // channel is within 12 of the dot's colour, and more than ten are needed so that a few stray
    // pixels do not count as a dot.
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < 260; ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (qAbs(c.red() - 138) < 12 && qAbs(c.green() - 58) < 12 && qAbs(c.blue() - 240) < 12) ++purple;
        if (qAbs(c.red() - 77) < 12 && qAbs(c.green() - 165) < 12 && qAbs(c.blue() - 171) < 12) ++green;
        if (qAbs(c.red() - 234) < 12 && qAbs(c.green() - 46) < 12 && qAbs(c.blue() - 46) < 12) ++red;
      }
    EXPECT_GT(purple, 10);
    EXPECT_GT(green, 10);
    EXPECT_GT(red, 10);
    window->close();

    SchemeReviewFramelessWidget review;
    review.SetReviewInfo(1, 1, "plan A", language ? "expert" : QString::fromUtf8("专家"));
    // show() rather than exec() keeps the window from blocking, so the test can measure and grab
    // it.
    review.show();
    QTest::qWait(100);
    EXPECT_EQ(review.size(), QSize(520, 372));
    EXPECT_EQ(review.findChild<QRadioButton*>("radioBtnPass")->text(),
              language ? QString("Pass") : QString::fromUtf8("通过"));
    const QString path = SaveScreenshot(review, "scheme-review-" + suffix);
    EXPECT_TRUE(QFile::exists(path));
  }
  IniSetting::SetLanguage(1);
}

// Runs after the tests that read the seeded statuses: it marks plan A.
TEST_F(SchemeRecordsTest, VerificationFromThePageSendsTheVerdictAndUpdatesOnlyThatPlan) {
  struct Row {
    int caseStatus;
    const char* radio;
    const char* path;
    int isPass;
    int statusAfter;
  };
  // Each row verifies plan A (recNum 1, seqNum 1) once.
  const Row rows[] = {{24, "radioBtnPass", "expertAudit", 0, 3}, {27, "radioBtnNotPass", "doctorAudit", 1, 2}};
  for (const Row& row : rows) {
    Open("1002", row.caseStatus);
    auto window = LoadedWindow();
    SchemeListWidget* page = window->GetSchemeListWidget();
    QStringList before;
    for (SchemeListChooseItemButton* button : Buttons(page)) before << button->text();
    boxes_.clear();
    // Taken after the window has loaded, so that the history request of the loading itself is not
    // mistaken for the reload awaited below.
    int from = LogSize();
    if (row.caseStatus == 27) {
      // The first doctor verdict fails (scripted): the warning names the
      // server's text, the window stays, a second confirm sends it again.
      WhenReviewRuns([&](SchemeReviewFramelessWidget* review) {
        // The line break in the remark checks that it reaches the server unchanged within the JSON
        // body.
        Choose(review, row.radio, "ok\nfine");
        Confirm(review);
        EXPECT_TRUE(review->isVisible());
        ASSERT_EQ(boxes_.size(), 1);
        // "warning: " has nine characters, so a longer text means that a message follows it.
        EXPECT_TRUE(boxes_[0].startsWith("warning: ") && boxes_[0].size() > 9) << boxes_[0].toStdString();
        Confirm(review);
      });
    } else {
      WhenReviewRuns([&](SchemeReviewFramelessWidget* review) {
        EXPECT_EQ(review->Title(), "verfication expert");
        Choose(review, row.radio, "ok\nfine");
        Confirm(review);
      });
    }
    // The answer to the window has to be arranged before this click, because the window's own
    // event loop may already run while the script call is waiting.
    RunJs(page->GetView(), "document.getElementById('verify-1-1').click()");
    // The page asks for its history again after an accepted verdict, so this request shows that
    // the verdict has gone through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Requests(from, "historyTpList").isEmpty(); }, 30000));
    const QList<QJsonObject> puts = Requests(from, row.path);
    // For the doctor this makes two requests, the scripted failure and the repeat. Both must carry
    // the same body, so the failure may not lose the choice or the remark.
    ASSERT_EQ(puts.size(), row.caseStatus == 27 ? 2 : 1);
    for (const QJsonObject& put : puts) {
      EXPECT_EQ(put.value("method").toString(), "PUT");
      EXPECT_EQ(
          QJsonDocument::fromJson(put.value("body").toString().toUtf8()).object(),
          (QJsonObject{
              {"caseId", "1002"}, {"recNum", 1}, {"seqNum", 1}, {"isPass", row.isPass}, {"message", "ok\nfine"}}));
    }
    EXPECT_TRUE(boxes_.contains("Success: The plan has been completed with expert review"))
        << boxes_.join("|").toStdString();
    QStringList after;
    for (SchemeListChooseItemButton* button : Buttons(page)) after << button->text();
    // Only the entry of plan A is replaced in the expected list. Comparing the whole list then
    // also proves that the other four buttons kept their text.
    before[0] = SchemeListChooseItemButton::StatusText(row.statusAfter);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Buttons(page)[0]->GetReviewStatus(), row.statusAfter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return SchemeMsg(page->GetView()).contains("\"judge\":false"); }, 30000));
    window->close();
  }
}

TEST_F(SchemeRecordsTest, TheVerificationWindowRefusesAMissingChoiceAndAStatusThatTakesNoVerdict) {
  SchemeReviewFramelessWidget review;
  review.SetReviewInfo(1, 2, "plan B", "expert");
  const int from = LogSize();
  int result = -1;
  // exec() blocks below, so the steps to take inside the window are arranged first.
  WhenModal([&] {
    Confirm(&review);  // no verdict yet
    EXPECT_EQ(boxes_, QStringList{"warning: please select the verifcation result"});
    EXPECT_TRUE(review.isVisible());
    Choose(&review, "radioBtnNotPass", "");
    // The second choice replaces the first, as the radio buttons exclude each other. The verdict
    // is then 0, which stands for passed.
    Choose(&review, "radioBtnPass", "");
    EXPECT_EQ(review.GetReviewWidget()->Verdict(), 0);
    // The status changes while the window is open, so it has to be checked at confirmation. The
    // window then closes as rejected and sends no verdict.
    CurrentCaseStore::GetInstance().SetCaseStatus(25);
    Confirm(&review);
  });
  result = review.exec();
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(boxes_.last(), "warning: the case status does not allow verification");
  EXPECT_TRUE(Requests(from, "Audit").isEmpty());
  IniSetting::SetLanguage(0);
  SchemeReviewFramelessWidget chinese;
  chinese.SetReviewInfo(1, 2, "plan B", "");
  EXPECT_EQ(chinese.Title(), QString::fromUtf8("方案评审"));
  IniSetting::SetLanguage(1);
}

TEST_F(SchemeRecordsTest, TheBridgeOpensNothingForUnknownPlansForeignPagesOrOtherStatuses) {
  auto window = LoadedWindow();
  SchemeListWidget* page = window->GetSchemeListWidget();
  WebCore* core = page->GetWebCore();
  bool opened = false;
  // Arms a check that notes a verification window and closes it at once; otherwise the bridge call
  // that opened it would not return. It has to be armed again before each call.
  const auto watch = [&] {
    WhenModal([&] {
      if (auto* review = qobject_cast<SchemeReviewFramelessWidget*>(QApplication::activeModalWidget())) {
        opened = true;
        review->done(0);
      }
    });
  };
  watch();
  core->on_reviewScheme(7, 1, "plan Z", "expert");  // not in the records
  // Leaves time for the armed check to run before its result is read.
  QTest::qWait(50);
  EXPECT_FALSE(opened);
  CurrentCaseStore::GetInstance().SetCaseStatus(25);
  watch();
  // The plan is a known one this time, so the case status 25 is the only thing that keeps the
  // window from opening.
  core->on_reviewScheme(1, 1, "plan A", "expert");
  QTest::qWait(50);
  EXPECT_FALSE(opened);
  // The status is put back, so that the remaining calls are not refused because of it.
  CurrentCaseStore::GetInstance().SetCaseStatus(24);
  // A role name is text, never markup.
  QString title;
  WhenModal([&] {
    auto* review = qobject_cast<SchemeReviewFramelessWidget*>(QApplication::activeModalWidget());
    ASSERT_NE(review, nullptr);
    title = review->Title();
    auto* label = review->findChild<QLabel*>("TxtTitle");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    review->done(0);
  });
  core->on_reviewScheme(1, 1, "plan A", "<b>x</b>");
  EXPECT_EQ(title, "verfication <b>x</b>");
  // Once the view shows another page the bridge is closed.
  page->GetView()->load(QUrl("about:blank"));
  // Loading is asynchronous and the old page stays in place for a while. Calling the bridge before
  // the view has really changed would still open the window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !CasePage::ShowsCasePages(page->GetView()); }, 30000));
  opened = false;
  watch();
  core->on_reviewScheme(1, 1, "plan A", "expert");
  QTest::qWait(50);
  EXPECT_FALSE(opened);
}

TEST_F(SchemeRecordsTest, TheRecordsWindowKeepsItsFlagUntilClosed) {
  struct Row {
    int language;
    const char* title;
  };
  const Row rows[] = {{1, "submission records"}, {0, "提交记录"}};
  for (const Row& row : rows) {
    IniSetting::SetLanguage(row.language);
    SchemeListFramelessWidget window;
    EXPECT_EQ(window.Title(), QString::fromUtf8(row.title));
    EXPECT_EQ(window.size(), QSize(640, 560));
    // The flag is false in a new window and becomes true through LoadSchemeList, not through
    // construction.
    EXPECT_FALSE(window.IsSchemeListLoaded());
  }
  IniSetting::SetLanguage(1);
  Open("1003", 24);  // its requests fail
  auto window = LoadedWindow();
  EXPECT_TRUE(window->IsSchemeListLoaded());
  window->showMinimized();
  EXPECT_TRUE(window->IsSchemeListLoaded());
  window->close();
  // Minimizing keeps the flag but closing clears it, even though the window object still exists.
  EXPECT_FALSE(window->IsSchemeListLoaded());
}
