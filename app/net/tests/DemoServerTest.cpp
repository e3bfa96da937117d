// The local case server's demo mode through the program's own front and
// parsers, and what reaches the logs on the way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include "CaseServerFixture.h"
#include "IniSetting.h"
#include "net/GenerateJson.h"
#include "net/NetworkRequestFrame.h"
#include "net/ServerApi.h"

namespace {

class DemoServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new CaseServerProcess;
    ASSERT_TRUE(server_->StartDemo()) << server_->LastError().toStdString();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    server_->PointSettingsAtServer();
    IniSetting::SetLanguage(1);
    NetworkRequestFrame::SetRequestTimeoutMs(5000);
  }
  void TearDown() override { NetworkRequestFrame::SetRequestTimeoutMs(60000); }

  // Logs in as the sample user; returns the token.
  QString Login(const QString& password) {
    if (!front_->Request(ServerApi::kLoginToken, REQUEST_POST,
                         GenerateJson::BuildLoginJson("demo", password, false)))
      return QString();
    const QString token = GenerateJson::ParseToken(front_->GetReplyData());
    NetworkRequestFrame::SetLoginToken(token);
    return token;
  }

  static CaseServerProcess* server_;
  NetworkRequestFrame* front_ = NetworkRequestFrame::GetInstance();
};

CaseServerProcess* DemoServerTest::server_ = nullptr;

TEST_F(DemoServerTest, LoginExchangeLeavesNoSecretInAnyLog) {
  QString token;
  QString programLog;
  {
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
  EXPECT_TRUE(programLog.contains("login/token"));  // the exchange was logged
  QString requestLog;
  for (const QJsonObject& entry : server_->RequestLog())
    requestLog += QJsonDocument(entry).toJson();
  const QString serverOutput = QString::fromUtf8(server_->Output());
  for (const QString& text : {programLog, requestLog, serverOutput}) {
    EXPECT_FALSE(text.contains("demo1234"));
    EXPECT_FALSE(text.contains(token));
  }
}

TEST_F(DemoServerTest, WrongPasswordIsRefusedWithTheServersCode) {
  EXPECT_TRUE(Login("wrong").isEmpty());
  EXPECT_EQ(front_->GetResultFlag(), REQUEST_RESULT_SERVER_ERROR);
  EXPECT_EQ(front_->GetErrorMessage(), GenerateJson::GetErrorMessage(101012));
  EXPECT_FALSE(front_->Request(ServerApi::kLoginToken, REQUEST_POST,
                               GenerateJson::BuildLoginJson("nobody", "x", false)));
  EXPECT_EQ(front_->GetErrorMessage(), "this account does not exist");
}

TEST_F(DemoServerTest, ListsTheSampleCases) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  int page = 0, pages = 0, total = 0;
  ASSERT_TRUE(front_->Request(ServerApi::CaseListPath(ServerApi::kMyCaseList, 1, 10, "", ""), REQUEST_GET));
  auto cases = GenerateJson::ParseCaseList(front_->GetReplyData(), page, pages, total);
  EXPECT_EQ(total, 5);
  ASSERT_EQ(cases.size(), 5);
  EXPECT_EQ(cases[0].caseId, "1001");
  EXPECT_EQ(cases[0].patientNamePy, "LWE");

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
  NetworkRequestFrame::SetLoginToken("not-a-token");
  for (const QString& path : {QString(ServerApi::kSysUser), ServerApi::WithCaseId(ServerApi::kPcFiles, "1001"),
                              QString(ServerApi::kQiNiuToken)}) {
    EXPECT_FALSE(front_->Request(path, REQUEST_GET)) << path.toStdString();
    EXPECT_EQ(front_->GetErrorMessage(), "invalid Token");
  }
  EXPECT_TRUE(front_->Request(ServerApi::Path(ServerApi::kSoftVersion, {"1.0"}), REQUEST_GET));
}

TEST_F(DemoServerTest, FilesDownloadByteForByte) {
  ASSERT_FALSE(Login("demo1234").isEmpty());
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kPcFiles, "1001"), REQUEST_GET));
  const auto files = GenerateJson::ParseRemoteFileList(front_->GetReplyData());
  ASSERT_EQ(files.size(), 3);
  QFile original(QStringLiteral(MOLVRA_CASESERVER_DEMO_DIR "/objects/1001/s0.stl"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(front_->GetUrlContent(files[0].fileUrlQiNiu), original.readAll());
}

TEST(CaseServerStore, TextFilesWithBucketWordsAndBadUtf8StayExact) {
  QTemporaryDir store;
  QDir(store.path()).mkpath("objects/9");
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(store.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write("users.json", "[]");
  write("cases.json", "[]");
  const char kBody[] = "{\"u\":\"molvraai-static-global molvraai-vexaform-global\",\"x\":\"\xff\xfe\xc3\"}";
  const QByteArray bytes(kBody, sizeof(kBody) - 1);
  write("objects/9/fileList.json", bytes);
  write("objects/9/data.dat", bytes);
  CaseServerProcess server;
  ASSERT_TRUE(server.StartStore(store.path())) << server.LastError().toStdString();
  for (const char* name : {"/objects/9/fileList.json", "/objects/9/data.dat"})
    EXPECT_EQ(NetworkRequestFrame::GetInstance()->GetUrlContent(server.BaseUrl() + name), bytes) << name;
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

  const QByteArray bytes("\x00\x01upper plan\xff", 13);
  const auto upload = [&](const QString& token) {
    QNetworkAccessManager manager;
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto field = [&](const char* name, const QByteArray& value) {
      QHttpPart part;
      part.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QString("form-data; name=\"%1\"").arg(name));
      part.setBody(value);
      form->append(part);
    };
    field("token", token.toUtf8());
    field("key", "1003/upper_commit_B.rtp-13-u9");
    field("file", bytes);
    QNetworkReply* reply = manager.post(QNetworkRequest(QUrl(server_->BaseUrl() + "/objects/upload")), form);
    form->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
  };
  EXPECT_EQ(upload("forged"), 401);
  ASSERT_EQ(upload(uploadToken), 200);

  FileStat file;
  file.fileName = "upper_commit_B.rtp";
  file.fileType = 13;
  file.fileUrl = "/1003/upper_commit_B.rtp-13-u9";
  file.updateTime = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
  ASSERT_TRUE(front_->Request(ServerApi::kSaveCaseFiles, REQUEST_POST,
                              GenerateJson::BuildSaveCaseFilesJson("1003", file)));
  ASSERT_TRUE(front_->Request(ServerApi::WithCaseId(ServerApi::kPcFiles, "1003"), REQUEST_GET));
  const auto files = GenerateJson::ParseRemoteFileList(front_->GetReplyData());
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0].webName, "upper_commit_B.rtp");
  EXPECT_EQ(files[0].fileType, 13);
  EXPECT_EQ(files[0].updateTime, file.updateTime);
  EXPECT_EQ(front_->GetUrlContent(files[0].fileUrlQiNiu), bytes);
}

}  // namespace
