// The case server's web pages inside the program, against the local case
// server's pages listener: addresses, the bridge object, the token only on
// the server's own requests, navigation and downloads per host, and the
// production and option dialogs.
#include <QApplication>
#include <algorithm>
#include <QDialog>
#include <functional>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "CurrentCaseStore.h"
#include "cases/CasePage.h"
#include "cases/CasePageUrl.h"
#include "cases/ConfirmForProductionFramelessWidget.h"
#include "cases/CreateOptionFramelessWidget.h"
#include "cases/PhotoPreviewRefactorWidget.h"
#include "cases/RapidCaseCreationWidget.h"
#include "cases/SchemeReportWidget.h"
#include "cases/SubmitForProductionFramelessWidget.h"
#include "cases/WebCore.h"
#include "cases/tests/CaseListFixture.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "widgets/tests/WidgetTestUtil.h"

namespace {

// These tests load the case server's web pages into the program's windows and dialogs and check
// both sides of the connection. RunJs drives a page from inside, the page calls the program
// through its "core" object, and the results are read from signals, dialog results, window state
// and the server's request log. WaitReady has to succeed before a script uses "core", because the
// channel comes up only after the page has loaded. Modal dialogs go through RunModal, which runs
// the test steps inside the dialog's own event loop. The server, its store and its log are shared
// by the whole suite, so tests count requests from a log position they take first.
QVariant RunJs(QWebEngineView* view, const QString& code) {
  QVariant result;
  bool done = false;
  view->page()->runJavaScript(code, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  // The script's answer arrives through the event loop, so it has to be kept running here. If none
  // comes within 10 seconds the result stays an invalid QVariant, which compares unequal to any
  // expected text.
  QTest::qWaitFor([&] { return done; }, 10000);
  return result;
}

// The page has loaded and its channel to the program is up.
bool WaitReady(QWebEngineView* view) {
  // The body can still be missing while the page loads, hence the test for it in the script. Until
  // the page sets data-ready to "1" the answer is null or another value, and the question is asked
  // again for up to 30 seconds.
  return QTest::qWaitFor(
      [&] { return RunJs(view, "document.body ? document.body.getAttribute('data-ready') : null") == "1"; }, 30000);
}

// Runs `body` once the dialog's modal loop has started and ends the dialog
// with -1 should `body` stop early; the dialog's result.
int RunModal(QDialog& dialog, std::function<void()> body) {
  // Has to be arranged before exec(), which returns only once the dialog has ended.
  WhenModal([&dialog, body] {
    body();
    // A failed ASSERT in `body` returns only from the lambda and would leave exec() waiting for
    // good. The -1 also differs from the 0 and 1 that the tests expect, so an early stop can't
    // pass as a normal close.
    if (dialog.isVisible()) dialog.done(-1);
  });
  return dialog.exec();
}

// Every test starts logged in, with "9" as the current case, against one server whose store holds
// the cases "9" and "17".
class CasePagesTest : public CaseServerSuite<CaseListTest> {
 protected:
  static void SetUpTestSuite() {
    // Static, so that the folder is still there when the tests run; the server works on it long
    // after this function has returned.
    static QTemporaryDir store;
    StartForSuite([](CaseServerProcess& server) {
      if (!WriteSyncStore(store.path(), {})) return false;
      QJsonArray cases;
      for (const char* id : {"9", "17"})
        cases.append(QJsonObject{
            {"caseId", id},
            {"caseAliasId", QString("MV-") + id},
            {"caseStatus", 30},
            {"files", QJsonArray()},
            {"schemes", QJsonArray{QJsonObject{{"schemeName", "plan A"}, {"updateTime", "2026-12-01T09:00:00Z"}}}}});
      // Opening with WriteOnly empties the file first, so it holds just the two cases above.
      QFile file(store.path() + "/cases.json");
      if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(cases).toJson()) <= 0) return false;
      // Writes the buffered data out before the server starts on this folder.
      file.close();
      // Submitting a case gets a fixed success reply and so leaves the store unchanged; all other
      // requests pass through to the store.
      return server.StartStore(store.path(), R"({"rules":[
               {"method":"POST","path":"/case/caseStatus/submitMyCase/*","body":{"code":0}},
               {"method":"*","path":"/*","passThrough":true}]})");
    });
  }
  void SetUp() override {
    CaseListTest::SetUp();
    PointSettingsAtServer();
    ASSERT_FALSE(LoginToSyncStore().isEmpty());
    // LoadImageView and LoadSchemeReport take no case id, so the current case has to be set before
    // a test calls them.
    CurrentCaseStore::GetInstance().SetCaseId("9");
  }
  void TearDown() override {
    // The choosers set by the tests hold references to local variables of the test, so none may
    // stay installed after it.
    CasePage::SetSaveChooser(nullptr);
    CaseListTest::TearDown();
  }
  QString Base() const { return QString("http://127.0.0.1:%1/").arg(Server().PagesPort()); }
  // Requests of the pages listener since `from`: "path auth".
  static QStringList PageRequests(int from) {
    QStringList out;
    // The log covers all listeners of the server. `from` is a position in the whole log, as
    // LogSize() gives it, not a count of page requests.
    const QList<QJsonObject> log = Server().RequestLog();
    for (int i = from; i < log.size(); ++i)
      if (log[i].value("listener").toString() == "pages")
        out << log[i].value("path").toString() + " " + log[i].value("auth").toString();
    return out;
  }
  static int LogSize() { return Server().RequestLog().size(); }
};

}  // namespace

