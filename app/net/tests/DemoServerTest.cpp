// The local case server's demo mode through the program's own front and
// parsers, and what reaches the logs on the way.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <QUrlQuery>
#include <QTemporaryDir>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

namespace {

// Wrong tries that end a check code.
constexpr int kWrongTries = 5;

// Tests on this fixture share one demo server, so objects, file records and the user's icon
// written by one test are still there in the next. A new test must not add file records to case
// 1003 or files to case 1001, whose counts are checked here.
class DemoServerTest : public CaseServerSuite<::testing::Test> {
 protected:
  // Runs once, before the first test of the suite. The lambda only picks the demo start; a failing
  // start is reported through StartForSuite.
  static void SetUpTestSuite() {
    StartForSuite([](CaseServerProcess& server) { return server.StartDemo(); });
  }
  void SetUp() override {
    // Done before each test, since other suites in this program point the same settings at servers
    // of their own.
    PointSettingsAtServer();
    // Language 1 selects the English error texts, which the tests compare word for word, such as
    // "invalid Token".
    IniSetting::SetLanguage(1);
    // A request that hangs then fails after 5 seconds; TearDown puts 60 seconds back, because the
    // timeout is static and would carry over to other suites.
    NetworkRequestFrame::SetRequestTimeoutMs(5000);
  }
  void TearDown() override { NetworkRequestFrame::SetRequestTimeoutMs(60000); }

  // Logs in as the sample user; returns the token.
  QString Login(const QString& password) {
    // A refused login returns a null string and leaves the token set before in place, so callers
    // check the result with isEmpty().
    if (!front_->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson("demo", password, false)))
      return QString();
    const QString token = GenerateJson::ParseToken(front_->GetReplyData());
    // The token is static as well: later requests use it until the next SetLoginToken, even in
    // another test. Tests that need a session therefore log in themselves.
    NetworkRequestFrame::SetLoginToken(token);
    return token;
  }

  // The one shared instance. GetReplyData and GetErrorMessage speak of the latest request, so read
  // them before sending the next one.
  NetworkRequestFrame* front_ = NetworkRequestFrame::GetInstance();
};

TEST_F(DemoServerTest, LoginExchangeLeavesNoSecretInAnyLog) {
  QString token;
  QString programLog;
  {
    // The capture lives only for this block. Its text is copied out at the end of the block, so
    // that the checks below can use it together with the server's own records.
    LogCapture log;
    token = Login("demo1234");
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(front_->Request(ServerApi::kSysUser, REQUEST_GET));
    const UserInfo user = GenerateJson::ParseUserInfo(front_->GetReplyData());
    EXPECT_EQ(user.account, "demo");
    EXPECT_EQ(user.userName, "Demo Designer");
    ASSERT_TRUE(front_->Request(ServerApi::kSysUserView, REQUEST_GET));
    const auto permissions = GenerateJson::ParseDataStringList(front_->GetReplyData());
    EXPECT_NE(std::find(permissions.begin(), permissions.end(), "newCaseBtn"), permissions.end());
    programLog = log.Text();
  }
  // Without this check an empty capture would pass the searches below, which only look for what
  // must be absent.
  EXPECT_TRUE(programLog.contains("login/token"));  // the exchange was logged
  QString requestLog;
  for (const QJsonObject& entry : Server().RequestLog()) requestLog += QJsonDocument(entry).toJson();
  const QString serverOutput = QString::fromUtf8(Server().Output());
  // Three places are searched: the program's log, the server's record of requests and what the
  // server process printed. Neither the password nor the token it was exchanged for may be in
  // them.
  for (const QString& text : {programLog, requestLog, serverOutput}) {
    EXPECT_FALSE(text.contains("demo1234"));
    EXPECT_FALSE(text.contains(token));
  }
}

TEST_F(DemoServerTest, WrongPasswordIsRefusedWithTheServersCode) {
  EXPECT_TRUE(Login("wrong").isEmpty());
  // The flag tells a refusal by the server from other kinds of failed request, so an unreachable
  // server does not pass this test.
  EXPECT_EQ(front_->GetResultFlag(), REQUEST_RESULT_SERVER_ERROR);
  EXPECT_EQ(front_->GetErrorMessage(), GenerateJson::GetErrorMessage(101012));
  EXPECT_FALSE(
      front_->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson("nobody", "x", false)));
  EXPECT_EQ(front_->GetErrorMessage(), "this account does not exist");
}