TEST_F(CasePagesTest, PageAddressesInBothLanguages) {
  struct Row {
    int language;
    QString page;
    QList<QPair<QString, QString>> query;
    QString expected;
  };
  // English adds useLanguage=en after the page's own values, while Chinese adds nothing. The
  // values keep the order in which they were given.
  const Row rows[] = {
      {1, "createCase", {}, "createCase?useLanguage=en"},
      {0, "createCase", {}, "createCase"},
      {0,
       "createCase",
       {{"currentCaseId", "88"}, {"restartCaseId", "88"}},
       "createCase?currentCaseId=88&restartCaseId=88"},
      {1, "schemeReportInfo", {{"caseId", "17"}}, "schemeReportInfo?caseId=17&useLanguage=en"},
      {0, "imageViewWidget", {{"caseId", "31"}}, "imageViewWidget?caseId=31"},
      {1,
       "submitForProductionWidget",
       {{"caseId", "9"}, {"doctorId", "12"}},
       "submitForProductionWidget?caseId=9&doctorId=12&useLanguage=en"},
      {0,
       "alignerCreateWidget",
       {{"caseId", "9"}, {"batchNumber", "2"}, {"patientNamePy", "abc"}},
       "alignerCreateWidget?caseId=9&batchNumber=2&patientNamePy=abc"},
      {0, "createCaseOption", {{"caseId", "9"}, {"independentWin", "1"}}, "createCaseOption?caseId=9&independentWin=1"},
      // A value holding "&" stays one value.
      {0, "confirmForProduction", {{"caseId", "9&x=1"}}, "confirmForProduction?caseId=9%26x%3D1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected.toStdString());
    IniSetting::SetLanguage(row.language);
    // The full text checks the encoding, and reading each value back checks that it survives:
    // "9&x=1" is written as 9%26x%3D1 and is still one value when decoded.
    const QUrl url = CasePageUrl(row.page, row.query);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), Base() + row.expected);
    for (const auto& item : row.query)
      EXPECT_EQ(QUrlQuery(url).queryItemValue(item.first, QUrl::FullyDecoded), item.second);
  }
  // Back to English, because addresses expected by other tests contain useLanguage=en.
  IniSetting::SetLanguage(1);
}