TEST_F(DemoServerTest, ListsTheSampleCases) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  // ParseCaseList fills these three from the reply; total is the count the server reports, checked
  // apart from the number of parsed rows.
  int page = 0, pages = 0, total = 0;
  ASSERT_TRUE(front_->Request(ServerApi::CaseListPath(ServerApi::kMyCaseList, 1, 10, "", ""), REQUEST_GET));
  auto cases = GenerateJson::ParseCaseList(front_->GetReplyData(), page, pages, total);
  EXPECT_EQ(total, 5);
  // ASSERT stops the test here, because the index reads that follow would go out of range on a
  // shorter list.
  ASSERT_EQ(cases.size(), 5);
  EXPECT_EQ(cases[0].caseId, "1001");
  EXPECT_EQ(cases[0].patientNamePy, "LWE");

  // The statuses are given as a comma-separated list. "24,8" keeps two of the five sample cases,
  // one with status 24 and one with status 8.
  ASSERT_TRUE(front_->Request(ServerApi::CaseListPath(ServerApi::kMyCaseList, 1, 10, "24,8", ""), REQUEST_GET));
  cases = GenerateJson::ParseCaseList(front_->GetReplyData(), page, pages, total);
  ASSERT_EQ(cases.size(), 2);
  EXPECT_EQ(cases[0].caseStatus, 24);
  EXPECT_EQ(cases[1].caseStatus, 8);

  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kCaseDetail, "1002"), REQUEST_GET));
  EXPECT_EQ(GenerateJson::ParsePatientInfo(front_->GetReplyData()).gender, QString::fromUtf8("女"));
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kSchemeInfoByCaseId, "1002"), REQUEST_GET));
  const auto records = GenerateJson::ParseSchemeDetail(front_->GetReplyData());
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records[0].schemes[0].upperFileName, "upper_commit_A.rtp");
  EXPECT_EQ(records[0].schemes[0].isPass, -1);
  ASSERT_TRUE(front_->Request(ServerApi::RelatedCasesPath("1001"), REQUEST_GET));
  EXPECT_EQ(GenerateJson::ParseRefetchCaseList(front_->GetReplyData()).size(), 2);
}

TEST_F(DemoServerTest, TokenIsCheckedOnEveryCallThatNeedsOne) {
  // Replaces whatever token an earlier test left behind. It is not empty, so the refusals below
  // come from checking its value and not from its absence.
  NetworkRequestFrame::SetLoginToken("not-a-token");
  for (const QString& path : {QString(ServerApi::kSysUser), ServerApi::WithCaseId(ServerApi::kPcFiles, "1001"),
                              QString(ServerApi::kQiNiuToken)}) {
    EXPECT_FALSE(front_->Request(path, REQUEST_GET)) << path.toStdString();
    // This is the English text of code 401.
    EXPECT_EQ(front_->GetErrorMessage(), "invalid Token");
  }
  // The version query is answered with the same bad token, which shows that it needs no login.
  EXPECT_TRUE(front_->Request(ServerApi::Path(ServerApi::kSoftVersion, {"1.0"}), REQUEST_GET));
}

TEST_F(DemoServerTest, FilesDownloadByteForByte) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kPcFiles, "1001"), REQUEST_GET));
  const auto files = GenerateJson::ParseRemoteFileList(front_->GetReplyData());
  ASSERT_EQ(files.size(), 3);
  // The key as a client saved it, with its leading "/".
  EXPECT_EQ(files[0].fileUrl, "/1001/s0.stl");
  // A plus sign in a query is often decoded as a space, which would spoil the URL, so a raw one
  // must not appear.
  EXPECT_FALSE(files[0].fileUrlQiNiu.contains('+'));
  // The macro is a string literal that the compiler joins to the path. The download is compared
  // with the sample file on disk, not with a copy of its contents kept here.
  QFile original(QStringLiteral(MOLVRA_CASESERVER_DEMO_DIR "/objects/1001/s0.stl"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(front_->GetUrlContent(files[0].fileUrlQiNiu), original.readAll());
}

// Builds a small store by hand with one user and one case, then checks that the server passes file
// bytes on unchanged, whatever the name or content suggests.
TEST(CaseServerStore, TextFilesWithBucketWordsAndBadUtf8StayExact) {
  QTemporaryDir store;
  // Creates both levels, since QFile::open makes no missing folders.
  QDir(store.path()).mkpath("objects/9");
  // The file is closed when the lambda returns, so its bytes are written out before the server
  // starts. The ASSERT leaves only the lambda, not the test around it.
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(store.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  // The two literals join to "spw": the salt "s" from users.json comes first, then the password
  // "pw" used for the login below. The hash is stored as hex text.
  const QByteArray hash = QCryptographicHash::hash(
                              "s"
                              "pw",
                              QCryptographicHash::Sha256)
                              .toHex();
  write("users.json", R"([{"id":1,"account":"a","passwordSalt":"s","passwordSha256":")" + hash + R"("}])");
  write("cases.json", R"([{"caseId":"9","files":[)"
                      R"({"fileName":"fileList.json","fileKeyId":30,"key":"9/fileList.json"},)"
                      R"({"fileName":"data.dat","fileKeyId":2,"key":"9/data.dat"}]}])");
  // The bytes ff fe c3 are not valid UTF-8, so decoding the file to text and back would change
  // them. The bucket names would show any rewriting of text.
  const char kBody[] = "{\"u\":\"molvraai-static-global molvraai-vexaform-global\",\"x\":\"\xff\xfe\xc3\"}";
  // The length leaves out the closing zero that the compiler adds to the array.
  const QByteArray bytes(kBody, sizeof(kBody) - 1);
  // The same bytes go under a .json and a .dat name, so treating one type differently would show
  // as a mismatch in the loop at the end.
  write("objects/9/fileList.json", bytes);
  write("objects/9/data.dat", bytes);
  CaseServerProcess server;
  // Started only after users, cases and objects are all in place.
  ASSERT_TRUE(server.StartStore(store.path())) << server.LastError().toStdString();
  server.PointSettingsAtServer();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  ASSERT_TRUE(front->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson("a", "pw", false)));
  NetworkRequestFrame::SetLoginToken(GenerateJson::ParseToken(front->GetReplyData()));
  ASSERT_TRUE(front->Request(ServerApi::WithCaseId(ServerApi::kPcFiles, "9"), REQUEST_GET));
  const auto files = GenerateJson::ParseRemoteFileList(front->GetReplyData());
  ASSERT_EQ(files.size(), 2);
  for (const FileStat& file : files)
    EXPECT_EQ(front->GetUrlContent(file.fileUrlQiNiu), bytes) << file.webName.toStdString();
}

}  // namespace

namespace {

// The object-storage side: a form upload with the upload token, then the
// file record, then the download by the URL the file list gives.
TEST_F(DemoServerTest, UploadRecordAndDownloadAFile) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  ASSERT_TRUE(front_->Request(ServerApi::kQiNiuToken, REQUEST_GET));
  const QString uploadToken = GenerateJson::ParseDataString(front_->GetReplyData());
  ASSERT_FALSE(uploadToken.isEmpty());

  // The length has to be given because the first byte is zero, where a constructor without it
  // would stop. It is 2 bytes, the 10 characters of "upper plan" and 1 more, so 13.
  const QByteArray bytes("\x00\x01upper plan\xff", 13);
  const auto upload = [&](const QString& token) {
    return UploadObject(Server().BaseUrl(), token, "1003/upper_commit_B.rtp-13-u9", bytes).status;
  };
  // A token the server did not issue gives 401, while a good token used outside its scope gives
  // 403 in the scope test below.
  EXPECT_EQ(upload("forged"), 401);
  ASSERT_EQ(upload(uploadToken), 200);

  // Uploading stores only the object; this record is what makes it appear in the file list of the
  // case. The record's URL is the upload key with a "/" in front.
  FileStat file;
  file.fileName = "upper_commit_B.rtp";
  file.fileType = 13;
  file.fileUrl = "/1003/upper_commit_B.rtp-13-u9";
  file.updateTime = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
  ASSERT_TRUE(
      front_->Request(ServerApi::kSaveCaseFiles, REQUEST_POST, GenerateJson::BuildSaveCaseFilesJson("1003", file)));
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kPcFiles, "1003"), REQUEST_GET));
  const auto files = GenerateJson::ParseRemoteFileList(front_->GetReplyData());
  // Holds only while no other test on the shared server records a file for case 1003. Uploads
  // without a record do not count.
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0].webName, "upper_commit_B.rtp");
  EXPECT_EQ(files[0].fileType, 13);
  // QDateTime compares points in time, so this holds even if the parsed value is in another time
  // zone than the UTC one sent.
  EXPECT_EQ(files[0].updateTime, file.updateTime);
  EXPECT_EQ(front_->GetUrlContent(files[0].fileUrlQiNiu), bytes);
}

}  // namespace