TEST_F(CasePagesTest, CreationPageEndsInTheCaseListAndItsButtonsGoHome) {
  RapidCaseCreationWidget window;
  QSignalSpy list(&window, &RapidCaseCreationWidget::ShowPatientList);
  QSignalSpy home(&window, &RapidCaseCreationWidget::ShowHomePage);
  // One id fills both currentCaseId and restartCaseId, as the address below shows.
  window.LoadRestartCasePage("17");
  window.show();
  ASSERT_TRUE(WaitReady(window.GetView()));
  EXPECT_EQ(window.GetView()->url().toString(QUrl::FullyEncoded),
            Base() + "createCase?currentCaseId=17&restartCaseId=17&useLanguage=en");
  RunJs(window.GetView(), "core.on_widgetClose()");
  // The page's call reaches the program asynchronously, so the signal has to be waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.size() == 1; }, 30000));
  EXPECT_TRUE(home.isEmpty());
  EXPECT_FALSE(window.isVisible());
  // Each button hides the window, so it is shown again for the next one. Two clicks give two home
  // signals, and the list signal stays at the one from the page.
  for (const char* button : {"closeBtn", "returnHomeBtn"}) {
    window.show();
    window.findChild<QPushButton*>(button)->click();
    EXPECT_FALSE(window.isVisible()) << button;
  }
  EXPECT_EQ(home.size(), 2);
  EXPECT_EQ(list.size(), 1);
}

TEST_F(CasePagesTest, TokenGoesOnlyToThePagesAndIsReadForEachRequest) {
  CaseServerProcess other;
  ASSERT_TRUE(other.StartScripted(R"({"rules":[{"method":"GET","path":"/probe*","body":{"code":0}}]})"));
  PhotoPreviewRefactorWidget window;
  // Taken before loading, so that the request for the page itself is counted too.
  const int from = LogSize();
  window.LoadImageView();
  window.show();
  ASSERT_TRUE(WaitReady(window.GetView()));
  // The five are the page, the channel script and the three photos. The page can report ready
  // before all its images have been requested.
  ASSERT_TRUE(QTest::qWaitFor([&] { return PageRequests(from).size() >= 5; }, 30000));
  const QStringList sent = PageRequests(from);
  for (const QString& request :
       {"/imageViewWidget valid", "/qwebchannel.js valid", "/photos/9/1.svg valid", "/photos/9/3.svg valid"})
    EXPECT_TRUE(sent.contains(request)) << request.toStdString() << "\n" << sent.join("\n").toStdString();
  // An image of another server: sent, without the token.
  RunJs(window.GetView(), QString("new Image().src = 'http://127.0.0.1:%1/probe.png'").arg(other.Port()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !other.RequestLog().isEmpty(); }, 30000));
  // The other server has the same host address and differs only by its port, so the host name
  // alone must not decide who gets the token.
  EXPECT_EQ(other.RequestLog().first().value("auth").toString(), "none");
  // The token is read anew for every request.
  const QString token = NetworkRequestFrame::GetLoginToken();
  // Replaces the token while the page stays open. The log entry "invalid" then proves that the new
  // value was sent and not one kept from loading.
  NetworkRequestFrame::SetLoginToken("not-a-token");
  int before = LogSize();
  // The changing n makes each address new, so the browser cache can't answer in place of the
  // server. The logged path leaves the query out.
  RunJs(window.GetView(), "new Image().src = '/photos/9/2.svg?n=1'");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !PageRequests(before).isEmpty(); }, 30000));
  EXPECT_EQ(PageRequests(before), QStringList{"/photos/9/2.svg invalid"});
  NetworkRequestFrame::SetLoginToken(token);
  before = LogSize();
  RunJs(window.GetView(), "new Image().src = '/photos/9/2.svg?n=2'");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !PageRequests(before).isEmpty(); }, 30000));
  EXPECT_EQ(PageRequests(before), QStringList{"/photos/9/2.svg valid"});
}