namespace {

// The URL the file list gives for the first file of case 1001.
QString FirstFileUrl(NetworkRequestFrame* front) {
  // Needs a logged-in front and replaces its last reply. Each call asks the server again, so the
  // URL is newly issued; a failed request or an empty list gives a null string.
  if (!front->Request(ServerApi::WithCaseId(ServerApi::kPcFiles, "1001"), REQUEST_GET)) return QString();
  const auto files = GenerateJson::ParseRemoteFileList(front->GetReplyData());
  return files.isEmpty() ? QString() : files[0].fileUrlQiNiu;
}

TEST_F(DemoServerTest, ObjectsDownloadOnlyThroughTheSignedUrlsOfTheFileList) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  const QUrl signedUrl(FirstFileUrl(front_));
  ASSERT_TRUE(signedUrl.isValid());
  // Sent without the front and with no login token passed, so the query of the URL is what opens
  // the object.
  EXPECT_EQ(HttpExchange("GET", signedUrl).status, 200);

  const QUrlQuery query(signedUrl);
  const QString signature = query.queryItemValue("token");
  const QString expires = query.queryItemValue("e");
  ASSERT_FALSE(signature.isEmpty());
  // A null argument leaves its parameter out altogether, whereas an empty string would add the
  // parameter with no value. The "no signature" row passes two nulls and so gets a bare path.
  const auto withQuery = [&](const QString& path, const QString& e, const QString& token) {
    QUrl url(Server().BaseUrl() + path);
    QUrlQuery q;
    if (!e.isNull()) q.addQueryItem("e", e);
    if (!token.isNull()) q.addQueryItem("token", token);
    url.setQuery(q);
    return url;
  };
  // Keeps the length and changes one character: a leading "0" becomes "1", anything else becomes
  // "0", so the result always differs. The check above makes sure there is a first character.
  QString flipped = signature;
  flipped[0] = flipped[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
  // After the first row, each row changes one part of a URL that has just worked. Adding 1 to the
  // expiry or naming another object under the old signature shows that the signature covers both.
  const struct {
    const char* name;
    QUrl url;
  } refused[] = {
      {"no signature", withQuery(signedUrl.path(), QString(), QString())},
      {"changed signature", withQuery(signedUrl.path(), expires, flipped)},
      {"later expiry", withQuery(signedUrl.path(), QString::number(expires.toLongLong() + 1), signature)},
      {"another object", withQuery("/objects/1001/x0.stl", expires, signature)},
      {"expiry not a number", withQuery(signedUrl.path(), "1e99", signature)},
  };
  for (const auto& row : refused) {
    const HttpReply reply = HttpExchange("GET", row.url);
    EXPECT_EQ(reply.status, 403) << row.name;
    // An ASCII STL file begins with the word "solid", so a refusal that still carried the object
    // would be caught here.
    EXPECT_FALSE(reply.body.contains("solid")) << row.name;
  }
}

// A demo server of its own with one more option, the settings pointed at it
// and the sample user logged in.
::testing::AssertionResult StartDemoWithAndLogIn(CaseServerProcess& server, const QString& option,
                                                 const QString& value) {
  // The option has to be set before the start, since it is passed on the server's command line.
  server.SetExtraArguments({option, value});
  if (!server.StartDemo()) return ::testing::AssertionFailure() << server.LastError().toStdString();
  server.PointSettingsAtServer();
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  if (!front->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson("demo", "demo1234", false)))
    return ::testing::AssertionFailure() << "login failed";
  NetworkRequestFrame::SetLoginToken(GenerateJson::ParseToken(front->GetReplyData()));
  return ::testing::AssertionSuccess();
}