TEST_F(CasePagesTest, NoLinkLeavesTheServerAndNoOtherPageReachesTheBridge) {
  CaseServerProcess other;
  // Answers any GET, so an empty log below means that the navigation was stopped before a request
  // went out.
  ASSERT_TRUE(other.StartScripted(R"({"rules":[{"method":"GET","path":"/*","bodyText":"<p>elsewhere</p>"}]})"));
  CreateOptionFramelessWidget dialog;
  dialog.LoadCreateCaseOption("9");
  dialog.show();
  ASSERT_TRUE(WaitReady(dialog.GetView()));
  const QUrl page = dialog.GetView()->url();
  RunJs(dialog.GetView(), QString("location.href = 'http://127.0.0.1:%1/away'").arg(other.Port()));
  // A refused navigation gives no signal to wait for, so the test allows a fixed time in which a
  // request would have shown up.
  QTest::qWait(1500);
  EXPECT_EQ(dialog.GetView()->url(), page);
  EXPECT_TRUE(other.RequestLog().isEmpty());
  // A page that is not the server's cannot call the program.
  dialog.GetView()->setUrl(QUrl("about:blank"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetView()->url() == QUrl("about:blank"); }, 30000));
  const QSize size = dialog.size();
  // Calls the bridge object directly, with a foreign address in the view. On the server's own page
  // option 0 would ask for 480 by 240; here the size must not change.
  dialog.GetWebCore()->on_optionChange(0);
  EXPECT_EQ(dialog.size(), size);
}

TEST_F(CasePagesTest, OptionPageResizesAndSubmitsOnlyItsOwnCase) {
  CreateOptionFramelessWidget dialog;
  dialog.LoadCreateCaseOption("9");
  // Declared outside the lambda because it is checked after the dialog has closed.
  QStringList submits;
  const int result = RunModal(dialog, [&] {
    ASSERT_TRUE(WaitReady(dialog.GetView()));
    // Option 0 gives the low dialog, and 1 and 5 both give the high one.
    for (const auto& [option, size] : {std::pair<int, QSize>{0, {480, 240}}, {1, {480, 360}}, {5, {480, 360}}}) {
      RunJs(dialog.GetView(), QString("core.on_optionChange(%1)").arg(option));
      // The wait's own result is not needed, since the comparison after it reports a size that
      // never came.
      QTest::qWaitFor([&] { return dialog.size() == size; }, 3000);
      EXPECT_EQ(dialog.size(), size) << option;
    }
    const int before = LogSize();
    // Both calls must be ignored: the first names a case the dialog was not opened for, the second
    // passes -1 as its second value.
    RunJs(dialog.GetView(), "core.on_submitToDesign('10', 2, 7)");
    RunJs(dialog.GetView(), "core.on_submitToDesign('9', -1, 7)");
    // Gives a wrongly sent request time to reach the log before the paths are collected.
    QTest::qWait(500);
    for (const QJsonObject& entry : Server().RequestLog().mid(before)) submits << entry.value("path").toString();
    EXPECT_TRUE(dialog.isVisible());
    // The accepted call puts its three values into the path as /9/2/7 and closes the dialog with
    // 1.
    RunJs(dialog.GetView(), "core.on_submitToDesign('9', 2, 7)");
    QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000);
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(submits.filter("submitMyCase").isEmpty()) << submits.join("\n").toStdString();
  EXPECT_TRUE(Server().RequestLog().last().value("path").toString() == "/case/caseStatus/submitMyCase/9/2/7");
}

TEST_F(CasePagesTest, ProductionSheetFollowsThePageAndDownloadsForItsHostOnly) {
  SubmitForProductionFramelessWidget dialog;
  PhotoPreviewRefactorWidget photos;  // a second host with downloads of its own
  photos.LoadImageView();
  QTemporaryDir saved;
  QList<QPair<QWidget*, QString>> asked;
  // Stands in for the file dialog, which would block the test, and records which window asked and
  // with what caption.
  CasePage::SetSaveChooser([&](QWidget* parent, const QString& caption, const QString&) {
    asked << qMakePair(parent, caption);
    return saved.path() + "/sheet.txt";
  });
  // "abc" is not part of the first address; it is kept and appears as patientNamePy once the sheet
  // is opened.
  dialog.LoadSubmitForProduction("9", 12, "abc");
  const int result = RunModal(dialog, [&] {
    ASSERT_TRUE(WaitReady(dialog.GetView()));
    EXPECT_EQ(dialog.GetView()->url().toString(QUrl::FullyEncoded),
              Base() + "submitForProductionWidget?caseId=9&doctorId=12&useLanguage=en");
    // Title page 0 belongs to the first page and 1 to the sheet, so this number tells whether the
    // dialog has moved on.
    EXPECT_EQ(dialog.TitlePage(), 0);
    // Another case's sheet, or a batch that is no number, is not shown.
    RunJs(dialog.GetView(), "core.on_alignerCreateShow({caseId: '10', batchNumber: 2})");
    RunJs(dialog.GetView(), "core.on_alignerCreateShow({caseId: '9', batchNumber: '2&x=y'})");
    QTest::qWait(500);
    EXPECT_EQ(dialog.TitlePage(), 0);
    RunJs(dialog.GetView(), "document.getElementById('produce').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.TitlePage() == 1; }, 30000));
    // Wait for the new path before asking for readiness, because the page being left still has its
    // data-ready mark and would satisfy WaitReady at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetView()->url().path() == "/alignerCreateWidget"; }, 30000));
    ASSERT_TRUE(WaitReady(dialog.GetView()));
    EXPECT_EQ(dialog.GetView()->url().toString(QUrl::FullyEncoded),
              Base() + "alignerCreateWidget?caseId=9&batchNumber=1&patientNamePy=abc&useLanguage=en");
    dialog.findChild<QPushButton*>("btnDownload")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(saved.path() + "/sheet.txt"); }, 30000));
    // Leaves time for a second question from the other host, which the count of 1 below would
    // catch.
    QTest::qWait(300);
    // The sheet's title bar closes with 1.
    const auto closes = dialog.findChildren<QPushButton*>("btnClose");
    // Both title bars have a button of this name, and only the one on show may be clicked.
    for (QPushButton* close : closes)
      if (close->isVisible()) close->click();
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(asked.size(), 1);
  // The parent must be this dialog, although the photo window could have handled the download as
  // well.
  EXPECT_EQ(asked[0].first, &dialog);
  EXPECT_EQ(asked[0].second, "download production sheet");
  QFile sheet(saved.path() + "/sheet.txt");
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  EXPECT_TRUE(sheet.readAll().contains("case 9"));

  // The first page's title bar closes with 0.
  ConfirmForProductionFramelessWidget confirm;
  confirm.LoadConfirmForProduction("9", "abc");
  // The expected 0 can come only from the title bar, since a body that stops early ends the dialog
  // with -1.
  EXPECT_EQ(RunModal(confirm,
                     [&] {
                       ASSERT_TRUE(WaitReady(confirm.GetView()));
                       for (QPushButton* close : confirm.findChildren<QPushButton*>("btnClose"))
                         if (close->isVisible()) close->click();
                     }),
            0);
}

TEST_F(CasePagesTest, PhotoDownloadAsksItsOwnHostOnceAndACancelSavesNothing) {
  PhotoPreviewRefactorWidget first, second;
  // Loading repeatedly must not add another download handler each time, or the single click below
  // would ask three times.
  for (int i = 0; i < 3; ++i) first.LoadImageView();
  second.LoadImageView();
  first.show();
  ASSERT_TRUE(WaitReady(first.GetView()));
  QList<QPair<QWidget*, QString>> asked;
  CasePage::SetSaveChooser([&](QWidget* parent, const QString& caption, const QString&) {
    asked << qMakePair(parent, caption);
    // An empty path is what the chooser returns when the user cancels.
    return QString();  // cancelled
  });
  RunJs(first.GetView(), "document.getElementById('download1').click()");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 30000));
  // Waits on after the first question so that a repeated one, from this window or the second,
  // would be counted.
  QTest::qWait(500);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].first, &first);
  EXPECT_EQ(asked[0].second, "Save File");
  // No menu on a right click in the report or the photos.
  SchemeReportWidget report;
  EXPECT_EQ(report.GetView()->contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_EQ(first.GetView()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(CasePagesTest, ScreenshotsOfThePageHostsInBothLanguages) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    const QString suffix = language ? "_en" : "_zh";
    SchemeReportWidget report;
    report.resize(890, 640);
    report.LoadSchemeReport();
    report.show();
    ASSERT_TRUE(WaitReady(report.GetView()));
    EXPECT_EQ(RunJs(report.GetView(), "document.querySelectorAll('#plans tr').length").toInt(), 2);
    // Ready means loaded, not yet drawn, so the picture is taken a little later.
    QTest::qWait(300);
    SaveScreenshot(report, "case_page_report" + suffix);
    CreateOptionFramelessWidget option;
    option.LoadCreateCaseOption("9");
    option.show();
    ASSERT_TRUE(WaitReady(option.GetView()));
    QTest::qWait(300);
    SaveScreenshot(option, "case_page_option" + suffix);
    // The title bar's grey band above the white page.
    const QImage image = option.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 20), QColor("#F4F4F4"));
  }
  IniSetting::SetLanguage(1);
}

TEST_F(CasePagesTest, CreationPageAddsACaseWithItsScansToTheStore) {
  RapidCaseCreationWidget window;
  QSignalSpy list(&window, &RapidCaseCreationWidget::ShowPatientList);
  // The empty id opens the page for a new case.
  window.LoadCreateCasePage(QString());
  window.show();
  ASSERT_TRUE(WaitReady(window.GetView()));
  // What the form sends when the user fills it in and presses "create".
  RunJs(window.GetView(),
        "var form = document.getElementById('form');"
        "var data = new FormData(form);"
        "data.set('patientName', 'Li Lei');"
        "data.set('upper', new Blob(['solid upper\\nendsolid\\n']), 'u.stl');"
        "data.set('lower', new Blob(['solid lower\\nendsolid\\n']), 'l.stl');"
        "fetch('/createCase/submit', {method: 'POST', body: data}).then(function (r) { return r.json(); })"
        ".then(function (j) { if (j.code === 0) core.on_widgetClose(); });");
  // The script calls on_widgetClose only when the reply's code is 0, so this signal also tells
  // that the server accepted the case.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.size() == 1; }, 30000));
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  // Reads the result back through the program's own client instead of the page. The first page of
  // 20 has room for the two prepared cases and the new one.
  ASSERT_TRUE(front->Request("case/caseInfo/myCaseList/1/20?queryParam=", REQUEST_GET));
  int page = 0, pages = 0, total = 0;
  const QList<PatientListData> rows = GenerateJson::ParseCaseList(front->GetReplyData(), page, pages, total);
  // Searched by name, because the test doesn't know which id the new case was given.
  const auto created =
      std::find_if(rows.begin(), rows.end(), [](const PatientListData& row) { return row.patientName == "Li Lei"; });
  ASSERT_NE(created, rows.end());
  // The prepared cases have status 30, so 8 also tells the new case from them.
  EXPECT_EQ(created->caseStatus, 8);
  ASSERT_TRUE(front->Request("case/client/getPcFiles/" + created->caseId, REQUEST_GET));
  const QByteArray files = front->GetReplyData();
  // Only the start of each key is compared: the case id, the file name and the number 1 or 2. What
  // follows is left open.
  for (const QString& key : {created->caseId + "/s0.stl-1-", created->caseId + "/x0.stl-2-"})
    EXPECT_TRUE(files.contains(key.toUtf8())) << files.toStdString();
}

TEST_F(CasePagesTest, ScreenshotsOfTheWindowsAndDialogs) {
  for (int language : {1, 0}) {
    IniSetting::SetLanguage(language);
    const QString suffix = language ? "_en" : "_zh";
    RapidCaseCreationWidget creation;
    creation.LoadCreateCasePage("9");
    creation.show();
    ASSERT_TRUE(WaitReady(creation.GetView()));
    QTest::qWait(300);
    SaveScreenshot(creation, "case_page_creation" + suffix);
    // The page sits in the white frame below the home band.
    const QImage shot = creation.grab().toImage();
    // A point well inside the window, where the page's white area is expected.
    EXPECT_EQ(shot.pixelColor(700, 500), QColor(Qt::white));
    PhotoPreviewRefactorWidget photos;
    photos.resize(910, 700);
    photos.LoadImageView();
    photos.show();
    ASSERT_TRUE(WaitReady(photos.GetView()));
    // One image element for each of the three photos.
    EXPECT_EQ(RunJs(photos.GetView(), "document.images.length").toInt(), 3);
    QTest::qWait(300);
    SaveScreenshot(photos, "case_page_photos" + suffix);
    SubmitForProductionFramelessWidget submit;
    submit.LoadSubmitForProduction("9", 12, "abc");
    // Shown without exec(), since only its picture and size are needed and nothing waits for a
    // result.
    submit.show();
    ASSERT_TRUE(WaitReady(submit.GetView()));
    QTest::qWait(300);
    SaveScreenshot(submit, "case_page_production" + suffix);
    EXPECT_EQ(submit.size(), QSize(1280, 800));
  }
  // Leaves English set for whatever runs next.
  IniSetting::SetLanguage(1);
}