TEST(CaseServerRestart, ASecondStartAnswersOnTheNewServersPort) {
  CaseServerProcess server;
  ASSERT_TRUE(server.StartDemo()) << server.LastError().toStdString();
  // Stopping and starting the same object must replace the address kept from the first run, so
  // BaseUrl is read again after the second start.
  server.Stop();
  ASSERT_TRUE(server.StartDemo()) << server.LastError().toStdString();
  // The old server is gone: only the new port answers.
  EXPECT_NE(HttpExchange("GET", QUrl(server.BaseUrl() + "/")).status, 0);
}

TEST(CaseServerUrls, SignedUrlsExpire) {
  CaseServerProcess server;
  ASSERT_TRUE(StartDemoWithAndLogIn(server, "--url-ttl", "1"));
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  const QString url = FirstFileUrl(front);
  ASSERT_FALSE(url.isEmpty());
  // The URL lives for one second here, so this download has to follow at once; slow steps put in
  // between would make it fail.
  EXPECT_FALSE(front->GetUrlContent(url).isEmpty());
  // More than twice the lifetime, which leaves room for an expiry counted in whole seconds.
  QThread::msleep(2100);
  EXPECT_EQ(HttpExchange("GET", QUrl(url)).status, 403);
  // The file list hands out a fresh one.
  EXPECT_FALSE(front->GetUrlContent(FirstFileUrl(front)).isEmpty());
}

TEST_F(DemoServerTest, UploadTokensWriteOnlyTheirScope) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  // Gives a null string if the server refuses to issue a token; the rows below treat that as a
  // failure.
  const auto token = [&](const QString& query) {
    if (!front_->Request(QString(ServerApi::kQiNiuToken) + query, REQUEST_GET)) return QString();
    return GenerateJson::ParseDataString(front_->GetReplyData());
  };
  const QByteArray bytes = "plan";
  // Each row gets a token of its own and uses it twice, in order. In the first row the upload to
  // 1003/ ties the token to that folder, so 1001/s0.stl gives 403. In the last row the refused
  // 1003/e.rtp does not use the token up, and 1004/e.rtp still gives 200.
  const struct {
    const char* query;
    const char* first;
    int firstStatus;
    const char* second;
    int secondStatus;
  } rows[] = {
      // Asked without a scope: the folder of its first upload.
      {"", "1003/a.rtp-13-u1", 200, "1001/s0.stl", 403},
      {"", "1003/a.rtp-13-u2", 200, "1003/b.rtp-14-u2", 200},
      {"?key=1003%2Fc.rtp", "1003/c.rtp", 200, "1003/d.rtp", 403},
      {"?keyPrefix=1004%2F", "1003/e.rtp", 403, "1004/e.rtp", 200},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.query);
    // A token shared between rows would still be tied to the folder of an earlier row.
    const QString uploadToken = token(row.query);
    ASSERT_FALSE(uploadToken.isEmpty());
    EXPECT_EQ(UploadObject(Server().BaseUrl(), uploadToken, row.first, bytes).status, row.firstStatus);
    EXPECT_EQ(UploadObject(Server().BaseUrl(), uploadToken, row.second, bytes).status, row.secondStatus);
  }
  // The original of case 1001 is untouched.
  QFile original(QStringLiteral(MOLVRA_CASESERVER_DEMO_DIR "/objects/1001/s0.stl"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  // The first row tried to write "plan" over this very object, so equal bytes show that the 403
  // also stored nothing.
  EXPECT_EQ(front_->GetUrlContent(FirstFileUrl(front_)), original.readAll());
  // Decoded, these are "../x", "/" and "a//b". They are refused when the token is asked for,
  // before there is anything to upload with.
  for (const char* bad : {"?key=..%2Fx", "?keyPrefix=%2F", "?key=a%2F%2Fb"}) {
    EXPECT_FALSE(front_->Request(QString(ServerApi::kQiNiuToken) + bad, REQUEST_GET)) << bad;
    EXPECT_EQ(front_->GetErrorMessage(), "illegal parameter");
  }
}

TEST_F(DemoServerTest, TheUsersIconComesThroughASignedUrl) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  ASSERT_TRUE(front_->Request(ServerApi::kQiNiuToken, REQUEST_GET));
  const QString token = GenerateJson::ParseDataString(front_->GetReplyData());
  const QByteArray picture("\x89PNG icon", 9);
  // Asked without a scope, the token takes the folder "1/" from this first upload.
  ASSERT_EQ(UploadObject(Server().BaseUrl(), token, "1/avatar.png-5-u", picture).status, 200);
  ASSERT_TRUE(front_->Request(ServerApi::ModifyUserIconPath("/1/avatar.png-5-u"), REQUEST_PUT));
  ASSERT_TRUE(front_->Request(ServerApi::kSysUser, REQUEST_GET));
  // The path went in as a plain key, but it comes back as a complete signed URL, which can be
  // fetched like those of the file list.
  const QString icon = GenerateJson::ParseUserInfo(front_->GetReplyData()).userIcon;
  EXPECT_TRUE(icon.contains("token=")) << icon.toStdString();
  EXPECT_EQ(front_->GetUrlContent(icon), picture);
}

TEST(CaseServerUploads, UploadTokensExpire) {
  CaseServerProcess server;
  ASSERT_TRUE(StartDemoWithAndLogIn(server, "--upload-token-ttl", "1"));
  NetworkRequestFrame* front = NetworkRequestFrame::GetInstance();
  ASSERT_TRUE(front->Request(ServerApi::kQiNiuToken, REQUEST_GET));
  const QString token = GenerateJson::ParseDataString(front->GetReplyData());
  EXPECT_EQ(UploadObject(server.BaseUrl(), token, "1003/a", "x").status, 200);
  // Longer than the one-second life set above. The second key is in the same folder as the first,
  // so the 401 comes from the token's age and not from its scope.
  QThread::msleep(1300);
  EXPECT_EQ(UploadObject(server.BaseUrl(), token, "1003/b", "x").status, 401);
}

TEST_F(DemoServerTest, UploadTokenAndUrlSignaturesReachNoLog) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  QString programLog;
  QString uploadToken;
  QUrl url;
  {
    // Covers the token request, the file list and the download, the three places where the front
    // handles a token or a signature.
    LogCapture log;
    ASSERT_TRUE(front_->Request(ServerApi::kQiNiuToken, REQUEST_GET));
    uploadToken = GenerateJson::ParseDataString(front_->GetReplyData());
    url = QUrl(FirstFileUrl(front_));
    EXPECT_FALSE(front_->GetUrlContent(url.toString()).isEmpty());
    programLog = log.Text();
  }
  ASSERT_FALSE(uploadToken.isEmpty());
  // Sent after the capture has ended, since it does not go through the front. It puts the token in
  // a request to the server, whose records are searched below.
  ASSERT_EQ(UploadObject(Server().BaseUrl(), uploadToken, "1005/z", "x").status, 200);
  EXPECT_TRUE(programLog.contains("withheld"));  // the token reply was there, by size
  const QString signature = QUrlQuery(url).queryItemValue("token");
  ASSERT_FALSE(signature.isEmpty());
  QString requestLog;
  for (const QJsonObject& entry : Server().RequestLog()) requestLog += QJsonDocument(entry).toJson();
  const QString serverOutput = QString::fromUtf8(Server().Output());
  // Shows that the upload was recorded at all, so that the missing token below means something.
  EXPECT_TRUE(requestLog.contains("/objects/upload"));
  for (const QString& text : {programLog, requestLog, serverOutput}) {
    EXPECT_FALSE(text.contains(uploadToken));
    EXPECT_FALSE(text.contains(signature));
  }
}

// Check codes against a server of their own: a reset changes the password.
class CheckCodeTest : public ::testing::Test {
 protected:
  // Called by each test and not from SetUp, because the tests start the server with different
  // options. It returns void, as the ASSERT macros require.
  void Start(const QStringList& arguments = QStringList()) {
    server_.SetExtraArguments(arguments);
    ASSERT_TRUE(server_.StartDemo()) << server_.LastError().toStdString();
    server_.PointSettingsAtServer();
    IniSetting::SetLanguage(1);
    ASSERT_TRUE(front_->Request(ServerApi::kCheckAndSendCode, REQUEST_POST,
                                R"({"telephone":"13800000000","userAccount":"demo"})"));
    // The code is the second word of the outbox text. Trimming removes a line end that would stick
    // to it, and value(1) gives an empty array if there is no second word, which the size check
    // then reports.
    code_ = server_.SmsOutbox().trimmed().split(' ').value(1);
    ASSERT_EQ(code_.size(), 6);
  }
  bool CodeIsGood(const QByteArray& code) {
    // True only if the request succeeds and its data is true, so a refusal and a plain "no" both
    // count as not good. The code goes into the JSON unescaped and must hold no quotes.
    return front_->Request(ServerApi::kCheckCodeIsExist, REQUEST_POST,
                           R"({"telephone":"13800000000","checkCode":")" + code + "\"}") &&
           GenerateJson::ParseDataBool(front_->GetReplyData());
  }
  bool Reset(const QByteArray& code, const QByteArray& password) {
    // The password is sent twice, as the password and as its repetition, so the two always agree.
    return front_->Request(ServerApi::kPwdChangeUserPwd, REQUEST_PUT,
                           R"({"telephone":"13800000000","checkCode":")" + code + R"(","password":")" + password +
                               R"(","rePassword":")" + password + "\"}");
  }
  // Has the right length but never equals the real code: if that happens to be 123456, the answer
  // is 654321.
  QByteArray Wrong() const { return code_ == "123456" ? "654321" : "123456"; }

  CaseServerProcess server_;
  NetworkRequestFrame* front_ = NetworkRequestFrame::GetInstance();
  QByteArray code_;
};

TEST_F(CheckCodeTest, FiveWrongTriesEndTheCode) {
  Start();
  // Four wrong tries, one below the limit.
  for (int i = 0; i < kWrongTries - 1; ++i) EXPECT_FALSE(CodeIsGood(Wrong()));
  EXPECT_TRUE(CodeIsGood(code_));  // four wrong tries leave it
  // The fifth wrong try. The good check in between did not reset the count, as 4 + 1 ends the
  // code; otherwise the next line would still find it good.
  EXPECT_FALSE(CodeIsGood(Wrong()));
  EXPECT_FALSE(CodeIsGood(code_));
  EXPECT_FALSE(Reset(code_, "new-pass-1"));
}

TEST_F(CheckCodeTest, AUsedCodeIsSpent) {
  Start();
  ASSERT_TRUE(Reset(code_, "new-pass-1"));
  EXPECT_FALSE(CodeIsGood(code_));
  // Tries a different password, so the login below with "new-pass-1" also shows that this second
  // reset changed nothing.
  EXPECT_FALSE(Reset(code_, "new-pass-2"));
  EXPECT_TRUE(
      front_->Request(ServerApi::kLoginToken, REQUEST_POST, GenerateJson::BuildLoginJson("demo", "new-pass-1", false)));
  EXPECT_FALSE(server_.SmsOutbox().isEmpty());
}

TEST_F(CheckCodeTest, CodesExpire) {
  Start({"--check-code-ttl", "1"});
  EXPECT_TRUE(CodeIsGood(code_));
  // Past the one-second life given to Start, after which the code fails both for checking and for
  // a reset.
  QThread::msleep(1300);
  EXPECT_FALSE(CodeIsGood(code_));
  EXPECT_FALSE(Reset(code_, "new-pass-1"));
}

}  // namespace

// The submission gate and the case-design report of the workbench: status 15
// may take a plan, status 24 (plan under review) may not; the report answers
// code 0 and leaves a designed case as it is.
TEST_F(DemoServerTest, TheSubmissionGateFollowsTheStatusAndTheDesignReportIsTaken) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  struct Row {
    const char* caseId;
    bool allowed;
  };
  for (const Row& row : {Row{"1001", true}, Row{"1002", false}}) {
    // A closed gate is a successful request whose data is false. An unknown case, tried at the
    // end, fails the request itself.
    ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kCheckCanBeUploadTp, row.caseId), REQUEST_GET));
    EXPECT_EQ(GenerateJson::ParseDataBool(front_->GetReplyData()), row.allowed) << row.caseId;
  }
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kCaseDesign, "1001"), REQUEST_PUT));
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kCaseStatus, "1001"), REQUEST_GET));
  // Still 15 after the design report. toInt() gives 0 for data that is no number, so a missing
  // status cannot pass.
  EXPECT_EQ(GenerateJson::ParseDataVariant(front_->GetReplyData()).toInt(), 15);
  // An unknown case is refused by both.
  EXPECT_FALSE(front_->Request(ServerApi::WithCaseId(ServerApi::kCheckCanBeUploadTp, "9999"), REQUEST_GET));
  EXPECT_FALSE(front_->Request(ServerApi::WithCaseId(ServerApi::kCaseDesign, "9999"), REQUEST_PUT));
}
